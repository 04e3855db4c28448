#pragma once
// The digest by which attachments of equal content are recognised.

#include <string>
#include <string_view>

namespace attachments {

// The SHA-256 digest of `bytes` as 64 lower-case hexadecimal digits, two per byte in byte order.
// Pure; thread-safe.
std::string sha256_hex(std::string_view bytes);

}  // namespace attachments
