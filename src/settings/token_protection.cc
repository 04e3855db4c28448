/*
 * Turns tokens into text that can be stored in the settings file, and back, using AES-256-GCM
 * under a key kept in a separate file. protect_token seals a token, encodes the result as base64
 * and puts a marker in front; unprotect_token looks for that marker, decodes the rest and opens
 * it. The sealed bytes are the nonce, the encrypted text and the tag, in that order, and seal and
 * open must agree on this layout. Failures come back as text for the user.
 */
#include "settings/token_protection.h"

#include <openssl/evp.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>

#include "json/os_error.h"
#include "platform/random.h"
#include "platform/secret_key.h"

namespace settings {
namespace {

// These two sizes are part of the stored format: with other values, tokens already saved would be
// cut apart at the wrong places.
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct ContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

const unsigned char* bytes_of(const void* data) {
  return static_cast<const unsigned char*>(data);
}

// Gives the 6-bit value of a base64 character, or -1 for one outside the alphabet. That includes
// '=', so padding must be handled before calling this.
int value_of(char c) {
  const auto at = kAlphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The key's bytes are wiped when the holder goes.
struct KeyHolder {
  platform::SecretKey key{};
  ~KeyHolder() { OPENSSL_cleanse(key.data(), key.size()); }
};

}  // namespace

std::expected<std::string, std::string> KeyFileCipher::seal(std::string_view plain) const {
  if (key_file_.empty())
    return std::unexpected("no local data folder holds a key for this user");
  KeyHolder holder;
  auto key = platform::load_or_create_secret_key(key_file_);
  if (!key)
    return std::unexpected("the key " + key_file_ +
                           " cannot be had: " + gocompat::strings::os_error_text(key.error()));
  // From here the destructor wipes the key on every way out. The copy inside the result has no
  // such destructor and is wiped by hand.
  holder.key = *key;
  OPENSSL_cleanse(key->data(), key->size());

  // GCM does not lengthen the text, so the full size is known beforehand: a 10-byte token gives 12
  // + 10 + 16 = 38 bytes.
  std::string sealed(kNonceSize + plain.size() + kTagSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  // Each call needs a new nonce, since repeating one under the same key breaks GCM. Sealing the
  // same token twice therefore gives different results.
  if (auto filled = platform::fill_random(std::as_writable_bytes(std::span(out, kNonceSize)));
      !filled)
    return std::unexpected("no random nonce: " + gocompat::strings::os_error_text(filled.error()));
  Context context(EVP_CIPHER_CTX_new());
  int length = 0;
  // The order matters: choose the cipher, set the nonce length, and only then pass key and nonce.
  // The tag can be fetched only after the final step.
  if (!context ||
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes_of(holder.key.data()), out) != 1 ||
      EVP_EncryptUpdate(context.get(), out + kNonceSize, &length, bytes_of(plain.data()),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), out + kNonceSize + length, &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                          out + kNonceSize + plain.size()) != 1)
    return std::unexpected("the cipher failed");
  return sealed;
}

std::expected<std::string, std::string> KeyFileCipher::open(std::string_view sealed) const {
  if (key_file_.empty())
    return std::unexpected("no local data folder holds a key for this user");
  // Also keeps the subtraction below from wrapping round. Exactly 28 bytes is allowed and stands
  // for an empty text.
  if (sealed.size() < kNonceSize + kTagSize)
    return std::unexpected("the protected value is damaged");
  KeyHolder holder;
  auto key = platform::load_secret_key(key_file_);
  if (!key)
    return std::unexpected("the key " + key_file_ +
                           " cannot be read: " + gocompat::strings::os_error_text(key.error()));
  holder.key = *key;
  OPENSSL_cleanse(key->data(), key->size());

  const std::size_t size = sealed.size() - kNonceSize - kTagSize;
  const auto* in = bytes_of(sealed.data());
  std::array<unsigned char, kTagSize> tag{};
  // Copied because the control call takes a pointer to non-const data.
  std::memcpy(tag.data(), in + kNonceSize + size, kTagSize);
  std::string plain(size, '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  Context context(EVP_CIPHER_CTX_new());
  int length = 0;
  // DecryptUpdate writes text before it has been authenticated; only the final step compares the
  // tag, which must be set by then. The chain stops at the first failure.
  const bool opened =
      context &&
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
      EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes_of(holder.key.data()), in) == 1 &&
      EVP_DecryptUpdate(context.get(), out, &length, in + kNonceSize, static_cast<int>(size)) ==
          1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(context.get(), out + length, &length) == 1;
  if (!opened) {
    // At this point the buffer may hold unauthenticated text, so it is wiped and not returned.
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::unexpected("the protected value does not open under this user's key");
  }
  return plain;
}

bool is_protected_token(std::string_view stored) {
  return stored.starts_with(kProtectedTokenMarker);
}

std::expected<std::string, std::string> protect_token(const TokenCipher& cipher,
                                                      std::string_view token) {
  // An empty token stays empty without asking the cipher, so a record without tokens can be saved
  // where no key is available.
  if (token.empty())
    return std::string();
  auto sealed = cipher.seal(token);
  if (!sealed)
    return std::unexpected(std::move(sealed.error()));
  return std::string(kProtectedTokenMarker) + base64_encode(*sealed);
}

std::expected<std::string, std::string> unprotect_token(const TokenCipher& cipher,
                                                        std::string_view stored) {
  // Text without the marker counts as a plain token and is returned unchanged.
  if (!is_protected_token(stored))
    return std::string(stored);
  auto sealed = base64_decode(stored.substr(kProtectedTokenMarker.size()));
  if (!sealed)
    return std::unexpected(std::move(sealed.error()));
  return cipher.open(*sealed);
}

std::string base64_encode(std::string_view bytes) {
  std::string text;
  // Each started group of three bytes takes four characters, so 38 bytes need 52.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += kAlphabet[(v >> 6) & 63];
    text += kAlphabet[v & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    // One left-over byte gives two characters and "==", two give three and "=". For example "Ma"
    // has the 6-bit values 19, 22 and 4 and becomes "TWE=".
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2)
      v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

std::expected<std::string, std::string> base64_decode(std::string_view text) {
  const auto damaged = [] {
    return std::unexpected(std::string("the protected value is damaged"));
  };
  if (text.size() % 4 != 0)
    return damaged();
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    // Padding counts only in the last group; anywhere else '=' gets -1 from value_of and the text
    // is refused.
    const bool last = i + 4 == text.size();
    const int a = value_of(text[i]);
    const int b = value_of(text[i + 1]);
    const bool pad3 = last && text[i + 2] == '=' && text[i + 3] == '=';
    const bool pad4 = last && text[i + 3] == '=';
    const int c = pad3 ? 0 : value_of(text[i + 2]);
    const int d = pad4 ? 0 : value_of(text[i + 3]);
    if (a < 0 || b < 0 || c < 0 || d < 0)
      return damaged();
    // Padded places count as zero bits. "TWE=" leaves the low byte at 0 and is accepted; "TWF="
    // leaves 0x40 there and is refused, although both would decode to "Ma".
    const unsigned v = (static_cast<unsigned>(a) << 18) | (static_cast<unsigned>(b) << 12) |
                       (static_cast<unsigned>(c) << 6) | static_cast<unsigned>(d);
    // Bits that padding drops must be zero, so that each byte text has one form.
    if ((pad3 && (v & 0xFFFF) != 0) || (!pad3 && pad4 && (v & 0xFF) != 0))
      return damaged();
    bytes += static_cast<char>(v >> 16);
    if (!pad3)
      bytes += static_cast<char>((v >> 8) & 0xFF);
    if (!pad4)
      bytes += static_cast<char>(v & 0xFF);
  }
  return bytes;
}

}  // namespace settings
