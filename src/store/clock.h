#pragma once
// The clock every stored timestamp comes from.

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "json/go_time.h"

namespace store {

// Gives the current instant. Implementations must be callable from any number
// of threads at once.
class Clock {
 public:
  virtual ~Clock() = default;

  // The current instant in the local UTC offset of that moment. Never fails.
  virtual gocompat::json::GoTime now() const = 0;
};

// The system's wall clock, shown in the local time zone of the time-zone
// database (the TZ variable where set). Holds no state.
class SystemClock final : public Clock {
 public:
  gocompat::json::GoTime now() const override;
};

// The instant `seconds` and `nanoseconds` (0 to 999999999) after the Unix
// epoch with the local UTC offset in effect then, as SystemClock::now gives
// it: a time before the epoch counts as the epoch itself; an instant the zone
// lookup cannot place gets offset 0; one that a GoTime cannot hold gives the
// zero instant. Thread-safe.
gocompat::json::GoTime local_time_at(std::int64_t seconds, std::uint32_t nanoseconds);

// The instant of a file-system or system time, with offset 0. A time before
// the epoch gives negative seconds; one that a GoTime cannot hold gives the
// zero instant. Never fails.
gocompat::json::GoTime go_time_from_system_time(std::chrono::system_clock::time_point time);
gocompat::json::GoTime go_time_from_system_time(std::filesystem::file_time_type time);

}  // namespace store
