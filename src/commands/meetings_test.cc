/*
 * Pins the exact texts for good and bad meeting dates, then the order in which the commands check
 * their input. The first test calls the parser directly; the second goes through the command rig,
 * with inputs that are wrong in several ways at once, so the error that comes back shows which
 * check ran first.
 */
#include "commands/meetings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/testing/command_rig.h"
#include "store/test_support.h"

namespace commands::meetings {
namespace {

std::string shown(const Answer& answer) {
  return answer ? *answer : "error: " + answer.error();
}

TEST(MeetingDateTest, OnlyARealDayAloneIsADate) {
  struct Case {
    std::string text;
    std::string answer;  // the instant's text, or the message
  };
  // 2024 is a leap year and 2025 is not, so 29 February passes in one and fails in the other.
  // Shapes that do not fit, such as a one-digit month, are reported against the layout
  // "2006-01-02", while a value too large gets "out of range" and a time after the day counts as
  // extra text.
  const std::vector<Case> cases = {
      {"2025-03-14", "2025-03-14T00:00:00Z"},
      {"2024-02-29", "2024-02-29T00:00:00Z"},
      {"2025-02-29",
       R"(invalid date "2025-02-29" (expected YYYY-MM-DD): parsing time "2025-02-29": day out of range)"},
      {"2025-13-01",
       R"(invalid date "2025-13-01" (expected YYYY-MM-DD): parsing time "2025-13-01": month out of range)"},
      {"2025-3-14",
       R"(invalid date "2025-3-14" (expected YYYY-MM-DD): parsing time "2025-3-14" as "2006-01-02": cannot parse "3-14" as "01")"},
      {"14.03.2025",
       R"(invalid date "14.03.2025" (expected YYYY-MM-DD): parsing time "14.03.2025" as "2006-01-02": cannot parse "14.03.2025" as "2006")"},
      {"",
       R"(invalid date "" (expected YYYY-MM-DD): parsing time "" as "2006-01-02": cannot parse "" as "2006")"},
      {"2025-03-14T10:00:00Z",
       R"(invalid date "2025-03-14T10:00:00Z" (expected YYYY-MM-DD): parsing time "2025-03-14T10:00:00Z": extra text: "T10:00:00Z")"},
      // The value is quoted with escapes, so a control character cannot break the message (the
      // parser's own reason quotes bytes its own way).
      {"x\n\"",
       R"(invalid date "x\n\"" (expected YYYY-MM-DD): parsing time "x\x0a\"" as "2006-01-02": cannot parse "x\x0a\"" as "2006")"},
  };
  for (const Case& c : cases) {
    auto date = parse_meeting_date(c.text);
    const std::string got = date ? gocompat::json::time::format_rfc3339(*date) : date.error();
    EXPECT_EQ(got, c.answer) << c.text;
  }
}

TEST(MeetingCommandsTest, TheDateIsCheckedBeforeTheTitleAndNothingIsWritten) {
  testing::CommandRig fixture;
  const std::string error =
      R"(error: invalid date "x" (expected YYYY-MM-DD): parsing time "x" as "2006-01-02": cannot parse "x" as "2006")";
  EXPECT_EQ(shown(fixture.call("create_meeting", R"({"projectId":"p","title":"","dateIso":"x"})")),
            error);
  // Id, title and date are all wrong here, and the date is the one reported.
  EXPECT_EQ(shown(fixture.call("update_meeting", R"({"id":"nope","title":"  ","dateIso":"x"})")),
            error);
  // With a good date the title is next: two spaces count as empty, and the unknown id is not
  // reported yet.
  EXPECT_EQ(
      shown(fixture.call("update_meeting", R"({"id":"nope","title":"  ","dateIso":"2025-01-01"})")),
      "error: title cannot be empty");
  // Now the id alone is wrong, so the lookup is reached and fails.
  EXPECT_EQ(shown(fixture.call("update_meeting",
                               R"({"id":"nope","title":"Retro","dateIso":"2025-01-01"})")),
            "error: not found");
  // The refused create named project "p"; no folder of that name may have appeared.
  EXPECT_FALSE(store::testing::path_exists(fixture.data() + "/p"));
}

}  // namespace
}  // namespace commands::meetings
