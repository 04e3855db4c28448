#pragma once
// Protection of the API tokens that the settings file holds: a token is
// written sealed under a per-user key that never leaves this machine's local
// data folder, so a copied settings file (in a backup, say) gives it away to
// nobody else. Texts of failures never hold a token.

#include <expected>
#include <string>
#include <string_view>

namespace settings {

// What a protected token in the file begins with; the rest is the sealed
// bytes in padded standard base64. A stored text without it is a plain token.
inline constexpr std::string_view kProtectedTokenMarker = "ordelin-protected-v1:";

// Seals and opens bytes under one user's key.
class TokenCipher {
 public:
  virtual ~TokenCipher() = default;
  // The sealed form of `plain`, or the reason it could not be sealed.
  virtual std::expected<std::string, std::string> seal(std::string_view plain) const = 0;
  // The plain bytes of `sealed`, or the reason they cannot be had: a missing
  // or other key, damaged bytes.
  virtual std::expected<std::string, std::string> open(std::string_view sealed) const = 0;
};

// AES-256-GCM under the key kept in `key_file` (platform/secret_key.h): a
// fresh random 96-bit nonce per seal, sealed bytes nonce || ciphertext || tag.
// seal() creates the key file when there is none; open() never does. An
// empty key-file path stands for a machine without a local data folder: both
// fail. Holds only the path; thread-safe.
class KeyFileCipher final : public TokenCipher {
 public:
  explicit KeyFileCipher(std::string key_file) : key_file_(std::move(key_file)) {}
  std::expected<std::string, std::string> seal(std::string_view plain) const override;
  std::expected<std::string, std::string> open(std::string_view sealed) const override;

 private:
  std::string key_file_;
};

// True when the stored text begins with kProtectedTokenMarker.
bool is_protected_token(std::string_view stored);

// The file form of a token: the empty text for an empty token, else the
// marker and the base64 of cipher.seal(token).
std::expected<std::string, std::string> protect_token(const TokenCipher& cipher,
                                                      std::string_view token);

// The plain token of a stored text: a text without the marker unchanged, else
// the opened bytes of its base64 part.
std::expected<std::string, std::string> unprotect_token(const TokenCipher& cipher,
                                                        std::string_view stored);

// Padded standard base64 of `bytes`.
std::string base64_encode(std::string_view bytes);
// The bytes of padded standard base64 text; none for any other text.
std::expected<std::string, std::string> base64_decode(std::string_view text);

}  // namespace settings
