/*
 * Drives the task commands through the real dispatcher with the JSON texts a page would send, and
 * checks the answer texts and what ends up in the data folder. Each test builds its own rig with
 * three projects, so ids count up from the start and the clock stands still unless a test advances
 * it; expected ids and times rest on that. State is observed in two ways: by reading a task back
 * out of list_tasks, and by comparing folder snapshots taken before and after a call that must
 * change nothing. Answers are compared as raw JSON text, where a missing member reads as the empty
 * text.
 */
#include "commands/tasks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/testing/command_rig.h"

namespace commands::tasks {
namespace {

using commands::testing::CommandRig;
using commands::testing::each_member;
using commands::testing::member;
using commands::testing::snapshot;
using commands::testing::text_member;

// A rig whose data folder holds the projects p1, p2 and p3 that the tasks and groups here name.
commands::testing::RigSetup with_projects() {
  return {.projects = {"p1", "p2", "p3"}};
}

// The title and project are spliced into the JSON unescaped, so a caller must pass text that is
// already valid inside a JSON string. The task is made with startNow false and so has no start
// date, which the date and status tests rely on.
std::string create(CommandRig& rig, std::string_view title, std::string_view project = "p1") {
  return text_member(
      rig.ok("create_task", R"({"projectId":")" + std::string(project) + R"(","title":")" +
                                std::string(title) + R"(","startNow":false})"),
      "id");
}

// The task of `id` as list_tasks answers it.
std::string listed(CommandRig& rig, std::string_view id) {
  // Goes through the command rather than the task's file, so that the tests see what a page would
  // see. The match is copied out because the scanned spans point into this local text.
  const std::string all = rig.ok("list_tasks");
  auto root = gocompat::json::scan::scan(all);
  if (!root)
    return "";
  // A linear search by id, since the place of a task in the list changes when it is moved. An
  // unknown id gives the empty text rather than a failure here.
  for (std::size_t i = 0; i < root->elements.size(); ++i) {
    const std::string task(root->elements[i].span);
    if (text_member(task, "id") == id)
      return task;
  }
  return "";
}

// Covers decoding of the arguments, which happens before a command body runs. The errors name the
// argument, the command and the reason, and the page receives them as they stand.
TEST(TaskArguments, AreReadInOrderAndARefusedOneRunsNothing) {
  struct Case {
    std::string command;
    std::string payload;
    std::string error;
  };
  // The first two rows fix the order: with only startNow absent that key is named, while {} lacks
  // all three and the first one, projectId, is named. The two toIndex rows fail differently: 1.5
  // is the wrong type, whereas 3000000000 is an integer but exceeds the i32 maximum of 2147483647,
  // so it is the wrong value.
  const Case cases[] = {
      {"create_task", R"({"projectId":"p1","title":"Write"})",
       "invalid args `startNow` for command `create_task`: command create_task missing required "
       "key startNow"},
      {"create_task", "{}",
       "invalid args `projectId` for command `create_task`: command create_task missing required "
       "key projectId"},
      {"create_task", R"({"projectId":5,"title":"Write","startNow":false})",
       "invalid args `projectId` for command `create_task`: invalid type: integer `5`, expected a "
       "string"},
      {"create_task", R"({"projectId":"p1","title":null,"startNow":false})",
       "invalid args `title` for command `create_task`: invalid type: null, expected a string"},
      {"create_task", R"({"projectId":"p1","title":"Write","startNow":"yes"})",
       "invalid args `startNow` for command `create_task`: invalid type: string \"yes\", expected "
       "a boolean"},
      {"move_checklist_item", R"({"taskId":"t","itemId":"i","toIndex":1.5})",
       "invalid args `toIndex` for command `move_checklist_item`: invalid type: floating point "
       "`1.5`, expected i32"},
      {"move_checklist_item", R"({"taskId":"t","itemId":"i","toIndex":3000000000})",
       "invalid args `toIndex` for command `move_checklist_item`: invalid value: integer "
       "`3000000000`, expected i32"},
      {"set_task_attributes", R"({"id":"t","attributes":[1]})",
       "invalid args `attributes` for command `set_task_attributes`: invalid type: sequence, "
       "expected a map"},
  };
  CommandRig rig(with_projects());
  const auto before = snapshot(rig.data());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    EXPECT_EQ(rig.err(c.command, c.payload), c.error);
  }
  // One comparison after the loop covers all the refused calls: a project, task or temporary file
  // left behind by one of them would show as an extra path.
  EXPECT_EQ(snapshot(rig.data()), before);
  // What reaches the body: a negative index, a missing content map, an extra member.
  EXPECT_EQ(rig.err("move_checklist_item", R"({"taskId":"t","itemId":"i","toIndex":-1})"),
            "not found");
  // "not found" is the wanted answer because no task "t" exists: it shows that the missing map was
  // accepted as an argument and that the body went on to look for the task.
  EXPECT_EQ(rig.err("set_task_attributes", R"({"id":"t"})"), "not found");
  EXPECT_EQ(snapshot(rig.data()), before);
  rig.ok("create_task", R"({"foo":1,"projectId":"p1","title":"Write","startNow":false})");

  // A raw byte payload fails the first argument; a command without arguments never reads it.
  EXPECT_EQ(rig.call_payload("create_task", dto::Payload::bytes({1, 2})),
            std::unexpected(std::string(
                "invalid args `projectId` for command `create_task`: command create_task expected "
                "a value for key projectId but the IPC call used a bytes payload")));
  EXPECT_TRUE(rig.call_payload("list_tasks", dto::Payload::bytes({})));
}

// Ids become file names in the tasks folder, so an id holding a path must not lead to a file
// elsewhere.
TEST(TaskIds, ThatAreNoFileNameAreNotFoundAndTouchNothing) {
  CommandRig rig(with_projects());
  create(rig, "Real");
  // Files the path-like ids would reach from the tasks folder.
  store::testing::put_file(rig.data() + "/victim.json", "{}");
  // The data folder is data under the rig's root. From data/tasks, "../victim" would reach
  // data/victim.json and "../../victim" would reach this one, beside the data folder. Without both
  // files a "not found" could merely mean that nothing was there.
  store::testing::put_file(rig.outside("victim.json"), "{}");
  // Taken from the rig's root rather than the data folder, so that the outer victim file is
  // compared too.
  const auto before = snapshot(rig.outside(""));
  // "id-0001/" is the id of the real task plus a slash, so it must not be normalised into a match.
  // The last entry passes through two levels of escaping: C++ leaves two backslashes, and JSON
  // decoding makes them one.
  for (const char* id : {"", ".", "..", "../victim", "../../victim", "id-0001/", "a\\\\b"}) {
    SCOPED_TRACE(id);
    // The object is left open on purpose; the calls below append their own members and the closing
    // brace.
    const std::string key = R"({"id":")" + std::string(id) + R"(")";
    EXPECT_EQ(rig.err("delete_task", key + "}"), "not found");
    EXPECT_EQ(rig.err("update_task_title", key + R"(,"title":"x"})"), "not found");
    // The priority has to be a valid word here, because a bad one would be refused before the id
    // is looked at.
    EXPECT_EQ(rig.err("set_task_priority", key + R"(,"priority":"low"})"), "not found");
    EXPECT_EQ(
        rig.err("add_checklist_item", R"({"taskId":")" + std::string(id) + R"(","text":"x"})"),
        "not found");
  }
  EXPECT_EQ(snapshot(rig.outside("")), before);
}

TEST(TaskCreate, AnswersTheStoredTaskAndListsTasksInCreationOrder) {
  CommandRig rig(with_projects());
  EXPECT_EQ(rig.ok("list_tasks"), "[]");
  // The padded title comes back trimmed. Members without a value, such as startedAt and groupId,
  // are left out of the record instead of being written as null.
  EXPECT_EQ(rig.ok("create_task", R"({"projectId":"p1","title":"  Write  ","startNow":false})"),
            R"({"id":"id-0001","projectId":"p1","priority":"none","title":"Write",)"
            R"("position":1024.0,"createdAt":"2025-01-02T03:04:05Z",)"
            R"("updatedAt":"2025-01-02T03:04:05Z"})");
  // One second later, the start date of the second task can be told from the creation time of the
  // first: 03:04:06 against 03:04:05.
  rig.clock().advance();
  const std::string started =
      rig.ok("create_task", R"({"projectId":"","title":"Read","startNow":true})");
  EXPECT_EQ(member(started, "startedAt"), R"("2025-01-02T03:04:06Z")");
  EXPECT_EQ(member(started, "position"), "2048.0");

  const std::string all = rig.ok("list_tasks");
  EXPECT_EQ(each_member(all, "title"), (std::vector<std::string>{"Write", "Read"}));
  EXPECT_EQ(each_member(all, "position"), (std::vector<std::string>{"1024.0", "2048.0"}));

  const auto before = snapshot(rig.data());
  // The \t stays two characters in the raw literal and becomes a tab when the JSON is decoded, so
  // the title is blank without being empty.
  EXPECT_EQ(rig.err("create_task", R"({"projectId":"p1","title":" \t ","startNow":true})"),
            "title cannot be empty");
  EXPECT_EQ(snapshot(rig.data()), before);
}

TEST(TaskDates, EmptyTextIsNoDateAndAnythingElseMustReadAsAnInstant) {
  CommandRig rig(with_projects());
  const std::string id = create(rig, "Dated");
  // Returns the whole answer instead of using ok or err, because the same helper serves dates that
  // are accepted and dates that are refused.
  const auto set = [&](std::string_view command, std::string_view date) {
    return rig.call(command, R"({"id":")" + id + R"(","dateIso":")" + std::string(date) + "\"}");
  };

  // A done date on a task without a start starts it at the same instant, offset kept.
  ASSERT_TRUE(set("set_task_done_at", "2024-03-05T10:00:00+01:00"));
  std::string task = listed(rig, id);
  EXPECT_EQ(member(task, "startedAt"), R"("2024-03-05T10:00:00+01:00")");
  EXPECT_EQ(member(task, "doneAt"), R"("2024-03-05T10:00:00+01:00")");
  // Clearing the done date keeps the start; clearing the start clears both.
  ASSERT_TRUE(set("set_task_done_at", ""));
  task = listed(rig, id);
  EXPECT_EQ(member(task, "startedAt"), R"("2024-03-05T10:00:00+01:00")");
  EXPECT_EQ(member(task, "doneAt"), "");
  ASSERT_TRUE(set("set_task_done_at", "2024-03-06T10:00:00Z"));
  ASSERT_TRUE(set("set_task_started_at", ""));
  task = listed(rig, id);
  EXPECT_EQ(member(task, "startedAt"), "");
  EXPECT_EQ(member(task, "doneAt"), "");

  // Days compare in each instant's own offset: 4 March against 5 March.
  ASSERT_TRUE(set("set_task_started_at", "2024-03-05T00:10:00+01:00"));
  // As instants the done date is later: the start is 23:10 UTC on 4 March and the done date 23:30
  // UTC, twenty minutes after it. It is still refused, because the start is written as 5 March in
  // its own offset. Converting both to UTC before comparing would break this.
  EXPECT_EQ(set("set_task_done_at", "2024-03-04T23:30:00Z"),
            std::unexpected(std::string("end date cannot be before the start date")));

  struct Refused {
    std::string date;
    std::string error;
  };
  // The rows fail at different points of the parse: at the first field, where the text ends before
  // the "T", on a month of 13, and on a character left over after a complete instant.
  const Refused refused[] = {
      {" ", R"(parsing time " " as "2006-01-02T15:04:05Z07:00": cannot parse " " as "2006")"},
      {"2024-03-05",
       R"(parsing time "2024-03-05" as "2006-01-02T15:04:05Z07:00": cannot parse "" as "T")"},
      {"2024-13-05T00:00:00Z", R"(parsing time "2024-13-05T00:00:00Z": month out of range)"},
      {"2024-03-05T00:00:00Z!", R"(parsing time "2024-03-05T00:00:00Z!": extra text: "!")"},
  };
  const auto before = snapshot(rig.data());
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.date);
    EXPECT_EQ(set("set_task_done_at", r.date), std::unexpected(r.error));
    EXPECT_EQ(set("set_task_started_at", r.date), std::unexpected(r.error));
    // The date is read before the task: an unknown task answers the date's text.
    EXPECT_EQ(rig.err("set_task_done_at", R"({"id":"nope","dateIso":")" + r.date + "\"}"), r.error);
  }
  EXPECT_EQ(snapshot(rig.data()), before);
}

TEST(TaskWords, PriorityAndStatusWordsAreCheckedExactlyBeforeTheTaskIsRead) {
  CommandRig rig(with_projects());
  const std::string id = create(rig, "Worded");
  struct Case {
    std::string command;
    std::string key;
    std::string word;
    std::string error;  // "" for success
  };
  // Case and blanks count, so "Urgent" and " high" are refused. The word with \t is sent as a JSON
  // escape and decoded to a real tab, which the error must quote back as \t.
  const Case cases[] = {
      {"set_task_priority", "priority", "Urgent", R"(unknown priority "Urgent")"},
      {"set_task_priority", "priority", " high", R"(unknown priority " high")"},
      {"set_task_priority", "priority", "", R"(unknown priority "")"},
      {"set_task_priority", "priority", "urgent", ""},
      {"set_task_builtin_status", "status", "Done", R"(unknown task status "Done")"},
      {"set_task_builtin_status", "status", "do\\tne", R"(unknown task status "do\tne")"},
      {"set_task_builtin_status", "status", "doing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Taken anew for each row, since the rows that succeed change the task in between.
    const auto before = snapshot(rig.data());
    const Answer known =
        rig.call(c.command, R"({"id":")" + id + R"(",")" + c.key + R"(":")" + c.word + "\"}");
    // The same word sent for a task that does not exist shows the order of the checks: a bad word
    // gives the word's error, while a good one gets as far as "not found".
    const Answer unknown =
        rig.call(c.command, R"({"id":"nope",")" + c.key + R"(":")" + c.word + "\"}");
    if (c.error.empty()) {
      EXPECT_EQ(known, Answer("null"));
      EXPECT_EQ(unknown, std::unexpected(std::string("not found")));
    } else {
      EXPECT_EQ(known, std::unexpected(c.error));
      EXPECT_EQ(unknown, std::unexpected(c.error));
      EXPECT_EQ(snapshot(rig.data()), before);
    }
  }
  const std::string task = listed(rig, id);
  EXPECT_EQ(text_member(task, "priority"), "urgent");
  // The task was created without a start, so a start date here comes from the change to "doing".
  EXPECT_NE(member(task, "startedAt"), "");
}

TEST(TaskStatus, DoingDropsTheCustomStatusAndTheDoneDate) {
  CommandRig rig(with_projects());
  const std::string id = create(rig, "Busy");
  ASSERT_EQ(rig.ok("set_task_status", R"({"id":")" + id + R"(","statusId":"s-1"})"), "null");
  // The task has no start yet, so this sets its start to the same instant as well. That is the
  // date the last check expects to survive: "doing" keeps an existing start instead of replacing
  // it with the clock's time in 2025.
  ASSERT_EQ(
      rig.ok("set_task_done_at", R"({"id":")" + id + R"(","dateIso":"2024-01-01T00:00:00Z"})"),
      "null");
  ASSERT_EQ(rig.ok("set_task_builtin_status", R"({"id":")" + id + R"(","status":"doing"})"),
            "null");
  const std::string task = listed(rig, id);
  EXPECT_EQ(member(task, "statusId"), "");
  EXPECT_EQ(member(task, "doneAt"), "");
  EXPECT_EQ(member(task, "startedAt"), R"("2024-01-01T00:00:00Z")");
}

TEST(TaskProject, AnswersTheNameOfAGroupTheMoveTookOff) {
  CommandRig rig(with_projects());
  const std::string id = create(rig, "Moving", "p1");
  const std::string group =
      text_member(rig.ok("create_task_group", R"({"projectId":"p1","name":"Backlog"})"), "id");
  ASSERT_EQ(rig.ok("set_task_group", R"({"id":")" + id + R"(","groupId":")" + group + "\"}"),
            "null");

  // The group belongs to p1, so a move to p2 takes it off and answers its name. The next move, to
  // p3, has no group to take off and answers the empty text.
  EXPECT_EQ(rig.ok("set_task_project", R"({"id":")" + id + R"(","projectId":"p2"})"),
            R"("Backlog")");
  EXPECT_EQ(member(listed(rig, id), "groupId"), "");
  EXPECT_EQ(rig.ok("set_task_project", R"({"id":")" + id + R"(","projectId":"p3"})"), R"("")");
  const auto before = snapshot(rig.data());
  // Moving to the project the task is already in succeeds and leaves the stored files the same
  // byte for byte.
  EXPECT_EQ(rig.ok("set_task_project", R"({"id":")" + id + R"(","projectId":"p3"})"), R"("")");
  EXPECT_EQ(snapshot(rig.data()), before);
}

TEST(TaskAttributes, AbsentAndNullClearAndAMapReplaces) {
  CommandRig rig(with_projects());
  const std::string id = create(rig, "Sized");
  ASSERT_EQ(rig.ok("set_task_attributes", R"({"id":")" + id + R"(","attributes":{"size":3}})"),
            "null");
  // A whole number comes back with a fraction part, 3 as 3.0.
  EXPECT_EQ(member(listed(rig, id), "attributes"), R"({"size":3.0})");
  ASSERT_EQ(rig.ok("set_task_attributes", R"({"id":")" + id + R"(","attributes":null})"), "null");
  EXPECT_EQ(member(listed(rig, id), "attributes"), "");
  // Gives the task attributes again, so that the call without the key has something to clear.
  ASSERT_EQ(rig.ok("set_task_attributes", R"({"id":")" + id + R"(","attributes":{"a":"b"}})"),
            "null");
  ASSERT_EQ(rig.ok("set_task_attributes", R"({"id":")" + id + "\"}"), "null");
  EXPECT_EQ(member(listed(rig, id), "attributes"), "");
}

TEST(TaskChecklist, ItemsAreAnsweredAndMovedToClampedPlaces) {
  CommandRig rig(with_projects());
  const std::string id = create(rig, "Listed");
  const auto add = [&](std::string_view text) {
    return rig.ok("add_checklist_item",
                  R"({"taskId":")" + id + R"(","text":")" + std::string(text) + "\"}");
  };
  // Items draw their ids from the same counter as tasks: the task took id-0001, so a, b and c
  // become id-0002 to id-0004. The text is trimmed like a title.
  EXPECT_EQ(add(" a "), R"({"id":"id-0002","text":"a","done":false})");
  add("b");
  add("c");
  const auto move = [&](std::string_view item, int to) {
    return rig.call("move_checklist_item", R"({"taskId":")" + id + R"(","itemId":")" +
                                               std::string(item) + R"(","toIndex":)" +
                                               std::to_string(to) + "}");
  };
  const auto texts = [&] {
    const std::string checklist = member(listed(rig, id), "checklist");
    return each_member(checklist, "text");
  };
  // Index -5 is clamped to 0 and puts c first; 99 below is clamped to the end and puts it back
  // last.
  ASSERT_TRUE(move("id-0004", -5));
  EXPECT_EQ(texts(), (std::vector<std::string>{"c", "a", "b"}));
  ASSERT_TRUE(move("id-0004", 99));
  EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(move("nope", 0), std::unexpected(std::string("not found")));
  EXPECT_EQ(rig.err("add_checklist_item", R"({"taskId":")" + id + R"(","text":"  "})"),
            "a checklist item needs some text");
  ASSERT_EQ(rig.ok("set_checklist_item_done",
                   R"({"taskId":")" + id + R"(","itemId":"id-0003","done":true})"),
            "null");
  EXPECT_EQ(member(listed(rig, id), "checklist"),
            R"([{"id":"id-0002","text":"a","done":false},{"id":"id-0003","text":"b","done":true},)"
            R"({"id":"id-0004","text":"c","done":false}])");
}

TEST(TaskDependencies, SelfIsRefusedFirstAndDeletingATaskFreesItsDependents) {
  CommandRig rig(with_projects());
  // No task "ghost" exists, so this answer rather than "not found" shows that the two ids are
  // compared before either task is read.
  EXPECT_EQ(rig.err("add_task_dependency", R"({"id":"ghost","blockerId":"ghost"})"),
            "a task cannot depend on itself");
  const std::string a = create(rig, "A");
  const std::string b = create(rig, "B");
  ASSERT_EQ(rig.ok("add_task_dependency", R"({"id":")" + a + R"(","blockerId":")" + b + "\"}"),
            "null");
  // A already waits for B, so letting B wait for A would close the loop.
  EXPECT_EQ(rig.err("add_task_dependency", R"({"id":")" + b + R"(","blockerId":")" + a + "\"}"),
            "that would create a circular dependency");
  EXPECT_EQ(member(listed(rig, a), "dependsOn"), "[\"" + b + "\"]");
  ASSERT_EQ(rig.ok("delete_task", R"({"id":")" + b + "\"}"), "null");
  // The dependency went away with the deleted task, and a list left empty is omitted from the
  // record.
  EXPECT_EQ(member(listed(rig, a), "dependsOn"), "");
  EXPECT_EQ(rig.err("delete_task", R"({"id":")" + b + "\"}"), "not found");
}

// The titles in list order, which is how the move tests read the manual order.
std::vector<std::string> titles(CommandRig& rig) {
  return each_member(rig.ok("list_tasks"), "title");
}

// ids[1] and ids[2] take turns moving right after ids[0], halving the gap each time, until a
// move renumbers (ids[0], never moved, then has a new position) or `limit` moves were made.
// Answers the number of moves that found room without renumbering.
int squeeze(CommandRig& rig, const std::vector<std::string>& ids, int limit) {
  // Kept as raw JSON text, since it is only tested for being unchanged. REQUIRES: `ids` holds at
  // least three tasks, the first being the one the others are moved behind.
  const std::string first_position = member(listed(rig, ids[0]), "position");
  int moves = 0;
  for (; moves < limit; ++moves) {
    // Even moves take ids[1] and put it before ids[2]; odd moves take ids[2] and put it before
    // ids[1]. The task named as `before` is thus the one moved last, which sits right after
    // ids[0].
    const std::string& moved = ids[1 + moves % 2];
    const std::string& before = ids[1 + (moves + 1) % 2];
    const Answer answer = rig.call("move_task", R"({"id":")" + moved + R"(","afterId":")" + ids[0] +
                                                    R"(","beforeId":")" + before + "\"}");
    // Must be an EXPECT: the ASSERT macros return without a value and do not compile in a function
    // that returns int.
    EXPECT_TRUE(answer) << answer.error();
    // The renumbering move has been made by now but is not counted, so the result is also the
    // index of that move, and its parity tells which task it moved.
    if (member(listed(rig, ids[0]), "position") != first_position)
      return moves;
  }
  return moves;
}

TEST(TaskMoves, NeighboursDecideAndARenumberingKeepsTheManualOrder) {
  CommandRig rig(with_projects());
  std::vector<std::string> ids;
  for (const char* title : {"A", "B", "C", "D", "E"})
    ids.push_back(create(rig, title));

  // The calls up to the next snapshot must leave the order alone: no neighbour given, the task
  // named as its own neighbour, and an unknown neighbour, the last being an error.
  const auto before = snapshot(rig.data());
  EXPECT_EQ(rig.ok("move_task", R"({"id":")" + ids[0] + R"(","afterId":"","beforeId":""})"),
            "null");
  EXPECT_EQ(rig.ok("move_task",
                   R"({"id":")" + ids[0] + R"(","afterId":")" + ids[0] + R"(","beforeId":""})"),
            "null");
  EXPECT_EQ(rig.err("move_task", R"({"id":")" + ids[0] + R"(","afterId":"nope","beforeId":""})"),
            "not found");
  EXPECT_EQ(snapshot(rig.data()), before);

  // With no task to stand before, following the last task E puts A at the end.
  ASSERT_EQ(rig.ok("move_task",
                   R"({"id":")" + ids[0] + R"(","afterId":")" + ids[4] + R"(","beforeId":""})"),
            "null");
  EXPECT_EQ(titles(rig), (std::vector<std::string>{"B", "C", "D", "E", "A"}));

  // C and D take turns right after B until the move that renumbers, which still lands where
  // it was asked to.
  const int moves = squeeze(rig, {ids[1], ids[2], ids[3]}, 80);
  // Reaching the limit would mean that no renumbering was seen, and the order checked below would
  // prove nothing about one.
  ASSERT_LT(moves, 80);
  // `moves` is the index of the renumbering move. If it is even, C was the task moved and stands
  // right after B; if odd, D was.
  const std::vector<std::string> last_two =
      moves % 2 == 0 ? std::vector<std::string>{"C", "D"} : std::vector<std::string>{"D", "C"};
  EXPECT_EQ(titles(rig), (std::vector<std::string>{"B", last_two[0], last_two[1], "E", "A"}));
}

TEST(TaskMoves, ARenumberingThatFailsPartWayLeavesTheManualOrderIntact) {
  // Find how many squeezing moves come before the renumbering one.
  int room = 0;
  {
    // A throwaway rig in its own scope. The second rig repeats the same creations and moves from
    // the same starting state, so the count found here holds for it too.
    CommandRig probe(with_projects());
    std::vector<std::string> ids;
    for (const char* title : {"A", "B", "C", "D", "E"})
      ids.push_back(create(probe, title));
    room = squeeze(probe, ids, 80);
    ASSERT_LT(room, 80);
  }
  CommandRig rig(with_projects());
  std::vector<std::string> ids;
  for (const char* title : {"A", "B", "C", "D", "E"})
    ids.push_back(create(rig, title));
  // Replays exactly the moves that found room, which leaves the next move as the one that must
  // renumber. A smaller result would mean that it had already happened.
  ASSERT_EQ(squeeze(rig, ids, room), room);
  const std::vector<std::string> manual = titles(rig);

  // The renumbering writes every task; the third temporary cannot be made.
  const std::string all = rig.ok("list_tasks");
  const std::vector<std::string> listed_ids = each_member(all, "id");
  const std::string blocked = listed_ids[2];
  // A folder that occupies the temporary file's name makes creating that file fail. Being third in
  // list order, it leaves two tasks ahead of it whose new positions must not become visible
  // either.
  std::filesystem::create_directories(rig.data() + "/tasks/" + blocked + ".json.tmp");

  // Continues the alternation of squeeze at index `room`, so this is the very move that renumbered
  // in the probe.
  const std::string& moved = ids[1 + room % 2];
  const std::string& before = ids[1 + (room + 1) % 2];
  const Answer failed = rig.call("move_task", R"({"id":")" + moved + R"(","afterId":")" + ids[0] +
                                                  R"(","beforeId":")" + before + "\"}");
  ASSERT_FALSE(failed);
  // The path in the error shows that the move failed on the blocked file and not for some other
  // reason, such as a wrong neighbour.
  EXPECT_NE(failed.error().find(blocked + ".json.tmp"), std::string::npos) << failed.error();
  // The renumbering is written as one batch: nothing was replaced, so every task is as it was.
  EXPECT_EQ(rig.ok("list_tasks"), all);
  EXPECT_EQ(titles(rig), manual);
}

// Guards the read-change-write of a task. If two calls read the same record and both wrote it
// back, the later write would restore the other's old value, and the task could end as "Original"
// or with priority "none".
TEST(TaskConcurrency, ParallelTitleAndPriorityChangesOfOneTaskKeepBothFinalValues) {
  CommandRig rig(with_projects());
  for (int round = 0; round < 4; ++round) {
    const std::string id = create(rig, "Original");
    std::vector<std::pair<std::string, std::string>> calls;
    for (int i = 0; i < 50; ++i) {
      // Title changes all carry one value and priority changes another, so the expected end does
      // not depend on the order in which the 50 calls run. Several rounds, each on a new task,
      // give a lost change more chances to show.
      if (i % 2 == 0)
        calls.emplace_back("update_task_title", R"({"id":")" + id + R"(","title":"Renamed"})");
      else
        calls.emplace_back("set_task_priority", R"({"id":")" + id + R"(","priority":"urgent"})");
    }
    for (const Answer& answer : rig.parallel(calls))
      EXPECT_EQ(answer, Answer("null"));
    const std::string task = listed(rig, id);
    EXPECT_EQ(text_member(task, "title"), "Renamed");
    EXPECT_EQ(text_member(task, "priority"), "urgent");
  }
}

}  // namespace
}  // namespace commands::tasks
