/*
 * Checks the runner against small tables whose steps only log their version and leave a marker
 * file, so order, progress and stopping can be seen without real migrations. Each case lays out a
 * temporary folder, calls run_steps and compares the result, the shared ran() log and the progress
 * reports. The log outlives a single run, so it has to be cleared before each one. The last test
 * uses the built-in table instead and looks at the rewritten task file.
 */
#include "migration/step_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "migration/data_version.h"
#include "migration/step_test_support.h"

namespace migration::runner {
namespace {

using store::testing::TempFolder;
using store::testing::TestIds;
using testing::Files;
using testing::files_below;
using testing::lay_out;

// What the test steps saw, in the order they ran. Reset by every test.
std::vector<std::int64_t>& ran() {
  // A step is a plain function pointer and cannot capture a test's local variables, so the steps
  // share this one log.
  static std::vector<std::int64_t> log;
  return log;
}

// Records its run and leaves a file behind, so the test can tell it ran against the folder given.
template <int Version>
StepResult recording_step(const DataPaths& paths, const store::IdGenerator&) {
  ran().push_back(Version);
  store::testing::put_file(paths.data_dir + "/ran/" + std::to_string(Version), "");
  return {};
}

// Logs its version before failing, so the log shows that the step was entered. The error names a
// file under the folder it was given, which lets a test check the whole message.
template <int Version>
StepResult failing_step(const DataPaths& paths, const store::IdGenerator&) {
  ran().push_back(Version);
  return std::unexpected(
      MigrationError::text(paths.data_dir + "/tasks/t.json", "the file holds null"));
}

// `v` must be a literal: it is pasted into the description as text and is also a template
// argument. ROW(5) gives {"step 5", recording_step<5>, 5}.
#define ROW(v)                       \
  MigrationStep {                    \
    "step " #v, recording_step<v>, v \
  }
const MigrationStep kTable[] = {ROW(5),  ROW(6),  ROW(7),  ROW(8), ROW(9),
                                ROW(10), ROW(11), ROW(12), ROW(13)};
// Working rows follow the failing one, so a runner that carried on after the error would add 9 and
// later to the log.
const MigrationStep kFailsAt8[] = {ROW(5), ROW(6),  ROW(7),  {"step 8", failing_step<8>, 8},
                                   ROW(9), ROW(10), ROW(11), ROW(12),
                                   ROW(13)};
#undef ROW

// An older data folder: one task file and nothing recording a version.
const Files kOlderFolder = {{"tasks/t.json", R"({"id":"t","title":"old"})"}};

struct Outcome {
  std::expected<std::int64_t, StepRunError> result;
  std::vector<StepProgress> progress;
};

// Clears the log first, so afterwards ran() holds this run's steps only. Progress is gathered even
// when the run fails. No settings path is passed.
Outcome run(std::span<const MigrationStep> table, std::int64_t stored, const std::string& dir) {
  ran().clear();
  Outcome out{std::int64_t{0}, {}};
  TestIds ids;
  out.result = run_steps(table, stored, DataPaths{dir, std::nullopt}, ids,
                         [&](const StepProgress& p) { out.progress.push_back(p); });
  return out;
}

TEST(RunSteps, RunsThePendingStepsInOrderReportingEachFirst) {
  struct Case {
    std::int64_t stored;
    std::vector<std::int64_t> steps;
  };
  // Versions 0, 1 and 4 all lie below the first row, 5, so they run the whole table. 9 and 12
  // check that the row equal to the stored version is left out.
  const Case cases[] = {
      {0, {5, 6, 7, 8, 9, 10, 11, 12, 13}},  // data present, no version recorded
      {1, {5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {4, {5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {9, {10, 11, 12, 13}},
      {12, {13}},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    lay_out(dir.path(), kOlderFolder);
    Outcome r = run(kTable, c.stored, dir.path());
    ASSERT_TRUE(r.result.has_value()) << c.stored << ": " << r.result.error().display();
    EXPECT_EQ(*r.result, 13) << c.stored;
    EXPECT_EQ(ran(), c.steps) << c.stored;

    // The expected reports are built from the step list: index and count cover pending steps only,
    // not the whole table. Stored version 12 expects the single report {1, 1, 13, "step 13"}.
    std::vector<StepProgress> expected;
    const auto count = static_cast<std::int32_t>(c.steps.size());
    for (std::int32_t i = 0; i < count; ++i) {
      const auto v = static_cast<std::int32_t>(c.steps[static_cast<std::size_t>(i)]);
      expected.push_back({i + 1, count, v, "step " + std::to_string(v)});
    }
    EXPECT_EQ(r.progress, expected) << c.stored;
    // The marker files show that each step received this case's folder, which the log alone cannot
    // tell.
    Files written = files_below(dir.path());
    for (std::int64_t v : c.steps)
      EXPECT_TRUE(written.contains("ran/" + std::to_string(v))) << c.stored << " step " << v;
  }
}

TEST(RunSteps, NothingRunsForFreshOrCurrentData) {
  struct Case {
    std::string name;
    std::int64_t stored;
    Files folder;
    std::int64_t answer;
  };
  // The first two rows end at detection, the last two at the empty pending list. 40 must come back
  // as 40, although the table stops at 13.
  const Case cases[] = {
      {"version 0, empty folder", 0, {}, LATEST_DATA_VERSION},
      {"version 0, only the settings file", 0, {{"settings.json", "{}"}}, LATEST_DATA_VERSION},
      {"current", 13, kOlderFolder, 13},
      {"newer than this build", 40, kOlderFolder, 40},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    lay_out(dir.path(), c.folder);
    TestIds ids;
    std::vector<StepProgress> progress;
    ran().clear();
    // Calls run_steps directly rather than through run(), because these cases need a settings
    // path, here one inside the data folder.
    DataPaths paths{dir.path(), dir.path() + "/settings.json"};
    auto result = run_steps(kTable, c.stored, paths, ids,
                            [&](const StepProgress& p) { progress.push_back(p); });
    ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().display();
    EXPECT_EQ(*result, c.answer) << c.name;
    EXPECT_TRUE(ran().empty()) << c.name;
    EXPECT_TRUE(progress.empty()) << c.name;
  }
}

TEST(RunSteps, StopsAtTheFailingStepWithItsVersionDescriptionAndError) {
  TempFolder dir;
  lay_out(dir.path(), kOlderFolder);
  Outcome r = run(kFailsAt8, 3, dir.path());
  ASSERT_FALSE(r.result.has_value());
  ASSERT_TRUE(std::holds_alternative<StepRunError::Step>(r.result.error().value));
  EXPECT_EQ(r.result.error().display(),
            "migration 8 (step 8): " + dir.path() + "/tasks/t.json: the file holds null");
  // Stored version 3 makes all nine rows pending; 8 is the fourth of them and the last to be
  // entered.
  EXPECT_EQ(ran(), (std::vector<std::int64_t>{5, 6, 7, 8}));
  // Four reports, not three, since the failing step was announced before it ran. The count in each
  // stays 9, the number planned rather than the number finished. The size is asserted because the
  // indexing and back() below depend on it.
  ASSERT_EQ(r.progress.size(), 4u);
  for (std::int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.progress[static_cast<std::size_t>(i)].step_index, i + 1);
    EXPECT_EQ(r.progress[static_cast<std::size_t>(i)].step_count, 9);
  }
  EXPECT_EQ(r.progress.back().version, 8);
  // What the earlier steps did stays; undoing it is the caller's restore.
  EXPECT_TRUE(files_below(dir.path()).contains("ran/7"));
}

// Every row is above -2, so without the detection error the whole table would run. The empty log
// and progress list show that nothing was started or announced.
TEST(RunSteps, NegativeVersionIsADetectionErrorBeforeAnyStep) {
  TempFolder dir;
  lay_out(dir.path(), kOlderFolder);
  Outcome r = run(kTable, -2, dir.path());
  ASSERT_FALSE(r.result.has_value());
  EXPECT_TRUE(std::holds_alternative<StepRunError::Detect>(r.result.error().value));
  EXPECT_EQ(r.result.error().display(), "data version -2 is not one any version writes");
  EXPECT_TRUE(ran().empty());
  EXPECT_TRUE(r.progress.empty());
}

// Uses the overload without a table. From 12 only the version 13 row is pending, so its
// description must match the built-in table word for word. The single task gets position 1024, and
// its file is written back with two-space indentation.
TEST(RunSteps, TheBuiltInTableFromVersion12PlacesTasks) {
  TempFolder dir;
  lay_out(dir.path(), {{"tasks/t.json", R"({"id":"t"})"}});
  TestIds ids;
  std::vector<StepProgress> progress;
  auto result = run_steps(12, DataPaths{dir.path(), std::nullopt}, ids,
                          [&](const StepProgress& p) { progress.push_back(p); });
  ASSERT_TRUE(result.has_value()) << result.error().display();
  EXPECT_EQ(*result, 13);
  EXPECT_EQ(progress,
            (std::vector<StepProgress>{
                {1, 1, 13, "give every task a place in the manual order, keeping today's order"}}));
  EXPECT_EQ(files_below(dir.path()).at("tasks/t.json"),
            "{\n  \"id\": \"t\",\n  \"position\": 1024\n}");
}

}  // namespace
}  // namespace migration::runner
