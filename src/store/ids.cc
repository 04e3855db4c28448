/*
 * Draws 16 random bytes and hands them by value to the formatter, which stamps the fixed bits and
 * spells them out; a failed draw returns before any text exists.
 */
#include "store/ids.h"

#include <cstddef>
#include <span>

#include "platform/random.h"

namespace store {

std::string format_uuid_v4(std::array<std::uint8_t, 16> bytes) {
  // The masks keep the low 4 and 6 bits: 0xff becomes 0x4f here and 0xbf in byte 8.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10)
      id += '-';
    id += kHex[bytes[i] >> 4];
    id += kHex[bytes[i] & 0x0f];
  }
  return id;
}

StoreResult<std::string> RandomIds::new_id() const {
  std::array<std::uint8_t, 16> bytes{};
  if (auto filled = platform::fill_random(std::as_writable_bytes(std::span(bytes))); !filled) {
    return std::unexpected(StoreError::Other{
        domain::DomainError{"cannot make a new id: " + filled.error().message()}});
  }
  return format_uuid_v4(bytes);
}

}  // namespace store
