// Migration steps killed at random moments: every record file stays whole, old or new.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "migration/raw_steps.h"
#include "migration/task_positions.h"
#include "migration/test_fixtures.h"
#include "store/ids.h"
#include "store/kill_test_support.h"
#include "store/test_support.h"

namespace migration {
namespace {

using store::testing::TempFolder;
using testing::Files;

constexpr int kTasks = 60;

// Tasks as an old version wrote them: no priority and no place in the manual order.
Files old_tasks() {
  Files files;
  for (int i = 0; i < kTasks; ++i) {
    const std::string id = "task-" + std::to_string(1000 + i);
    files["tasks/" + id + ".json"] = "{\"id\": \"" + id + "\", \"title\": \"Task " +
                                     std::to_string(i) +
                                     "\", \"createdAt\": \"2024-01-01T00:00:00Z\"}";
  }
  return files;
}

struct KilledStep {
  const char* name;
  StepOperation step;
};

class KilledSteps : public ::testing::TestWithParam<KilledStep> {};

INSTANTIATE_TEST_SUITE_P(
    RewritingSteps, KilledSteps,
    ::testing::Values(KilledStep{"ExplicitPriority", steps::step_v11_explicit_priority},
                      KilledStep{"TaskPositions", task_positions::step_v13_task_positions}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_P(KilledSteps, LeaveEveryFileWholeOldOrNew) {
  const StepOperation step = GetParam().step;
  store::RandomIds ids;
  const Files before = old_tasks();
  // What the step makes of every file, run to its end once.
  Files after;
  {
    TempFolder done;
    testing::lay_out(done.path(), before);
    ASSERT_TRUE(step(DataPaths{done.path(), std::nullopt}, ids).has_value());
    after = testing::files_below(done.path());
  }
  TempFolder dir;
  const std::string data = dir / "data";
  const auto lay_out_old = [&] {
    std::filesystem::remove_all(data);
    testing::lay_out(data, before);
  };
  lay_out_old();

  // Some rounds kill as soon as the first file was replaced, among the batch's renames.
  const auto watch = store::testing::watch_first_replacement(data + "/tasks");
  int new_files = 0;
  int rounds = 0;
  store::testing::kill_writer_at_random(
      [&](int) {
        return step(DataPaths{data, std::nullopt}, ids).has_value();
      },
      [&] {
        ++rounds;
        SCOPED_TRACE("round " + std::to_string(rounds));
        for (const auto& [path, text] : testing::files_below(data)) {
          if (path.ends_with(".tmp"))
            continue;  // a temporary the kill left behind, never a record file
          ASSERT_TRUE(before.contains(path)) << path;
          ASSERT_TRUE(text == before.at(path) || text == after.at(path)) << path << " is torn";
          new_files += text == after.at(path);
        }
        lay_out_old();
      },
      {.at_least = std::chrono::milliseconds(2000),
       .min_rounds = 12,
       .max_pause_us = 40000,
       .watch = watch});
  EXPECT_GT(new_files, 0) << "the step never got to replace a file";
}

}  // namespace
}  // namespace migration
