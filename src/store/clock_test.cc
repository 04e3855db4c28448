/*
 * Checks the conversions to GoTime against fixed instants and the system clock against time(). The
 * tests that depend on a zone first create a ZoneScope, which sets TZ for the whole process until
 * the test or loop pass ends, so they must not overlap with other threads that read the local
 * time.
 */
#include "store/clock.h"

#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace store {
namespace {

using gocompat::json::GoTime;

// Sets the zone for the calls made in one test and restores it afterwards.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. An
    // unset TZ leaves old_ empty, so the destructor removes the variable instead of leaving an
    // empty one.
    if (const char* old = ::getenv("TZ"))
      old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;
  ~ZoneScope() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

constexpr std::int64_t kJuly2024 = 1720000000;     // 2024-07-03T09:46:40Z
constexpr std::int64_t kJanuary2024 = 1705000000;  // 2024-01-11T19:06:40Z

TEST(LocalTimeAt, TakesTheOffsetFromTheZoneRulesAtThatInstant) {
  struct Case {
    const char* zone;
    std::int64_t seconds;
    std::int32_t offset;
  };
  // In these TZ rules the sign counts hours west of UTC, the reverse of GoTime's offset: IST-5:30
  // lies east and gives 5.5 * 3600 = 19800, while EST5 gives -18000 and an hour of daylight saving
  // makes it -14400.
  const Case cases[] = {
      {"UTC0", kJuly2024, 0},
      {"IST-5:30", kJuly2024, 19800},                 // fixed, east of UTC
      {"EST5EDT,M3.2.0,M11.1.0", kJuly2024, -14400},  // daylight saving
      {"EST5EDT,M3.2.0,M11.1.0", kJanuary2024, -18000},
      {"Europe/Berlin", kJuly2024, 7200},  // from the time-zone database
      {"Europe/Berlin", kJanuary2024, 3600},
      {"Asia/Kolkata", 0, 19800},
  };
  for (const Case& c : cases) {
    ZoneScope zone(c.zone);
    EXPECT_EQ(local_time_at(c.seconds, 123456789), (GoTime{c.seconds, 123456789, c.offset}))
        << c.zone << " at " << c.seconds;
  }
}

TEST(LocalTimeAt, TimeBeforeTheEpochCountsAsTheEpochInItsLocalOffset) {
  ZoneScope zone("IST-5:30");
  for (std::int64_t before :
       {std::int64_t{-1}, std::int64_t{-86400 * 365}, std::numeric_limits<std::int64_t>::min()}) {
    // The nanoseconds must be dropped too; keeping 999999999 would place the result almost a
    // second after the epoch.
    EXPECT_EQ(local_time_at(before, 999999999), (GoTime{0, 0, 19800})) << before;
  }
}

TEST(LocalTimeAt, InstantsOutOfRange) {
  ZoneScope zone("IST-5:30");
  // Beyond what the zone lookup can place: the offset falls back to 0.
  const std::int64_t far = (std::int64_t{1} << 62) - 1;
  // 2^62 - 1 seconds is about 146 billion years, more than the int tm_year can hold, so
  // localtime_r fails and the 19800 of the zone is not applied.
  EXPECT_EQ(local_time_at(far, 5), (GoTime{far, 5, 0}));
  // Beyond what an instant can hold: the zero instant.
  EXPECT_EQ(local_time_at(std::int64_t{1} << 62, 0), gocompat::json::time::kZeroInstant);
  EXPECT_EQ(local_time_at(std::numeric_limits<std::int64_t>::max(), 0),
            gocompat::json::time::kZeroInstant);
}

TEST(SystemClock, ReadsTheWallClockInTheLocalOffset) {
  ZoneScope zone("EST5EDT,M3.2.0,M11.1.0");
  const std::int64_t before = ::time(nullptr);
  const GoTime now = SystemClock().now();
  const std::int64_t after = ::time(nullptr);
  EXPECT_GE(now.seconds, before);
  EXPECT_LE(now.seconds, after);
  EXPECT_LT(now.nanoseconds, 1000000000u);
  // The expected offset is looked up for the very second that was read, so the test holds in
  // summer and in winter.
  EXPECT_EQ(now.offset, local_time_at(now.seconds, 0).offset);
  EXPECT_TRUE(now.offset == -14400 || now.offset == -18000);
}

TEST(GoTimeFromSystemTime, KeepsSignedDistanceFromTheEpochAtOffsetZero) {
  using std::chrono::milliseconds;
  using std::chrono::system_clock;
  struct Case {
    std::int64_t millis;
    GoTime expected;
  };
  // The first case needs a borrow: -1500 ms splits into -1 s and -500000000 ns, and as nanoseconds
  // cannot be negative the result is -2 s plus 500000000 ns.
  const Case cases[] = {
      {-1500, {-2, 500000000, 0}},
      {1500, {1, 500000000, 0}},
      {-1000, {-1, 0, 0}},
      {0, {0, 0, 0}},
      {kJuly2024 * 1000 + 7, {kJuly2024, 7000000, 0}},
  };
  for (const Case& c : cases) {
    const system_clock::time_point t{milliseconds(c.millis)};
    EXPECT_EQ(go_time_from_system_time(t), c.expected) << c.millis;
    EXPECT_EQ(go_time_from_system_time(std::chrono::file_clock::from_sys(t)), c.expected)
        << c.millis;
  }
}

}  // namespace
}  // namespace store
