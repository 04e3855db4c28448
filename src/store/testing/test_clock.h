#pragma once
// The clock of every test in the tree. It gives the instant it holds; the test sets that instant
// or moves it on, and can have every reading move it one second further, for tests that want each
// stamp distinct. Test code only.

#include <cstdint>
#include <mutex>

#include "json/go_time.h"
#include "store/clock.h"

namespace store::testing {

class TestClock final : public Clock {
 public:
  // What a reading does to the held instant after giving it.
  enum class Readings {
    kHold,  // nothing: every reading gives the same instant
    kStep,  // moves it one second on
  };

  // 2023-11-14T22:13:20Z, where a clock starts that is given no instant.
  static constexpr gocompat::json::GoTime kDefaultStart{1700000000, 0, 0};

  explicit TestClock(gocompat::json::GoTime start = kDefaultStart,
                     Readings readings = Readings::kHold)
      : now_(start), step_(readings == Readings::kStep) {}

  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  // The held instant; a stepping clock holds one second more afterwards. Thread-safe.
  gocompat::json::GoTime now() const override {
    std::lock_guard lock(mutex_);
    gocompat::json::GoTime reading = now_;
    if (step_)
      now_.seconds += 1;
    ++readings_;
    return reading;
  }

  // Holds `instant` from now on. Thread-safe.
  void set(gocompat::json::GoTime instant) {
    std::lock_guard lock(mutex_);
    now_ = instant;
  }

  // Moves the held instant `seconds` on. Thread-safe.
  void advance(std::int64_t seconds = 1) {
    std::lock_guard lock(mutex_);
    now_.seconds += seconds;
  }

  // Whether the readings from the next one on move the instant one second on. Thread-safe.
  void step_each_reading(bool on) {
    std::lock_guard lock(mutex_);
    step_ = on;
  }

  // How many readings were taken. Thread-safe.
  std::int64_t readings() const {
    std::lock_guard lock(mutex_);
    return readings_;
  }

 private:
  mutable std::mutex mutex_;
  mutable gocompat::json::GoTime now_;
  mutable std::int64_t readings_ = 0;
  bool step_;
};

}  // namespace store::testing
