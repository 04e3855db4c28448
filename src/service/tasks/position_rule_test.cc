/*
 * Checks position_between alone, on lists built in memory. One table covers the choice of
 * neighbours, a second the limit at which no room is left, and the last test the handling of NaN.
 */
#include "service/tasks/position_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace service::tasks::moves {
namespace {

// Keeps the tasks in the order given and does not sort them by position, which lets a test pass
// neighbours that are out of order.
std::vector<domain::Task> tasks_at(std::initializer_list<std::pair<const char*, double>> list) {
  std::vector<domain::Task> tasks;
  for (auto [id, position] : list) {
    domain::Task task;
    task.id = id;
    task.position = position;
    tasks.push_back(task);
  }
  return tasks;
}

using Kind = PositionOutcome::Kind;

TEST(PositionBetween, FollowsTheNeighbourRules) {
  const auto abc = tasks_at({{"A", 1024}, {"B", 2048}, {"C", 3072}});
  const auto abcd = tasks_at({{"A", 1024}, {"B", 2048}, {"C", 3072}, {"D", 4096}});
  struct Case {
    const char* name;
    const std::vector<domain::Task>* tasks;
    const char* id;
    const char* after;
    const char* before;
    Kind kind;
    double position;
  };
  // Moving D after B and before A leaves A B C. Since A lies before B, the upper neighbour becomes
  // C, and the midpoint of 2048 and 3072 is 2560.
  const Case cases[] = {
      {"between two neighbours", &abc, "C", "A", "B", Kind::Position, 1536},
      {"after the last", &abc, "A", "C", "", Kind::Position, 4096},
      {"before the first", &abc, "C", "", "A", Kind::Position, 0},
      {"after only, not last", &abc, "A", "B", "", Kind::Position, 2560},
      {"before only, not first", &abc, "A", "", "C", Kind::Position, 2560},
      {"before lies before after: right after X", &abc, "A", "C", "B", Kind::Position, 4096},
      {"before lies before after, X not last", &abcd, "D", "B", "A", Kind::Position, 2560},
      {"tasks between X and Y: midpoint of X and Y", &abcd, "A", "B", "D", Kind::Position, 3072},
      {"both neighbours the same task", &abcd, "A", "B", "B", Kind::Position, 2560},
      {"moved task missing", &abc, "Z", "A", "B", Kind::NotFound, 0},
      {"after names no task", &abc, "C", "Z", "", Kind::NotFound, 0},
      {"before names no task although after exists", &abc, "C", "A", "Z", Kind::NotFound, 0},
      {"after names only the moved task", &abc, "C", "C", "", Kind::NotFound, 0},
      {"no neighbour at all", &abc, "C", "", "", Kind::NotFound, 0},
  };
  for (const Case& c : cases) {
    PositionOutcome outcome = position_between(*c.tasks, c.id, c.after, c.before);
    EXPECT_EQ(outcome.kind, c.kind) << c.name;
    // The position has no meaning for the other kinds, so it is compared only here.
    if (c.kind == Kind::Position) {
      EXPECT_EQ(outcome.position, c.position) << c.name;
    }
  }
}

TEST(PositionBetween, SaysNoRoomBelowTheLeastGap) {
  struct Case {
    double lower;
    double upper;
    Kind kind;
  };
  // A gap of exactly 1e-6 still counts as room because the test is a strict less-than. Doubles
  // near 1e17 are 16 apart, so the midpoint 1e17 + 8 cannot be stored and rounds to the lower
  // bound.
  const Case cases[] = {
      {1.0, 1.0000005, Kind::NoRoom},
      {1.0, 1.0, Kind::NoRoom},
      {5.0, 1.0, Kind::NoRoom},  // out of order neighbours
      {0.0, 1e-6, Kind::Position},
      {1e17, 1e17 + 16, Kind::NoRoom},  // gap above 1e-6 but the midpoint rounds onto a bound
  };
  for (const Case& c : cases) {
    // C is the moved task and drops out of the list, so its own position has no influence.
    auto tasks = tasks_at({{"A", c.lower}, {"B", c.upper}, {"C", 9e300}});
    EXPECT_EQ(position_between(tasks, "C", "A", "B").kind, c.kind) << c.lower << " " << c.upper;
  }
}

// A NaN bound makes the difference and the midpoint NaN. Every comparison in midpoint is then
// false, and the NaN is returned as a position.
TEST(PositionBetween, NaNNeighboursGiveANaNPositionRatherThanNoRoom) {
  auto tasks = tasks_at({{"A", std::nan("")}, {"B", 2.0}, {"C", 3.0}});
  PositionOutcome outcome = position_between(tasks, "C", "A", "B");
  ASSERT_EQ(outcome.kind, Kind::Position);
  // NaN is not equal even to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(outcome.position));
}

}  // namespace
}  // namespace service::tasks::moves
