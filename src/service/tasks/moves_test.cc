/*
 * Drives move_task against a fake store and checks both the resulting order and the exact writes
 * behind it. Each test fills the store with put_tasks, makes one move, then reads back the order,
 * the stored position or the store's log and call counters. The fake's switches make a listing
 * fail, stop the writes after a given number, or run a check in the middle of a listing.
 */
#include "service/tasks/moves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/testing/fake_repositories.h"

namespace service::tasks::moves {
namespace {

using testing::ServiceFixture;

// The creation second rises with each entry, so tasks given equal positions, such as the three at
// 1e300 further down, still differ in one field in the order they were listed.
void put_tasks(ServiceFixture& fx, std::initializer_list<std::pair<const char*, double>> list) {
  int created = 0;
  for (auto [id, position] : list) {
    domain::Task task;
    task.id = id;
    task.position = position;
    task.created_at.seconds = ++created;
    fx.store->tasks_.records[id] = task;
  }
}

// Goes through list_all rather than the records map, so the result is the order the service itself
// would see.
std::vector<std::string> order(ServiceFixture& fx) {
  std::vector<std::string> ids;
  store::StoreResult<std::vector<domain::Task>> tasks = fx.store->tasks_.list_all();
  for (const domain::Task& task : *tasks)
    ids.push_back(task.id);
  return ids;
}

double position(ServiceFixture& fx, const char* id) {
  return fx.store->tasks_.records.at(id).position;
}

TEST(MoveTask, WritesOnePositionBetweenTheNeighbours) {
  struct Case {
    const char* id;
    const char* after;
    const char* before;
    double position;
    std::vector<std::string> order;
  };
  // The midpoint of 1024 and 2048 is 1536, one step past the last is 3072 + 1024 = 4096, and one
  // step before the first is 1024 - 1024 = 0.
  const Case cases[] = {
      {"C", "A", "B", 1536, {"A", "C", "B"}},
      {"A", "C", "", 4096, {"B", "C", "A"}},
      {"C", "", "A", 0, {"C", "A", "B"}},
  };
  for (const Case& c : cases) {
    ServiceFixture fx;
    put_tasks(fx, {{"A", 1024}, {"B", 2048}, {"C", 3072}});
    ASSERT_TRUE(move_task(fx.service, c.id, c.after, c.before));
    EXPECT_EQ(position(fx, c.id), c.position);
    EXPECT_EQ(order(fx), c.order);
    // A single logged position shows that the other tasks were not renumbered.
    EXPECT_EQ(fx.store->tasks_.position_log.size(), 1u);
  }
}

TEST(MoveTask, DoesNothingWithoutNeighboursOrWithItselfAsNeighbour) {
  // The pairs are the after and before ids for a move of A. The last one names a real neighbour
  // too, yet naming A itself is enough to make the move a no-op.
  const std::pair<const char*, const char*> cases[] = {{"", ""}, {"A", ""}, {"", "A"}, {"A", "B"}};
  for (auto [after, before] : cases) {
    ServiceFixture fx;
    put_tasks(fx, {{"A", 1024}, {"B", 2048}});
    fx.store->tasks_.fail_list = true;  // any read would fail
    EXPECT_TRUE(move_task(fx.service, "A", after, before)) << after << "|" << before;
    EXPECT_EQ(fx.store->tasks_.set_positions_calls, 0);
  }
}

TEST(MoveTask, MissingTaskOrNeighbourIsNotFoundAndWritesNothing) {
  // The moved task, the after id and the before id are missing in turn. {"C", "A", "Z"} shows that
  // one valid neighbour does not make up for a missing one.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"Z", "A", ""}, {"C", "Z", ""}, {"C", "A", "Z"}, {"C", "", "Z"}};
  for (auto [id, after, before] : cases) {
    ServiceFixture fx;
    put_tasks(fx, {{"A", 1024}, {"B", 2048}, {"C", 3072}});
    ServiceResult<void> result = move_task(fx.service, id, after, before);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), "not found");
    EXPECT_EQ(fx.store->tasks_.set_positions_calls, 0);
  }
}

TEST(MoveTask, RenumbersFromTheLastTaskWhenThereIsNoRoom) {
  ServiceFixture fx;
  put_tasks(fx, {{"A", 1.0}, {"B", 1.0000005}, {"C", 5.0}});
  ASSERT_TRUE(move_task(fx.service, "C", "A", "B"));
  // A and B are only 5e-7 apart, so everything is renumbered above the last position, 5: C gets 3
  // * 1024 + 5 = 3077, B 2053 and A 1029. The fourth write is the move itself, C at the midpoint
  // of 1029 and 2053.
  const std::vector<std::pair<std::string, double>> expected = {
      {"C", 3077}, {"B", 2053}, {"A", 1029}, {"C", 1541}};
  std::vector<std::pair<std::string, double>> written;
  for (const store::TaskPosition& pair : fx.store->tasks_.position_log)
    written.emplace_back(pair.id, pair.position);
  EXPECT_EQ(written, expected);
  EXPECT_EQ(order(fx), (std::vector<std::string>{"A", "C", "B"}));
}

TEST(MoveTask, ARenumberingThatFailsPartWayKeepsTheManualOrder) {
  // The move needs six writes, five for the renumbering and one for E, so allowing 0 to 5 of them
  // stops it before each write in turn.
  for (int writes_before_failure = 0; writes_before_failure <= 5; ++writes_before_failure) {
    ServiceFixture fx;
    put_tasks(fx, {{"A", 1.0}, {"B", 1.0000005}, {"C", 3.0}, {"D", 4.0}, {"E", 5.0}});
    fx.store->tasks_.position_writes_left = writes_before_failure;
    ServiceResult<void> result = move_task(fx.service, "E", "A", "B");
    ASSERT_FALSE(result) << writes_before_failure;
    EXPECT_EQ(order(fx), (std::vector<std::string>{"A", "B", "C", "D", "E"}))
        << writes_before_failure;
  }
}

TEST(MoveTask, NoRoomEvenAfterRenumberingIsReportedAndWritesNothing) {
  // Positions so large that a step of 1024 no longer separates them.
  struct Case {
    std::initializer_list<std::pair<const char*, double>> tasks;
    const char* id;
    const char* after;
    const char* before;
  };
  // At 1e300 and 1e308 adding a few thousand rounds back to the same number, so A and B are still
  // equal after renumbering. The last two cases move different tasks of the same list.
  const Case cases[] = {
      {{{"A", 1e300}, {"B", 1e300}, {"C", 1e300}}, "C", "A", "B"},
      {{{"A", 1e308}, {"B", 1e308}, {"C", -1e308}, {"D", 5}}, "D", "A", "B"},
      {{{"A", 1e308}, {"B", 1e308}, {"C", -1e308}, {"D", 5}}, "C", "A", "B"},
  };
  for (const Case& c : cases) {
    ServiceFixture fx;
    put_tasks(fx, c.tasks);
    const std::vector<std::string> before = order(fx);
    ServiceResult<void> result = move_task(fx.service, c.id, c.after, c.before);
    ASSERT_FALSE(result) << c.id;
    EXPECT_EQ(result.error().display(),
              "move: no room between the neighbours even after renumbering");
    // No call at all means that the renumbering was tried only in memory.
    EXPECT_EQ(fx.store->tasks_.set_positions_calls, 0) << c.id;
    EXPECT_EQ(order(fx), before) << c.id;
  }
}

TEST(MoveTask, HoldsTheMoveLockWhileItReadsAndWrites) {
  ServiceFixture fx;
  put_tasks(fx, {{"A", 1024}, {"B", 2048}});
  int listings = 0;
  fx.store->tasks_.on_list = [&] {
    ++listings;
    EXPECT_FALSE(fx.service.move_lock().try_lock());
  };
  ASSERT_TRUE(move_task(fx.service, "A", "B", ""));
  // Shows that the hook ran, since the lock check inside it would otherwise pass by never being
  // reached.
  EXPECT_EQ(listings, 1);
  ASSERT_TRUE(fx.service.move_lock().try_lock());  // released afterwards
  fx.service.move_lock().unlock();
}

}  // namespace
}  // namespace service::tasks::moves
