/*
 * Exercises the task rules against in-memory repositories and a clock the tests can set. A typical
 * test puts records straight into the fake's maps, calls one rule through the fixture's service,
 * then checks the error text, the stored record and the count of writes, so a refused or needless
 * change shows up as a write that should not be there. Table-driven tests build a new fixture for
 * each case, so no record or counter carries over. The last test runs two threads on one task to
 * show that the record lock keeps both of their changes.
 */
#include "service/tasks/tasks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "json/go_time.h"
#include "service/task_groups.h"
#include "service/testing/fake_repositories.h"

namespace service::tasks {
namespace {

using gocompat::json::GoTime;
using testing::ServiceFixture;

// Dereferences the parse result without a check. REQUIRES: the text is a valid RFC 3339 time.
GoTime at(std::string_view rfc3339) {
  return *gocompat::json::time::parse_rfc3339(rfc3339);
}

// Writes to the fake's map directly, past the rules and the write counter, so a test can count
// from zero afterwards. The answer refers to the record inside the map: setting a field through it
// changes what the store holds. The default project "p1" needs no record of its own, because rules
// that leave the project alone do not look it up.
domain::Task& put_task(ServiceFixture& fx, const std::string& id,
                       const std::string& project_id = "p1") {
  domain::Task task;
  task.id = id;
  task.project_id = project_id;
  task.title = "task " + id;
  task.priority = "none";
  fx.store->tasks_.records[id] = task;
  return fx.store->tasks_.records[id];
}

// Needed before `create`, `set_project` or `task_groups::create` is called with a project id that
// should be accepted, since those refuse an id without a record.
void put_project(ServiceFixture& fx, const std::string& id) {
  fx.store->projects_.records[id] = domain::Project{.id = id, .name = "project " + id};
}

// REQUIRES: the id is in the map. The answer refers to the live record, so it shows what the last
// rule wrote, not what the rule returned.
const domain::Task& stored(ServiceFixture& fx, const std::string& id) {
  return fx.store->tasks_.records.at(id);
}

// A task that was put in place but not yet changed by a rule counts 0.
int writes(ServiceFixture& fx, const std::string& id) {
  return fx.store->tasks_.writes[id];
}

TEST(TaskCreate, TrimsTheTitleAndRefusesAnEmptyOneWithoutWriting) {
  // One title as the caller gives it, and the text expected in the store.
  struct Case {
    std::string title;
    std::string stored;  // empty: refused
  };
  // The second title has U+3000 before and U+00A0 after the word, in UTF-8, so trimming has to
  // know Unicode spaces and not just the ASCII ones of the first and third.
  const Case cases[] = {
      {"  Ship it\t", "Ship it"},
      {"\xE3\x80\x80Plan\xC2\xA0", "Plan"},
      {" \t\n", ""},
      {"\xE2\x80\x83", ""},  // U+2003 alone
      {"", ""},
  };
  for (const Case& c : cases) {
    ServiceFixture fx;
    put_project(fx, "p1");
    ServiceResult<domain::Task> created = create(fx.service, "p1", c.title, false);
    // The expected text doubles as the switch: a title that trims to nothing has to be refused and
    // leave the map empty.
    if (c.stored.empty()) {
      ASSERT_FALSE(created) << c.title;
      EXPECT_EQ(created.error().display(), "title cannot be empty");
      EXPECT_TRUE(fx.store->tasks_.records.empty());
      continue;
    }
    ASSERT_TRUE(created) << c.title;
    EXPECT_EQ(created->title, c.stored);
    // Looks the record up by the returned id, which shows that the answer and the stored task
    // agree on both id and title.
    EXPECT_EQ(stored(fx, created->id).title, c.stored);
  }
}

TEST(TaskCreate, StartsNowOnlyWhenAskedAndHasNoPriority) {
  ServiceFixture fx;
  // The clock stands still at this instant, so the start can be compared for equality instead of
  // within a tolerance.
  fx.clock->set(at("2024-05-02T10:00:00+02:00"));
  // The empty project id means no project, so neither call needs a project record.
  ServiceResult<domain::Task> started = create(fx.service, "", "a", true);
  ServiceResult<domain::Task> plain = create(fx.service, "", "b", false);
  ASSERT_TRUE(started && plain);
  EXPECT_EQ(started->started_at, at("2024-05-02T10:00:00+02:00"));
  EXPECT_FALSE(started->done_at);
  EXPECT_FALSE(plain->started_at);
  EXPECT_EQ(plain->priority, "none");
  EXPECT_EQ(plain->project_id, "");
}

TEST(TaskUpdateTitle, RefusesAnEmptyTitleBeforeReadingAnything) {
  ServiceFixture fx;
  // Both the id and the title are bad here. Getting the title error shows which check comes first,
  // and the count of gets below shows that the store was not asked at all.
  ServiceResult<void> result = update_title(fx.service, "missing", " \t ");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(), "title cannot be empty");
  EXPECT_EQ(fx.store->tasks_.gets, 0);

  // The same missing id with a usable title now reaches the read and fails there.
  EXPECT_EQ(update_title(fx.service, "missing", "x").error().display(), "not found");
  put_task(fx, "t");
  ASSERT_TRUE(update_title(fx.service, "t", "  New "));
  EXPECT_EQ(stored(fx, "t").title, "New");
}

// Start and done days are each taken in the instant's own offset.
TEST(TaskDates, CompareCalendarDaysInEachInstantsOwnOffset) {
  // The dates before the call, which of the two is set and to what, and the dates expected after
  // it. An absent `value` clears the date.
  struct Case {
    const char* name;
    std::optional<const char*> started;
    std::optional<const char*> done;
    bool set_done;  // else set the start
    std::optional<const char*> value;
    std::string error;  // empty: accepted
    std::optional<const char*> started_after;
    std::optional<const char*> done_after;
  };
  // Days decide, not instants. In the second case the start is 22:30Z on May 2 and done is 23:00Z,
  // half an hour later, yet the start's own day is May 3, so it is refused. The seventh is the
  // reverse: the start at 23:00Z comes after a done instant of 22:30Z, but its own day is May 1
  // against May 2, so it is accepted. In the fifth the start is 23:00Z on May 2, but May 3 at
  // +09:00, and is refused.
  const Case cases[] = {
      {"same day in different offsets", "2024-05-02T18:00:00+02:00", std::nullopt, true,
       "2024-05-02T01:00:00Z", "", "2024-05-02T18:00:00+02:00", "2024-05-02T01:00:00Z"},
      {"later instant but earlier own day", "2024-05-03T00:30:00+02:00", std::nullopt, true,
       "2024-05-02T23:00:00Z", "end date cannot be before the start date",
       "2024-05-03T00:30:00+02:00", std::nullopt},
      {"done without a start starts it too", std::nullopt, std::nullopt, true,
       "2024-05-02T09:00:00+01:00", "", "2024-05-02T09:00:00+01:00", "2024-05-02T09:00:00+01:00"},
      {"clearing done keeps the start", "2024-05-01T09:00:00Z", "2024-05-02T09:00:00Z", true,
       std::nullopt, "", "2024-05-01T09:00:00Z", std::nullopt},
      {"start after the done day", std::nullopt, "2024-05-02T09:00:00Z", false,
       "2024-05-03T08:00:00+09:00", "start date cannot be after the end date", std::nullopt,
       "2024-05-02T09:00:00Z"},
      {"start on the done day, later hour", std::nullopt, "2024-05-02T09:00:00Z", false,
       "2024-05-02T23:59:00-05:00", "", "2024-05-02T23:59:00-05:00", "2024-05-02T09:00:00Z"},
      {"start a day early in its own offset", std::nullopt, "2024-05-02T00:30:00+02:00", false,
       "2024-05-01T23:00:00Z", "", "2024-05-01T23:00:00Z", "2024-05-02T00:30:00+02:00"},
      {"clearing the start clears done", "2024-05-01T09:00:00Z", "2024-05-02T09:00:00Z", false,
       std::nullopt, "", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    ServiceFixture fx;
    // The dates are set through the reference, so they are in the store before the rule runs and
    // do not count as writes.
    domain::Task& task = put_task(fx, "t");
    if (c.started)
      task.started_at = at(*c.started);
    if (c.done)
      task.done_at = at(*c.done);
    std::optional<GoTime> value;
    if (c.value)
      value = at(*c.value);
    ServiceResult<void> result =
        c.set_done ? set_done_at(fx.service, "t", value) : set_started_at(fx.service, "t", value);
    // A refusal must come before the write, so the count stays 0.
    if (!c.error.empty()) {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().display(), c.error) << c.name;
      EXPECT_EQ(writes(fx, "t"), 0) << c.name;
    } else {
      ASSERT_TRUE(result) << c.name;
    }
    const domain::Task& after = stored(fx, "t");
    // Checked for refused cases too, where the expected dates are the ones the task began with.
    EXPECT_EQ(after.started_at,
              c.started_after ? std::optional(at(*c.started_after)) : std::nullopt)
        << c.name;
    EXPECT_EQ(after.done_at, c.done_after ? std::optional(at(*c.done_after)) : std::nullopt)
        << c.name;
  }
}

TEST(TaskBuiltinStatus, SetsTheDatesOfEachStateAndDropsTheCustomStatus) {
  // The clock is set to `now`. The other two instants lie on the day before and the day after it,
  // so day comparisons and kept dates give different results.
  const GoTime now = at("2024-05-02T12:00:00Z");
  const GoTime earlier = at("2024-05-01T08:00:00Z");
  const GoTime tomorrow = at("2024-05-03T08:00:00Z");
  // Dates before and after the call. An absent date is one the task does not have.
  struct Case {
    BuiltinStatus status;
    std::optional<GoTime> started, done;
    std::optional<GoTime> started_after, done_after;
  };
  // A date that is already there is kept where the state allows it: the last case stays done at
  // `earlier` and is not moved to `now`. With the start at `tomorrow`, done becomes May 2 at 12:00
  // and the start's day, May 3, lies after it, so both end at `now`.
  const Case cases[] = {
      {BuiltinStatus::Todo, earlier, now, std::nullopt, std::nullopt},
      {BuiltinStatus::Doing, std::nullopt, earlier, now, std::nullopt},
      {BuiltinStatus::Doing, earlier, now, earlier, std::nullopt},
      {BuiltinStatus::Done, std::nullopt, std::nullopt, now, now},
      {BuiltinStatus::Done, earlier, std::nullopt, earlier, now},
      {BuiltinStatus::Done, tomorrow, std::nullopt, now, now},  // start moved onto done
      {BuiltinStatus::Done, earlier, earlier, earlier, earlier},
  };
  for (const Case& c : cases) {
    ServiceFixture fx;
    fx.clock->set(now);
    domain::Task& task = put_task(fx, "t");
    // Set in all cases, so dropping the custom status is checked for each of the three states.
    task.status_id = "custom";
    task.started_at = c.started;
    task.done_at = c.done;
    ASSERT_TRUE(set_builtin_status(fx.service, "t", c.status));
    const domain::Task& after = stored(fx, "t");
    EXPECT_FALSE(after.status_id);
    EXPECT_EQ(after.started_at, c.started_after) << static_cast<int>(c.status);
    EXPECT_EQ(after.done_at, c.done_after) << static_cast<int>(c.status);
  }
}

TEST(TaskReferences, EmptyIdsClearAndOptionalReferencesAreCheckedAgainstTheProject) {
  ServiceFixture fx;
  put_task(fx, "t", "p1");
  // The "other" records belong to "p2" and the "own" ones to the task's project "p1". The ids are
  // passed to the rules below to be accepted or refused by that field.
  fx.store->task_groups_.records["g-other"] = {"g-other", "p2", "Other"};
  fx.store->task_groups_.records["g-own"] = {"g-own", "p1", "Own"};
  fx.store->deadlines_.records["d-other"] = {"d-other", "p2", "D", {}, "", false, {}};
  fx.store->deadlines_.records["d-own"] = {"d-own", "p1", "D", {}, "", false, {}};

  EXPECT_EQ(set_group(fx.service, "t", "g-other").error().display(),
            "group belongs to a different project");
  EXPECT_EQ(set_group(fx.service, "t", "nope").error().display(), "not found");
  EXPECT_EQ(set_deadline(fx.service, "t", "d-other").error().display(),
            "deadline belongs to a different project");
  EXPECT_EQ(set_deadline(fx.service, "t", "nope").error().display(), "not found");
  // One check covers the four refusals above: a foreign or missing group or deadline leaves the
  // task unwritten.
  EXPECT_EQ(writes(fx, "t"), 0);

  ASSERT_TRUE(set_group(fx.service, "t", "g-own"));
  ASSERT_TRUE(set_deadline(fx.service, "t", "d-own"));
  // No status "s1" was put in the store; the call succeeds because the status id is stored without
  // a lookup.
  ASSERT_TRUE(set_status(fx.service, "t", "s1"));
  EXPECT_EQ(stored(fx, "t").group_id, "g-own");
  EXPECT_EQ(stored(fx, "t").deadline_id, "d-own");
  EXPECT_EQ(stored(fx, "t").status_id, "s1");

  // An empty id must leave the field absent, not present with an empty text, which is why the
  // checks below ask for no value.
  ASSERT_TRUE(set_group(fx.service, "t", ""));
  ASSERT_TRUE(set_deadline(fx.service, "t", ""));
  ASSERT_TRUE(set_status(fx.service, "t", ""));
  EXPECT_FALSE(stored(fx, "t").group_id);
  EXPECT_FALSE(stored(fx, "t").deadline_id);
  EXPECT_FALSE(stored(fx, "t").status_id);

  // The record keeps the priority as a word, so the enum value has to arrive as "urgent".
  ASSERT_TRUE(set_priority(fx.service, "t", domain::Priority::Urgent));
  EXPECT_EQ(stored(fx, "t").priority, "urgent");
}

TEST(TaskSetProject, ClearsForeignGroupAndDeadlineAndMovesTheReminders) {
  // What the task moves to, who owns its group, and what should remain. An empty `group_project`
  // means that the task names a group without a record.
  struct Case {
    const char* name;
    std::string target;
    std::string group_project;  // the task's group belongs to this project
    std::string answer;
    bool keeps_group;
    bool keeps_deadline;
  };
  // Group and deadline are judged separately: in the third case the group already belongs to "B"
  // and stays, while the deadline of "A" is cleared. In the fourth the group is cleared as well,
  // but with no record there is no name to return, so the answer is empty.
  const Case cases[] = {
      {"to another project", "B", "A", "Backend", false, false},
      {"to no project", "", "A", "Backend", false, false},
      {"to the group's own project", "B", "B", "", true, false},
      {"group that no longer exists", "B", "", "", false, false},
  };
  for (const Case& c : cases) {
    ServiceFixture fx;
    // Only the target needs a record. The project the task leaves, "A", has none and the move
    // still works.
    put_project(fx, "B");
    domain::Task& task = put_task(fx, "t", "A");
    task.group_id = "g";
    task.deadline_id = "d";
    if (!c.group_project.empty())
      fx.store->task_groups_.records["g"] = {"g", c.group_project, "Backend"};
    fx.store->deadlines_.records["d"] = {"d", "A", "D", {}, "", false, {}};
    // Tied to the task through `context_id`, which is how the move finds it; its project starts
    // out as the one the task leaves.
    domain::Reminder reminder;
    reminder.id = "r";
    reminder.project_id = "A";
    reminder.context_id = "t";
    fx.store->reminders_.records["r"] = reminder;

    ServiceResult<std::string> answer = set_project(fx.service, "t", c.target);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(*answer, c.answer) << c.name;
    const domain::Task& after = stored(fx, "t");
    EXPECT_EQ(after.project_id, c.target) << c.name;
    EXPECT_EQ(after.group_id.has_value(), c.keeps_group) << c.name;
    EXPECT_EQ(after.deadline_id.has_value(), c.keeps_deadline) << c.name;
    // Moving to no project leaves the reminder with an absent project, whereas the task itself
    // gets an empty text.
    std::optional<std::string> reminder_project;
    if (!c.target.empty())
      reminder_project = c.target;
    EXPECT_EQ(fx.store->reminders_.records["r"].project_id, reminder_project) << c.name;
  }
}

TEST(TaskSetProject, ToItsOwnProjectWritesNothingAndLeavesRemindersAlone) {
  ServiceFixture fx;
  put_project(fx, "A");
  // The group has no record, so a move that went through the usual checks would clear it. It has
  // to survive, as proof that the rule stopped early.
  put_task(fx, "t", "A").group_id = "gone";
  fx.store->reminders_.fail_move_context = true;  // would fail if reached
  ServiceResult<std::string> answer = set_project(fx.service, "t", "A");
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "");
  EXPECT_EQ(writes(fx, "t"), 0);
  EXPECT_EQ(stored(fx, "t").group_id, "gone");
}

// Shows the order of steps: the task is written first and the reminders follow. When the second
// step fails the caller gets an error, but the task is not moved back.
TEST(TaskSetProject, AReminderFailureIsReportedAfterTheTaskMoved) {
  ServiceFixture fx;
  put_project(fx, "B");
  put_task(fx, "t", "A");
  fx.store->reminders_.fail_move_context = true;
  EXPECT_FALSE(set_project(fx.service, "t", "B"));
  EXPECT_EQ(stored(fx, "t").project_id, "B");
}

TEST(TaskProject, OneThatDoesNotExistIsNotFoundAndNothingIsWritten) {
  ServiceFixture fx;
  // Only "A" exists, so "B" is the unknown project in the calls below.
  put_project(fx, "A");
  put_task(fx, "t", "");
  domain::Reminder reminder;
  reminder.id = "r";
  reminder.context_id = "t";
  fx.store->reminders_.records["r"] = reminder;

  EXPECT_EQ(create(fx.service, "B", "T", true).error().display(), "not found");
  EXPECT_EQ(task_groups::create(fx.service, "B", "G").error().display(), "not found");
  EXPECT_EQ(set_project(fx.service, "t", "B").error().display(), "not found");
  // The sum is 0 only if none of the three refused calls wrote a task or a group.
  EXPECT_EQ(fx.store->tasks_.total_writes() + fx.store->task_groups_.total_writes(), 0);
  // The reminder had no project before, so a value here would mean that the move went on to the
  // reminders in spite of the refusal.
  EXPECT_FALSE(fx.store->reminders_.records["r"].project_id);

  // No project for a task, and a project that exists, pass as before.
  EXPECT_TRUE(create(fx.service, "", "T", false));
  EXPECT_TRUE(create(fx.service, "A", "T", false));
  EXPECT_TRUE(task_groups::create(fx.service, "A", "G"));
  // Comparing the result with a text holds only if it carries a value, so this checks success and
  // the empty group name at once.
  EXPECT_EQ(set_project(fx.service, "t", "A"), "");
  EXPECT_EQ(fx.store->reminders_.records["r"].project_id, "A");
  EXPECT_EQ(task_groups::create(fx.service, "", "G").error().display(), "a group needs a project");
  // No record lock may still be held, whether the call before it was refused or went through.
  EXPECT_EQ(fx.service.record_locks().active_count(), 0u);
}

TEST(TaskDependencies, RefuseSelfAndCyclesAndKeepTheGraphAcyclic) {
  // a -> b -> c, x unreadable, y behind x.
  struct Case {
    // `id` is made to wait for `on`. `depends_after` is the whole list in order, so a new entry
    // must come last.
    const char* id;
    const char* on;
    std::string error;
    std::vector<std::string> depends_after;
  };
  // For "c" on "a" the walk goes a, b, c and meets the task itself, so it is refused; "b" on "a"
  // meets b after one step. "a" on "c" only adds a shorter path in the same direction, is
  // accepted, and the list grows from b to b, c.
  const Case cases[] = {
      {"a", "a", "a task cannot depend on itself", {"b"}},
      {"c", "a", "that would create a circular dependency", {}},
      {"b", "a", "that would create a circular dependency", {"c"}},
      {"a", "c", "", {"b", "c"}},
      {"a", "b", "", {"b"}},  // already there: nothing written
      {"a", "nope", "not found", {"b"}},
      {"nope", "a", "not found", {}},
      {"y", "z", "", {"z"}},  // z -> x (unreadable) -> y: the chain behind x is not followed
  };
  for (const Case& c : cases) {
    ServiceFixture fx;
    put_task(fx, "a").depends_on = {"b"};
    put_task(fx, "b").depends_on = {"c"};
    put_task(fx, "c");
    put_task(fx, "x").depends_on = {"y"};
    put_task(fx, "y");
    put_task(fx, "z").depends_on = {"x"};
    // The record stays in the map, so writes and direct looks still find it, but reading it
    // through the repository fails.
    fx.store->tasks_.unreadable.insert("x");
    ServiceResult<void> result = add_dependency(fx.service, c.id, c.on);
    if (c.error.empty()) {
      // GoogleTest evaluates the streamed text only when the check fails, so `error()` is not
      // called on a successful result.
      EXPECT_TRUE(result) << c.id << "->" << c.on << ": " << result.error().display();
    } else {
      ASSERT_FALSE(result) << c.id << "->" << c.on;
      EXPECT_EQ(result.error().display(), c.error);
    }
    // The case that changes "nope" has no record to compare, before or after.
    if (fx.store->tasks_.records.contains(c.id)) {
      EXPECT_EQ(stored(fx, c.id).depends_on, c.depends_after) << c.id << "->" << c.on;
    }
  }
  // The loop compares lists but not writes, so the repeated dependency gets a fixture of its own
  // where the count can be checked.
  ServiceFixture fx;
  put_task(fx, "a").depends_on = {"b"};
  put_task(fx, "b");
  ASSERT_TRUE(add_dependency(fx.service, "a", "b"));
  EXPECT_EQ(writes(fx, "a"), 0);
  // The task does not exist, yet the answer is the self-dependency error and not "not found", so
  // that check comes before the read.
  EXPECT_TRUE(add_dependency(fx.service, "nope", "nope").error().display() ==
              "a task cannot depend on itself");
}

TEST(TaskDependencies, RemovingDropsEveryCopyAndWritesOnlyWhenPresent) {
  ServiceFixture fx;
  // "b" stands on both sides of "c", so removing only the first match would leave one behind.
  put_task(fx, "a").depends_on = {"b", "c", "b"};
  ASSERT_TRUE(remove_dependency(fx.service, "a", "x"));
  EXPECT_EQ(writes(fx, "a"), 0);
  ASSERT_TRUE(remove_dependency(fx.service, "a", "b"));
  EXPECT_EQ(stored(fx, "a").depends_on, std::vector<std::string>{"c"});
}

TEST(TaskRemove, RewritesExactlyTheTasksThatListedIt) {
  ServiceFixture fx;
  put_task(fx, "gone");
  // Two mentions of the removed task in one list must go in a single write, leaving just "b".
  put_task(fx, "a").depends_on = {"gone", "b", "gone"};
  put_task(fx, "b").depends_on = {"gone"};
  // Depends on a task that is itself rewritten, but not on the removed one, so it must not be
  // written.
  put_task(fx, "c").depends_on = {"b"};
  ASSERT_TRUE(remove(fx.service, "gone"));
  EXPECT_FALSE(fx.store->tasks_.records.contains("gone"));
  EXPECT_EQ(stored(fx, "a").depends_on, std::vector<std::string>{"b"});
  EXPECT_TRUE(stored(fx, "b").depends_on.empty());
  EXPECT_EQ(writes(fx, "a"), 1);
  EXPECT_EQ(writes(fx, "b"), 1);
  EXPECT_EQ(writes(fx, "c"), 0);

  // A second removal fails at the task itself and does not go on to the other tasks, so the count
  // for "a" stays at 1.
  EXPECT_EQ(remove(fx.service, "gone").error().display(), "not found");
  EXPECT_EQ(writes(fx, "a"), 1);
}

TEST(TaskReferences, DeletingAGroupOrStatusLeavesNoTaskPointingAtIt) {
  ServiceFixture fx;
  fx.store->task_groups_.records["g"] = {"g", "p1", "G"};
  fx.store->statuses_.records["s"] = {"s", "S"};
  put_task(fx, "a").group_id = "g";
  put_task(fx, "b").group_id = "g";
  // "c" and "e" name another group and status and serve as the control: they must keep their value
  // and see no write.
  put_task(fx, "c").group_id = "other";
  put_task(fx, "d").status_id = "s";
  put_task(fx, "e").status_id = "other";

  // A missing status is reported, not passed over as already removed.
  EXPECT_EQ(statuses::remove(fx.service, "missing").error().display(), "not found");
  ASSERT_TRUE(task_groups::remove(fx.service, "g"));
  ASSERT_TRUE(statuses::remove(fx.service, "s"));
  // A task without a group or status passes as well, since an absent value is unequal to any text.
  for (const auto& [id, task] : fx.store->tasks_.records) {
    EXPECT_NE(task.group_id, "g") << id;
    EXPECT_NE(task.status_id, "s") << id;
  }
  EXPECT_EQ(stored(fx, "c").group_id, "other");
  EXPECT_EQ(stored(fx, "e").status_id, "other");
  EXPECT_EQ(writes(fx, "c") + writes(fx, "e"), 0);
  EXPECT_TRUE(fx.store->task_groups_.records.empty());
}

// Without the lock, the title thread could read the task, the priority thread write "urgent", and
// the title thread then write its copy back with the older priority. Both rules write the whole
// task, so each final value survives only if read and write happen as one step.
TEST(TaskRecordLock, ParallelTitleAndPriorityChangesKeepBothFinalValues) {
  ServiceFixture fx;
  put_task(fx, "t");
  // Widen the window between a rule's read and its write, where a lost update happens.
  fx.store->tasks_.pause_after_get = std::chrono::microseconds(200);
  // Indexed by i % 3. The last round, i = 50, gives 50 % 3 = 2 and so `Urgent`, the value expected
  // at the end.
  const domain::Priority priorities[] = {domain::Priority::Low, domain::Priority::High,
                                         domain::Priority::Urgent};
  std::vector<std::thread> threads;
  // Both threads add to it, hence atomic. The checks are made after the join, on the main thread.
  std::atomic<int> failures{0};
  threads.emplace_back([&] {
    for (int i = 1; i <= 50; ++i) {
      if (!update_title(fx.service, "t", "title " + std::to_string(i)))
        ++failures;
    }
  });
  threads.emplace_back([&] {
    for (int i = 1; i <= 50; ++i) {
      if (!set_priority(fx.service, "t", priorities[i % 3]))
        ++failures;
    }
  });
  // The stored task is read without a lock below, which is in order only once both threads have
  // ended.
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(stored(fx, "t").title, "title 50");
  EXPECT_EQ(stored(fx, "t").priority, "urgent");  // priorities[50 % 3]
  EXPECT_EQ(fx.service.record_locks().active_count(), 0u);
}

}  // namespace
}  // namespace service::tasks
