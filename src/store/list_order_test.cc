/*
 * Checks the list orders by sorting small hand-made lists and comparing the resulting ids, so that
 * a failure shows the order itself. Task order gets a table of cases and a separate test that
 * feeds the same tasks in many starting orders, because NaN positions could make the result depend
 * on the input. The other tests cover the remaining keys, stability in a long list and the byte
 * comparison beneath the text keys.
 */
#include "store/list_order.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/test_support.h"

namespace store {
namespace {

using gocompat::json::GoTime;
using ::store::testing::ids_of;
using ::testing::ElementsAre;

constexpr std::int64_t kDay = 1714521600;  // 2024-05-01T00:00:00Z
// hour is wall-clock time at the given offset, which is in seconds. Subtracting the offset yields
// the instant: at_hour(10, 7200) is 08:00 UTC.
GoTime at_hour(double hour, std::int32_t offset = 0) {
  return GoTime{kDay + static_cast<std::int64_t>(hour * 3600) - offset, 0, offset};
}

domain::Task task(std::string id, double position, GoTime created) {
  domain::Task t;
  t.id = std::move(id);
  t.position = position;
  t.created_at = created;
  return t;
}

// Takes the list by value, so the sort works on a copy and the const case table stays as written.
std::vector<std::string> task_ids(std::vector<domain::Task> tasks) {
  sort_in_list_order(tasks);
  std::vector<std::string> ids;
  for (const auto& t : tasks)
    ids.push_back(t.id);
  return ids;
}

TEST(TaskOrder, PositionThenCreatedAtThenId) {
  struct Case {
    const char* name;
    std::vector<domain::Task> tasks;
    std::vector<std::string> ids;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Two cases turn on details of the keys. plus2 is 10:00 two hours ahead of UTC, so it falls
  // between utc7 and utc9, while by wall clock it would come last. In the zero case b comes first
  // because it was created earlier; if -0.0 sorted below 0.0, a would lead.
  const Case cases[] = {
      {"position first, then createdAt",
       {task("t10", 2.0, at_hour(10)), task("t9", 1.0, at_hour(9)), task("t8", 1.0, at_hour(8))},
       {"t8", "t9", "t10"}},
      {"same position and time: id by bytes",
       {task("b", 1, at_hour(1)), task("a10", 1, at_hour(1)), task("a1", 1, at_hour(1)),
        task("B", 1, at_hour(1))},
       {"B", "a1", "a10", "b"}},
      {"createdAt compares instants, not wall clocks",
       {task("plus2", 5, at_hour(10, 7200)), task("utc9", 5, at_hour(9)),
        task("utc7", 5, at_hour(7))},
       {"utc7", "plus2", "utc9"}},
      {"nanoseconds break a tie in seconds",
       {task("late", 1, GoTime{kDay, 2, 0}), task("early", 1, GoTime{kDay, 1, 0})},
       {"early", "late"}},
      {"zero and minus zero are equal positions",
       {task("b", 0.0, at_hour(1)), task("a", -0.0, at_hour(2))},
       {"b", "a"}},
      {"negative and fractional positions",
       {task("x", 1.5, at_hour(0)), task("y", -3.0, at_hour(0)), task("z", 1.25, at_hour(0))},
       {"y", "z", "x"}},
      {"a NaN position sorts after a number even when created earlier",
       {task("n", nan, at_hour(0)), task("one", 1.0, at_hour(5))},
       {"one", "n"}},
      {"NaN positions after every number, equal among themselves",
       {task("n2", nan, at_hour(2)), task("big", 1e300, at_hour(5)), task("n1", nan, at_hour(1)),
        task("small", -1e300, at_hour(9)), task("inf", INFINITY, at_hour(3))},
       {"small", "big", "inf", "n1", "n2"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(task_ids(c.tasks), c.ids) << c.name;
}

// A comparison that is not a strict weak order lets a sort's answer depend on
// where the NaN tasks started; ours must give one answer, with every number
// in order and every NaN after them.
TEST(TaskOrder, NaNPositionsGiveTheSameOrderWhateverTheInputOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<domain::Task> tasks;
  for (int i = 0; i < 40; ++i) {
    // NaN tasks are the oldest, so that falling through to createdAt would
    // put them first.
    const bool is_nan = i % 7 == 0;
    // For i = 8 the position is 296 % 11 = 10 and the hour is 1 + 3 = 4. The six NaN tasks share
    // one instant, so only their ids order them. Ids are unique, so no two tasks tie on every key
    // and exactly one sorted order exists.
    tasks.push_back(task("t" + std::to_string(100 + i), is_nan ? nan : (i * 37) % 11,
                         is_nan ? at_hour(0) : at_hour(1 + i % 5)));
  }
  std::vector<std::string> expected;
  // Rotations 0, 3, up to 39 give 14 different starting orders of the same 40 tasks.
  for (int rotation = 0; rotation < 40; rotation += 3) {
    std::vector<domain::Task> rotated = tasks;
    std::rotate(rotated.begin(), rotated.begin() + rotation, rotated.end());
    sort_in_list_order(rotated);
    // Checking neighbours is enough for the whole list: once a NaN appears, each later position
    // must be NaN too. A number followed by a NaN is allowed and needs no check.
    for (std::size_t k = 1; k < rotated.size(); ++k) {
      const double before = rotated[k - 1].position, after = rotated[k].position;
      if (std::isnan(before)) {
        EXPECT_TRUE(std::isnan(after))
            << "a number after a NaN at " << k << ", rotation " << rotation;
      } else if (!std::isnan(after)) {
        EXPECT_LE(before, after) << k << ", rotation " << rotation;
      }
    }
    std::vector<std::string> ids;
    for (const auto& t : rotated)
      ids.push_back(t.id);
    // The first rotation supplies the expected ids, which alone would prove only consistency; the
    // neighbour checks above prove that the positions are in order.
    if (rotation == 0)
      expected = ids;
    EXPECT_EQ(ids, expected) << rotation;
  }
  // Tests two rules of a strict weak ordering directly: no task is less than itself, and no pair
  // is less in both directions.
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    EXPECT_FALSE(task_order_less(tasks[i], tasks[i]));
    for (std::size_t j = 0; j < tasks.size(); ++j) {
      if (task_order_less(tasks[i], tasks[j])) {
        EXPECT_FALSE(task_order_less(tasks[j], tasks[i]));
      }
    }
  }
}

TEST(ListOrders, EachKindSortsByItsKeys) {
  std::vector<domain::MeetingNote> notes(3);
  // x and c share the newest date, so c leads by ascending id although dates descend.
  notes[0].id = "a", notes[0].date = at_hour(0);
  notes[1].id = "x", notes[1].date = at_hour(48);
  notes[2].id = "c", notes[2].date = at_hour(48);
  sort_in_list_order(notes);
  EXPECT_THAT(ids_of(notes), ElementsAre("c", "x", "a"));

  std::vector<domain::Standup> standups(4);
  // s1 and s3 have the same day and must stay in the order they were loaded.
  const char* days[] = {"2024-05-02", "2024-05-10", "2023-12-31", "2024-05-10"};
  for (int i = 0; i < 4; ++i)
    standups[i].id = "s" + std::to_string(i), standups[i].day = days[i];
  sort_in_list_order(standups);
  EXPECT_THAT(ids_of(standups), ElementsAre("s1", "s3", "s0", "s2"));

  // Upper-case letters have smaller byte values than lower-case ones, so both Blocked entries and
  // Open precede blocked.
  std::vector<domain::Status> statuses = {
      {"3", "blocked"}, {"2", "Open"}, {"1", "Blocked"}, {"0", "Blocked"}};
  sort_in_list_order(statuses);
  EXPECT_THAT(ids_of(statuses), ElementsAre("0", "1", "2", "3"));

  std::vector<domain::WikiPage> pages(4);
  const std::int64_t positions[] = {2, -1, 0, 0};
  const char* page_ids[] = {"p", "q", "s", "r"};
  for (int i = 0; i < 4; ++i)
    pages[i].id = page_ids[i], pages[i].position = positions[i];
  sort_in_list_order(pages);
  EXPECT_THAT(ids_of(pages), ElementsAre("q", "r", "s", "p"));

  std::vector<domain::Actor> actors(3);
  // Ordering by last_name would give 0, 1, 2. By name, actor 2 comes first and the two named b are
  // settled by id.
  actors[0].id = "1", actors[0].name = "b", actors[0].last_name = "a";
  actors[1].id = "2", actors[1].name = "a", actors[1].last_name = "z";
  actors[2].id = "0", actors[2].name = "b", actors[2].last_name = "0";
  sort_in_list_order(actors);
  EXPECT_THAT(ids_of(actors), ElementsAre("2", "0", "1"));

  std::vector<domain::Reminder> reminders(3);
  reminders[0].id = "b", reminders[0].trigger_at = at_hour(3);
  reminders[1].id = "a", reminders[1].trigger_at = at_hour(3);
  // Hour 1 at an offset of 3600 seconds is midnight UTC, ahead of the two reminders at hour 3.
  reminders[2].id = "z", reminders[2].trigger_at = at_hour(1, 3600);
  sort_in_list_order(reminders);
  EXPECT_THAT(ids_of(reminders), ElementsAre("z", "a", "b"));

  std::vector<domain::Deadline> deadlines(2);
  deadlines[0].id = "late", deadlines[0].date = at_hour(5);
  deadlines[1].id = "soon", deadlines[1].date = at_hour(4);
  sort_in_list_order(deadlines);
  EXPECT_THAT(ids_of(deadlines), ElementsAre("soon", "late"));

  std::vector<domain::Project> projects(3);
  projects[0].id = "b", projects[0].created_at = at_hour(1);
  projects[1].id = "a", projects[1].created_at = at_hour(1);
  projects[2].id = "c", projects[2].created_at = at_hour(0);
  sort_in_list_order(projects);
  EXPECT_THAT(ids_of(projects), ElementsAre("c", "a", "b"));
}

TEST(ListOrders, StandupsOfOneDayKeepTheirLoadedOrderInLongLists) {
  // Long enough that a sort would switch from insertion to merging.
  std::vector<domain::Standup> standups(300);
  // Ids fall from 299 to 0 as the index rises, so a kept loading order shows up as falling ids.
  // Even indexes get the later day and must fill slots 0 to 149 after the sort; odd ones fill 150
  // to 299.
  for (int i = 0; i < 300; ++i) {
    standups[i].id = std::to_string(299 - i);
    standups[i].day = i % 2 ? "2024-01-01" : "2024-01-02";
  }
  sort_in_list_order(standups);
  for (int i = 1; i < 150; ++i) {
    // Ids are compared as numbers because as text "99" would be greater than "100".
    EXPECT_GT(std::stoi(standups[i - 1].id), std::stoi(standups[i].id));
    EXPECT_GT(std::stoi(standups[150 + i - 1].id), std::stoi(standups[150 + i].id));
  }
  EXPECT_EQ(standups[0].day, "2024-01-02");
  EXPECT_EQ(standups[150].day, "2024-01-01");
}

TEST(CompareBytes, ComparesUnsignedBytesPrefixFirst) {
  EXPECT_TRUE(compare_bytes("B", "a") < 0);
  EXPECT_TRUE(compare_bytes("ab", "abc") < 0);
  // The byte 0xc3 is negative as a signed char and would then sort before z; as an unsigned value
  // it sorts after.
  EXPECT_TRUE(compare_bytes("z", "\xc3\xa9") < 0);
  EXPECT_TRUE(compare_bytes("", "") == 0);
  // The explicit length keeps the zero byte in the view; built from the pointer alone, the view
  // would end before it.
  EXPECT_TRUE(compare_bytes(std::string_view("a\0", 2), "a") > 0);
}

}  // namespace
}  // namespace store
