/*
 * Calls the stand-up commands by name with JSON payloads through a CommandRig and compares the
 * JSON or error text that comes back. A table of create calls runs in order against one project.
 * The list and lookup checks after it read what those calls left behind, so they depend on the
 * rows of the table.
 */
#include "commands/standups.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/testing/command_rig.h"
#include "service/projects.h"

namespace commands::standups {
namespace {

using ::testing::HasSubstr;

// Folds both outcomes into one string so that a table row can expect either; the prefix keeps an
// error from being taken for an answer.
std::string shown(const Answer& answer) {
  return answer ? *answer : "error: " + answer.error();
}

// The rig's clock reads 2024-03-05 (UTC) throughout.
TEST(StandupCommandsTest, TheDayIsParsedFirstThenTheRangeIsTheServices) {
  testing::CommandRig fixture;
  fixture.clock().set(gocompat::json::GoTime{1709632800, 0, 0});  // 2024-03-05T10:00:00Z
  auto project = service::projects::create(fixture.state().services, "Team");
  ASSERT_TRUE(project);
  const std::string p = project->id;
  struct Case {
    std::string project;
    std::string day;
    std::string answer;  // an error, or a piece of the created stand-up
  };
  // Row order matters: the last row is refused because an earlier one already created 2024-03-05.
  // The rows with an empty project show which check comes first: 2024-13-01 gives the day error,
  // while the valid 2024-01-01 gets as far as the project error. 2023-02-29 fails and 2024-02-29
  // passes because only 2024 is a leap year.
  const std::vector<Case> cases = {
      {"", "2024-13-01", R"(error: not a calendar day: "2024-13-01")"},
      {p, "2023-02-29", R"(error: not a calendar day: "2023-02-29")"},
      {p, "2024-1-05", R"(error: not a calendar day: "2024-1-05")"},
      {p, "2024-02-30", R"(error: not a calendar day: "2024-02-30")"},
      {p, "\"2024-02-01", R"(error: not a calendar day: "\"2024-02-01")"},
      {"", "2024-01-01", "error: a standup belongs to a project"},
      {p, "0999-12-31", "error: 0999-12-31 is not a day a standup can be written for"},
      {p, "0000-01-01", "error: 0000-01-01 is not a day a standup can be written for"},
      {p, "2024-03-06", "error: 2024-03-06 has not happened yet"},
      {p, "2024-02-29", R"("day":"2024-02-29")"},
      {p, "2024-03-05", R"("day":"2024-03-05")"},
      {p, "1000-01-01", R"("day":"1000-01-01")"},
      {p, "2024-03-05", "error: already exists"},
  };
  for (const Case& c : cases) {
    // The payload is assembled as raw JSON text, so the one day that holds a quotation mark has to
    // be escaped here, or the string would end early.
    const std::string got = shown(fixture.call(
        "create_standup", R"({"projectId":")" + c.project + R"(","day":")" +
                              (c.day == "\"2024-02-01" ? std::string("\\\"2024-02-01") : c.day) +
                              "\"}"));
    if (c.answer.starts_with("error: "))
      EXPECT_EQ(got, c.answer) << c.day;
    else
      EXPECT_THAT(got, HasSubstr(c.answer)) << c.day;
  }

  auto listed = fixture.call("list_standups", R"({"projectId":")" + p + "\"}");
  ASSERT_TRUE(listed);
  // Positions in the JSON text stand for list order: a smaller offset means nearer the front.
  const auto newest = listed->find("2024-03-05");
  const auto older = listed->find("2024-02-29");
  const auto oldest = listed->find("1000-01-01");
  EXPECT_TRUE(newest < older && older < oldest) << *listed;

  // Any parsed day may be looked up, a future one included; no stand-up answers null.
  EXPECT_EQ(
      shown(fixture.call("get_standup_day", R"({"projectId":")" + p + R"(","day":"2099-01-01"})")),
      "null");
  EXPECT_EQ(shown(fixture.call("get_standup_day", R"({"projectId":"","day":"2099-01-01"})")),
            "error: a standup belongs to a project");
  EXPECT_EQ(shown(fixture.call("get_standup_day", R"({"projectId":"","day":"2099-1-01"})")),
            R"(error: not a calendar day: "2099-1-01")");
  EXPECT_THAT(
      shown(fixture.call("get_standup_day", R"({"projectId":")" + p + R"(","day":"2024-02-29"})")),
      HasSubstr(R"("day":"2024-02-29")"));
}

}  // namespace
}  // namespace commands::standups
