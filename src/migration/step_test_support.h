#pragma once
// Running one step over a fixture folder and comparing every file after it. Test code only.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "migration/step.h"
#include "migration/test_fixtures.h"
#include "store/testing/test_ids.h"

namespace migration::testing {

struct StepCase {
  std::string name;
  Files before;
  Files after;
};

inline void run_step_cases(StepOperation step, const std::vector<StepCase>& cases) {
  for (const StepCase& c : cases) {
    store::testing::TempFolder dir;
    lay_out(dir.path(), c.before);
    store::testing::TestIds ids;
    auto result = step(DataPaths{dir.path(), std::nullopt}, ids);
    ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().display();
    EXPECT_EQ(files_below(dir.path()), c.after) << c.name;
  }
}

}  // namespace migration::testing
