/*
 * Turns bytes into the lower-case hexadecimal text of their SHA-256 digest, either in one call or
 * through a context fed part by part. Both ways end in the same hex writer, so equal content gives
 * equal text however it was split, provided the parts are added in order and the text is taken
 * last.
 */
#include "attachments/content_digest.h"

#include <openssl/sha.h>

#include <array>

namespace attachments {
namespace {

std::string hex_of(const unsigned char* digest, std::size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    // The high half goes first: 0xa7 is written as "a7".
    text.push_back(kHex[digest[i] >> 4]);
    text.push_back(kHex[digest[i] & 0x0f]);
  }
  return text;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  return hex_of(digest.data(), digest.size());
}

Sha256Parts::Sha256Parts() : context_(EVP_MD_CTX_new()) {
  EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr);
}

void Sha256Parts::add(std::string_view bytes) {
  EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size());
}

std::string Sha256Parts::hex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  // Finalising ends the context's run, so no part can follow it. `size` becomes 32 for SHA-256;
  // the rest of the array is not digest and is left out of the text.
  EVP_DigestFinal_ex(context_.get(), digest.data(), &size);
  return hex_of(digest.data(), size);
}

}  // namespace attachments
