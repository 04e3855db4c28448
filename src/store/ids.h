#pragma once
// Record ids: the interface that hands out new ids, and the random one in use.

#include <array>
#include <cstdint>
#include <string>

#include "store/store_error.h"

namespace store {

// Gives a new record id. Implementations must be callable from any number of
// threads at once.
class IdGenerator {
 public:
  virtual ~IdGenerator() = default;

  // A new id, or StoreError::Other when no id can be made (the random source
  // failed); the operation that wanted the id then fails with it.
  virtual StoreResult<std::string> new_id() const = 0;
};

// Ids that are random UUIDs of version 4: 36 characters, lower-case hex in
// groups of 8-4-4-4-12. Uniqueness rests on the 122 random bits drawn from the
// operating system's cryptographic source; there is no weaker fallback. Holds
// no state.
class RandomIds final : public IdGenerator {
 public:
  StoreResult<std::string> new_id() const override;
};

// The id text of 16 random bytes: version 4 and the RFC 9562 variant are set
// over the top bits of bytes 6 and 8, then the bytes are written in order as
// lower-case hex with "-" after bytes 4, 6, 8 and 10.
std::string format_uuid_v4(std::array<std::uint8_t, 16> bytes);

}  // namespace store
