#pragma once
// The data version that this build writes.

#include <cstdint>

namespace migration {

inline constexpr std::int64_t LATEST_DATA_VERSION = 13;

}  // namespace migration
