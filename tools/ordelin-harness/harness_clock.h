#pragma once
// The harness's clock: the system clock, unless ORDELIN_HARNESS_NOW holds an RFC 3339 instant,
// which every reading then answers, so that tests of dated records can know their dates. Only
// the harness reads the variable; the program always uses the system clock.

#include <cstdlib>
#include <expected>
#include <memory>
#include <string>

#include "json/go_time.h"
#include "store/clock.h"

namespace harness {

class FixedClock final : public store::Clock {
 public:
  explicit FixedClock(gocompat::json::GoTime now) : now_(now) {}
  gocompat::json::GoTime now() const override { return now_; }

 private:
  gocompat::json::GoTime now_;
};

// The clock the environment asks for, or the parse error of the variable's text.
inline std::expected<std::shared_ptr<const store::Clock>, std::string> clock_from_environment() {
  const char* fixed = std::getenv("ORDELIN_HARNESS_NOW");
  if (fixed == nullptr)
    return std::make_shared<store::SystemClock>();
  auto now = gocompat::json::time::parse_rfc3339(fixed);
  if (!now)
    return std::unexpected("ORDELIN_HARNESS_NOW: " + gocompat::json::to_string(now.error()));
  return std::make_shared<FixedClock>(*now);
}

}  // namespace harness
