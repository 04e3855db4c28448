// Instant texts: the strict reader and the layout reader accept the same texts with the same
// result, and every accepted instant writes back to a text that reads as the same instant.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/go_time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace time = gocompat::json::time;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto strict = time::parse_rfc3339(text);
  const auto layout = time::parse_rfc3339_text(text);
  if (strict.has_value() != layout.has_value())
    std::abort();
  if (strict.has_value()) {
    if (!(*strict == *layout))
      std::abort();
    const auto written = time::marshal(*strict);
    // Zone hours of 24 read but do not write.
    if (written.has_value()) {
      const auto again = time::parse_rfc3339(*written);
      if (!again.has_value() || again->seconds != strict->seconds ||
          again->nanoseconds != strict->nanoseconds || again->offset / 60 != strict->offset / 60)
        std::abort();
    }
  }
  (void)time::parse_date_only(text);
  (void)time::unmarshal(text);
  return 0;
}
