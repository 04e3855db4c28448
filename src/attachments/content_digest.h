#pragma once
// The digest by which attachments of equal content are recognised.

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <string_view>

namespace attachments {

// The SHA-256 digest of `bytes` as 64 lower-case hexadecimal digits, two per byte in byte order.
// Pure; thread-safe.
std::string sha256_hex(std::string_view bytes);

// The same digest of bytes given in parts, for contents too large to hold whole.
class Sha256Parts {
 public:
  Sha256Parts();
  void add(std::string_view bytes);
  // The digest of every part added. Call it once.
  std::string hex();

 private:
  struct Free {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> context_;
};

}  // namespace attachments
