// A renumbering killed at random moments: every task file stays whole, old or new, and the
// manual order stays the one it was.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/kill_test_support.h"
#include "store/store.h"
#include "store/task_file_repository.h"
#include "store/test_support.h"
#include "store/testing/test_clock.h"
#include "store/testing/test_ids.h"

namespace store {
namespace {

using ::store::testing::TempFolder;
using ::store::testing::TestClock;
using ::store::testing::TestIds;

constexpr int kTasks = 60;
constexpr double kStep = 1024.0;

std::string task_id(int i) {
  return "t" + std::to_string(1000 + i);
}

TEST(KilledRenumbering, LeavesEveryFileWholeAndTheManualOrderIntact) {
  TempFolder dir;
  auto store = *Store::open(dir / "data", std::make_shared<TestClock>(),
                            std::make_shared<TestIds>("id", 0, TestIds::Counting::kNone));
  const TaskRepository& tasks = store->tasks();
  // The manual order runs against the order of the ids, so that a file left at its old
  // position among renumbered ones would show.
  std::vector<double> position(kTasks);
  for (int i = 0; i < kTasks; ++i) {
    domain::Task task;
    task.id = task_id(i);
    task.title = "task " + std::to_string(i);
    task.priority = "none";
    ASSERT_TRUE(tasks.create(task).has_value());
  }
  std::vector<TaskPosition> reversed;
  for (int i = 0; i < kTasks; ++i) {
    position[i] = static_cast<double>(kTasks - i);
    reversed.push_back({task_id(i), position[i]});
  }
  ASSERT_TRUE(tasks.set_positions(reversed).has_value());
  std::vector<std::string> manual_order;
  for (int i = kTasks - 1; i >= 0; --i)
    manual_order.push_back(task_id(i));

  // Each pass renumbers as a move without room does: from the last task to the first, every
  // new position above the old last one.
  const auto renumber = [&](int) {
    auto listed = tasks.list_all();
    if (!listed)
      return false;
    const double last = listed->back().position;
    std::vector<TaskPosition> pairs;
    for (std::size_t k = listed->size(); k-- > 0;)
      pairs.push_back({(*listed)[k].id, static_cast<double>(k + 1) * kStep + last});
    return tasks.set_positions(pairs).has_value();
  };
  // Some rounds kill as soon as the first file was replaced, among the batch's renames.
  const auto watch = ::store::testing::watch_first_replacement(dir / "data/tasks");
  int renumbered_files = 0;
  int rounds = 0;
  ::store::testing::kill_writer_at_random(
      renumber,
      [&] {
        ++rounds;
        SCOPED_TRACE("round " + std::to_string(rounds));
        auto listed = tasks.list_all();
        ASSERT_TRUE(listed.has_value()) << listed.error().display();
        std::vector<std::string> order;
        for (const domain::Task& task : *listed) {
          order.push_back(task.id);
          const int i = std::stoi(task.id.substr(1)) - 1000;
          ASSERT_GE(task.position, position[i]) << task.id << " went back";
          renumbered_files += task.position > position[i];
          position[i] = task.position;
        }
        ASSERT_EQ(order, manual_order);
      },
      {.at_least = std::chrono::milliseconds(2000), .min_rounds = 12, .watch = watch});
  EXPECT_GT(renumbered_files, 0) << "the renumbering never got to replace a file";
}

}  // namespace
}  // namespace store
