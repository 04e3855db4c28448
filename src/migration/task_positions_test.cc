/*
 * Checks the numbers the step to 13 assigns and that a failing file stops it before anything is
 * written. The success cases go through run_step_cases; the failure cases lay out their own
 * folder, since that helper demands success.
 */
#include "migration/task_positions.h"

#include <gtest/gtest.h>

#include "migration/step_test_support.h"

namespace migration::task_positions {
namespace {

using store::testing::TempFolder;
using store::testing::TestIds;
using testing::Files;
using testing::run_step_cases;

// The stored text of a task after the step, with keys in ascending order. The position is passed
// as text so that a case fixes its exact printed form, such as 4096 without a fraction or 6024.5.
std::string placed(std::string_view id, std::string_view created, std::string_view position) {
  std::string out = "{\n";
  // An empty creation time leaves the key out, matching an input that never had it.
  if (!created.empty())
    out += "  \"createdAt\": \"" + std::string(created) + "\",\n";
  return out + "  \"id\": \"" + std::string(id) + "\",\n  \"position\": " + std::string(position) +
         "\n}";
}

// In the first case z has no creation time and sorts first with 1024, b follows with 2048, and a
// and c share a time, so their ids decide: 3072 and 4096. The space after a comma in q's text
// would vanish in a rewrite, so its survival shows the file was not touched.
TEST(StepV13TaskPositions, KeylessTasksFollowThePositionedOnes) {
  run_step_cases(step_v13_task_positions,
                 {
                     {"by creation time, ties by id",
                      {{"tasks/1.json", R"({"id":"c","createdAt":"2024-01-02T00:00:00Z"})"},
                       {"tasks/2.json", R"({"id":"b","createdAt":"2024-01-01T00:00:00Z"})"},
                       {"tasks/3.json", R"({"id":"a","createdAt":"2024-01-02T00:00:00Z"})"},
                       {"tasks/4.json", R"({"id":"z"})"}},
                      {{"tasks/1.json", placed("c", "2024-01-02T00:00:00Z", "4096")},
                       {"tasks/2.json", placed("b", "2024-01-01T00:00:00Z", "2048")},
                       {"tasks/3.json", placed("a", "2024-01-02T00:00:00Z", "3072")},
                       {"tasks/4.json", placed("z", "", "1024")}}},
                     {"after the highest existing position; positioned files untouched",
                      {{"tasks/1.json", R"({"id":"p","position":1024})"},
                       {"tasks/2.json", R"({"id":"q", "position":5000.5})"},
                       {"tasks/3.json", R"({"id":"x","createdAt":"2024-01-01T00:00:00Z"})"},
                       {"tasks/4.json", R"({"id":"y","createdAt":"2024-01-03T00:00:00Z"})"}},
                      {{"tasks/1.json", R"({"id":"p","position":1024})"},
                       {"tasks/2.json", R"({"id":"q", "position":5000.5})"},
                       {"tasks/3.json", placed("x", "2024-01-01T00:00:00Z", "6024.5")},
                       {"tasks/4.json", placed("y", "2024-01-03T00:00:00Z", "7048.5")}}},
                     {"null position counts as present; negative positions start from 0",
                      {{"tasks/1.json", R"({"id":"p","position":null})"},
                       {"tasks/2.json", R"({"id":"q","position":-50})"},
                       {"tasks/3.json", R"({"id":"x"})"}},
                      {{"tasks/1.json", R"({"id":"p","position":null})"},
                       {"tasks/2.json", R"({"id":"q","position":-50})"},
                       {"tasks/3.json", placed("x", "", "1024")}}},
                     {"empty tasks folder", {{"tasks/.keep", ""}}, {{"tasks/.keep", ""}}},
                     {"no tasks folder", {}, {}},
                 });
}

TEST(StepV13TaskPositions, FailuresBeforeAnyWrite) {
  struct Case {
    std::string name;
    std::string bad;
    std::string expected;
  };
  // Each text fails at a different stage: the string position passes as a raw object and fails as
  // a typed task, null is rejected after decoding, and the list fails as an object.
  const Case cases[] = {
      {"position as text", R"({"id":"b","position":"1"})", "cannot read string into float64"},
      {"file holds null", "null", "the file holds null"},
      {"top-level list", "[]", "cannot read array into map"},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    // The good a.json needs a position, so it would have changed if writing had begun before
    // b.json was read.
    Files before = {{"tasks/a.json", R"({"id":"a"})"}, {"tasks/b.json", c.bad}};
    testing::lay_out(dir.path(), before);
    TestIds ids;
    auto result = step_v13_task_positions(DataPaths{dir.path(), std::nullopt}, ids);
    ASSERT_FALSE(result.has_value()) << c.name;
    // The message must name the bad file, not just the cause.
    EXPECT_EQ(result.error().display(), dir / "tasks/b.json" + ": " + c.expected) << c.name;
    EXPECT_EQ(testing::files_below(dir.path()), before) << c.name;
  }
}

}  // namespace
}  // namespace migration::task_positions
