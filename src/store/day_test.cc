/*
 * Pins down the three day functions with tables of literal cases: which texts parse and how
 * refusals are worded, which date an instant falls on, and where the standup limits lie. The cases
 * call pure functions and share no state. A failed ASSERT leaves its test at once, so later rows
 * of that table are then not run.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/go_time.h"
#include "store/day.h"

namespace domain {
namespace {

TEST(DayParse, AcceptsCalendarDays) {
  // Covers the leap days of years divisible by 4 and by 400, year zero, the ends of 30-day and
  // 31-day months, a common February and the largest four-digit year.
  for (const char* text : {"2024-02-29", "2000-02-29", "0000-02-29", "2023-12-31", "1000-01-01",
                           "9999-12-31", "2024-04-30", "2023-02-28"}) {
    auto day = day::parse(text);
    ASSERT_TRUE(day.has_value()) << text;
    EXPECT_EQ(*day, text);
  }
}

// Each row breaks one step of the check. "2024-1-05" is nine bytes and fails on length;
// "2024/01/05" has ten and fails on its separators; "+024-01-05" and the text ending in a tab also
// have ten and fail on digits. The 1900 row guards the century rule. The tab and the two non-text
// bytes show that the message escapes its input.
TEST(DayParse, RejectsWithQuotedInput) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"2023-02-29", R"(not a calendar day: "2023-02-29")"},
      {"1900-02-29", R"(not a calendar day: "1900-02-29")"},
      {"2024-13-01", R"(not a calendar day: "2024-13-01")"},
      {"2024-00-10", R"(not a calendar day: "2024-00-10")"},
      {"2024-04-31", R"(not a calendar day: "2024-04-31")"},
      {"2024-01-00", R"(not a calendar day: "2024-01-00")"},
      {"2024-01-32", R"(not a calendar day: "2024-01-32")"},
      {"2024-1-05", R"(not a calendar day: "2024-1-05")"},
      {"2024/01/05", R"(not a calendar day: "2024/01/05")"},
      {"+024-01-05", R"(not a calendar day: "+024-01-05")"},
      {"2024-+1-05", R"(not a calendar day: "2024-+1-05")"},
      {"2024-01-05 ", R"(not a calendar day: "2024-01-05 ")"},
      {"", R"(not a calendar day: "")"},
      {"2024-01-0\t", R"(not a calendar day: "2024-01-0\t")"},
      {"\xff\xfe", R"(not a calendar day: "\xff\xfe")"},
  };
  for (const Case& c : cases) {
    auto day = day::parse(c.text);
    ASSERT_FALSE(day.has_value()) << c.text;
    EXPECT_EQ(day.error().display(), c.message);
  }
}

TEST(DayFromGoTime, UsesTheInstantsOwnOffset) {
  struct Case {
    gocompat::json::GoTime t;
    const char* day;
  };
  // The first two rows are the same instant: at -02:00 it is 23:30 of the day before. The third
  // adds 7 * 366 = 2562 days to the start of year 0; years 0 to 6 hold 2557, leaving five days
  // after January 1 of year 7. The fifth is one second before year 0.
  const Case cases[] = {
      // 2024-03-06T01:30:00Z shown at -02:00.
      {{1709688600, 0, -7200}, "2024-03-05"},
      {{1709688600, 0, 0}, "2024-03-06"},
      {{-62167219200 + 7 * 366 * 86400, 0, 0}, "0007-01-06"},
      {{327403382400, 0, 0}, "12345-01-01"},
      {{-62167219201, 0, 0}, "-0001-12-31"},
      {gocompat::json::time::kZeroInstant, "0001-01-01"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(day::from_go_time(c.t), c.day);
}

TEST(DayCheckStandup, BoundsAndMessages) {
  struct Case {
    const char* day;
    const char* today;
    const char* message;  // nullptr: allowed
  };
  // Both limits are tested from each side: the first day allowed and the day before it, then today
  // and the day after it.
  const Case cases[] = {
      {"1000-01-01", "2024-05-01", nullptr},
      {"2024-05-01", "2024-05-01", nullptr},
      {"2024-04-30", "2024-05-01", nullptr},
      {"0999-12-31", "2024-05-01", "0999-12-31 is not a day a standup can be written for"},
      {"2024-05-02", "2024-05-01", "2024-05-02 has not happened yet"},
  };
  for (const Case& c : cases) {
    auto checked = day::check_standup_day(c.day, c.today);
    if (c.message == nullptr) {
      EXPECT_TRUE(checked.has_value()) << c.day;
    } else {
      ASSERT_FALSE(checked.has_value()) << c.day;
      EXPECT_EQ(checked.error().display(), c.message);
    }
  }
}

}  // namespace
}  // namespace domain
