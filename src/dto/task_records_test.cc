/*
 * Checks the exact JSON text of the task and planning records, their conversion from stored
 * records, and what happens when a time cannot be written. Most tests build a stored record,
 * convert it with its from_ function and compare the text from written() with a golden string.
 * Task cases go through both TaskDto and SharedTask and must give the same bytes. The failure test
 * uses lists with text already in the buffer, to show that a bad record leaves no trace. The time
 * constants and kTimes are shared, so changing one shifts many expected texts.
 */
#include "dto/task_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace dto::tasks {
namespace {

namespace json = gocompat::json;

// This is 2023-11-14T22:13:20Z; with no offset given, it is written with a Z.
constexpr json::GoTime kT0{.seconds = 1700000000};
// The same instant as kT0, two hours east: 22:13:20 becomes 00:13:20 on the next day, written with
// +02:00.
constexpr json::GoTime kT1{.seconds = 1700000000, .offset = 7200};
// The first second of the year 10000 in UTC, one past the last that can be written, so it triggers
// the failure with the smallest possible overshoot.
constexpr json::GoTime kYear10000{.seconds = 253402300800};
// The closing keys of a record created at kT0 and updated at kT1. It has no leading comma and no
// closing brace, so the golden strings around it supply both.
constexpr const char* kTimes =
    R"("createdAt":"2023-11-14T22:13:20Z","updatedAt":"2023-11-15T00:13:20+02:00")";

// Sets the fewest fields and leaves the rest at their defaults, so each test shows only what it
// changes. The project id stays empty, yet its key still appears in the expected text.
domain::Task bare_task() {
  return domain::Task{.id = "t1",
                      .priority = "normal",
                      .title = "Write",
                      .position = 1024,
                      .created_at = kT0,
                      .updated_at = kT1};
}

// Works for any record with a serialize method. The error is read only when there is one, since
// the message expression tests the result first. A failure is reported without stopping the test,
// and the text so far is returned.
template <class Record>
std::string written(const Record& record) {
  std::string out;
  auto result = record.serialize(out);
  EXPECT_TRUE(result.has_value()) << (result ? "" : json::to_string(result.error()));
  return out;
}

// Covers a task with every optional key, one with almost none, and the awkward values: special
// characters, a large position, NaN and nested notes.
TEST(TaskRecord, KeysLeftOutAndKept) {
  domain::Task full = bare_task();
  full.project_id = "p1";
  full.deadline_id = "";  // present but empty is a value
  full.node_id = "n1";
  full.context_id = "w1";
  full.context_type = "wiki";
  full.group_id = "g1";
  full.status_id = "s1";
  full.depends_on = {"t0"};
  full.position = 0.5;
  full.checklist = {{.id = "c1", .text = "one", .done = true}, {.id = "c2", .text = "two"}};
  full.started_at = kT1;
  full.done_at = kT0;
  // Put in as b, then a, but expected as a, then b: the text must not depend on the order of
  // insertion.
  full.attributes.emplace("b", json::GoAny(3.0));
  full.attributes.emplace("a", json::GoAny(json::GoAnyArray{json::GoAny("z"), json::GoAny("y")}));
  // A null entry makes the list non-empty, so the key appears and the entry is written as null.
  full.nodes.push_back(std::nullopt);

  domain::Task odd = bare_task();
  odd.title = "<a> & \xc3\xa9\t\x01";
  // Large enough that the expected text switches to exponent form, 1e16, in contrast to the 1024.0
  // of the plain task.
  odd.position = 1e16;

  domain::Task unordered = bare_task();
  unordered.position = std::nan("");

  // A note: a heading, and a paragraph holding a text node and a null entry.
  domain::Task noted = bare_task();
  json::GoAnyMap heading;
  heading.emplace("level", json::GoAny(2.0));
  heading.emplace("text", json::GoAny("A \"quoted\" heading"));
  noted.nodes.push_back(domain::Node{.id = "h",
                                     .type = "urn:qd:node:heading",
                                     .context_id = "t1",
                                     .context_type = "task",
                                     .content = std::move(heading),
                                     .created_at = kT0,
                                     .updated_at = kT0});
  // Leaves content unset, which is expected as "content":null. Its child below has an empty map
  // instead and is expected as "content":{}, so the two must stay distinct.
  domain::Node paragraph{.id = "p",
                         .type = "urn:qd:node:paragraph",
                         .context_id = "t1",
                         .context_type = "task",
                         .position = 1,
                         .actor_id = "a1",
                         .created_at = kT0,
                         .updated_at = kT1};
  paragraph.children.push_back(domain::Node{.id = "b",
                                            .type = "urn:qd:node:text",
                                            .parent_id = "p",
                                            .context_id = "t1",
                                            .context_type = "task",
                                            .content = json::GoAnyMap{},
                                            .created_at = kT0,
                                            .updated_at = kT0});
  // A null child keeps its place in the children array rather than being skipped.
  paragraph.children.push_back(std::nullopt);
  noted.nodes.push_back(std::move(paragraph));

  const struct {
    domain::Task stored;
    std::string json;
  } cases[] = {
      {bare_task(),
       std::string(
           R"({"id":"t1","projectId":"","priority":"normal","title":"Write","position":1024.0,)") +
           kTimes + "}"},
      {full,
       std::string(
           R"({"id":"t1","projectId":"p1","deadlineId":"","nodeId":"n1","contextId":"w1","contextType":"wiki","groupId":"g1","statusId":"s1","priority":"normal","dependsOn":["t0"],"title":"Write","position":0.5,"checklist":[{"id":"c1","text":"one","done":true},{"id":"c2","text":"two","done":false}],"startedAt":"2023-11-15T00:13:20+02:00","doneAt":"2023-11-14T22:13:20Z","attributes":{"a":["z","y"],"b":3.0},"nodes":[null],)") +
           kTimes + "}"},
      {odd,
       std::string("{\"id\":\"t1\",\"projectId\":\"\",\"priority\":\"normal\",\"title\":\"<a> & "
                   "\xc3\xa9\\t\\u0001\",\"position\":1e16,") +
           kTimes + "}"},
      {unordered,
       std::string(
           R"({"id":"t1","projectId":"","priority":"normal","title":"Write","position":null,)") +
           kTimes + "}"},
      {noted,
       std::string(
           R"({"id":"t1","projectId":"","priority":"normal","title":"Write","position":1024.0,"nodes":[)"
           R"({"id":"h","type":"urn:qd:node:heading","contextId":"t1","contextType":"task","content":{"level":2.0,"text":"A \"quoted\" heading"},"position":0,"createdAt":"2023-11-14T22:13:20Z","updatedAt":"2023-11-14T22:13:20Z"},)"
           R"({"id":"p","type":"urn:qd:node:paragraph","contextId":"t1","contextType":"task","content":null,"position":1,"actorId":"a1",)" +
           std::string(kTimes) +
           R"(,"children":[{"id":"b","type":"urn:qd:node:text","parentId":"p","contextId":"t1","contextType":"task","content":{},"position":0,"createdAt":"2023-11-14T22:13:20Z","updatedAt":"2023-11-14T22:13:20Z"},null]}],)") +
           kTimes + "}"},
  };
  // The wire record and the stored task answered as it is write the same bytes.
  for (const auto& c : cases) {
    // from_task takes its argument by value and c is const, so the stored task is copied here and
    // is still whole for the SharedTask check that follows.
    EXPECT_EQ(written(TaskDto::from_task(c.stored)), c.json);
    EXPECT_EQ(written(SharedTask{std::make_shared<const domain::Task>(c.stored)}), c.json);
  }
}

// Looks at the converted fields directly, which the golden texts cannot do: here a lost value
// shows up apart from any fault in writing.
TEST(TaskRecord, ConversionKeepsEveryValue) {
  domain::Task stored = bare_task();
  stored.deadline_id = "";
  stored.started_at = kT1;
  // Three items with only the middle one done, so a changed order or a flag attached to the wrong
  // item is noticed.
  stored.checklist = {{.id = "c1", .text = "a"},
                      {.id = "c2", .text = "b", .done = true},
                      {.id = "c3", .text = "c"}};
  const TaskDto dto = TaskDto::from_task(stored);
  // The optional must hold an empty string and not become empty itself; otherwise deadlineId would
  // vanish from the text.
  EXPECT_EQ(dto.deadline_id, std::optional<std::string>(""));
  EXPECT_FALSE(dto.node_id.has_value());
  EXPECT_EQ(dto.started_at, kT1);  // the offset is kept, not turned into UTC
  ASSERT_EQ(dto.checklist.size(), 3u);
  EXPECT_EQ(dto.checklist[1], (ChecklistItemDto{.id = "c2", .text = "b", .done = true}));
  EXPECT_EQ(dto.checklist[2].id, "c3");
}

// Each case spoils one time at a different depth: an optional field, the last field of the task,
// and a field of a nested node. All must fail with the same error.
TEST(TaskRecord, UnwritableTimeFailsTheWholeRecordAndList) {
  const struct {
    const char* name;
    void (*spoil)(domain::Task&);
  } cases[] = {
      {"doneAt", [](domain::Task& t) { t.done_at = kYear10000; }},
      {"updatedAt", [](domain::Task& t) { t.updated_at = kYear10000; }},
      {"node",
       [](domain::Task& t) {
         t.nodes.push_back(domain::Node{.id = "n", .created_at = kYear10000});
       }},
  };
  for (const auto& c : cases) {
    domain::Task bad = bare_task();
    c.spoil(bad);
    std::vector<TaskDto> list;
    // A good task goes first, so the failure strikes after a complete record has been appended.
    // Restoring only the bad record would leave that one behind, and the check on "prefix" would
    // catch it.
    list.push_back(TaskDto::from_task(bare_task()));
    list.push_back(TaskDto::from_task(bad));
    std::string out = "prefix";
    auto result = wire::write_list(out, std::span<const TaskDto>(list));
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(json::to_string(result.error()), "time: year outside of range [0,9999]");
    EXPECT_EQ(out, "prefix") << c.name;
    // The bad task must also fail when written alone, not only as part of a list.
    EXPECT_FALSE(wire::to_json(list[1]).has_value());
    // Repeats the check with stored tasks that are not converted, because their nodes are written
    // through the other overload.
    const std::vector<SharedTask> shared = {{std::make_shared<const domain::Task>(bare_task())},
                                            {std::make_shared<const domain::Task>(bad)}};
    std::string shared_out = "prefix";
    auto shared_result = wire::write_list(shared_out, std::span<const SharedTask>(shared));
    ASSERT_FALSE(shared_result) << c.name;
    EXPECT_EQ(json::to_string(shared_result.error()), "time: year outside of range [0,9999]");
    EXPECT_EQ(shared_out, "prefix") << c.name;
  }
}

// The first reminder has no optional links and the second has all of them, with an empty message
// and dismissed set, so both sides of each choice are pinned down.
TEST(PlanningRecords, GoldenTexts) {
  EXPECT_EQ(
      written(ReminderDto::from_reminder(
          {.id = "r1", .message = "Call", .trigger_at = kT1, .created_at = kT0})),
      R"({"id":"r1","message":"Call","triggerAt":"2023-11-15T00:13:20+02:00","dismissed":false,"createdAt":"2023-11-14T22:13:20Z"})");
  EXPECT_EQ(
      written(ReminderDto::from_reminder({.id = "r1",
                                          .project_id = "p",
                                          .node_id = "n",
                                          .context_id = "c",
                                          .context_type = "task",
                                          .message = "",
                                          .trigger_at = kT0,
                                          .dismissed = true,
                                          .created_at = kT0})),
      R"({"id":"r1","projectId":"p","nodeId":"n","contextId":"c","contextType":"task","message":"","triggerAt":"2023-11-14T22:13:20Z","dismissed":true,"createdAt":"2023-11-14T22:13:20Z"})");
  // description and done are left unset on purpose: a deadline still writes them, as "" and false.
  EXPECT_EQ(
      written(DeadlineDto::from_deadline(
          {.id = "d1", .project_id = "p", .name = "Ship", .date = kT1, .created_at = kT0})),
      R"({"id":"d1","projectId":"p","name":"Ship","date":"2023-11-15T00:13:20+02:00","description":"","done":false,"createdAt":"2023-11-14T22:13:20Z"})");
  EXPECT_EQ(written(StatusDto::from_status({.id = "s1", .name = "Review \"2\""})),
            R"({"id":"s1","name":"Review \"2\""})");
  EXPECT_EQ(written(TaskGroupDto::from_task_group({.id = "g1", .project_id = "p", .name = "G"})),
            R"({"id":"g1","projectId":"p","name":"G"})");
  EXPECT_EQ(
      written(ReferenceDto{.resource_type = "topic", .resource_id = "x", .resource_title = "T"}),
      R"({"resourceType":"topic","resourceId":"x","resourceTitle":"T"})");
}

// The same standup is converted twice. The first call works on a copy, so the record can be
// extended with a null node and used again.
TEST(PlanningRecords, StandupNodesOnlyWhenPresent) {
  domain::Standup standup{
      .id = "u1", .project_id = "p", .day = "2024-02-29", .created_at = kT0, .updated_at = kT1};
  EXPECT_EQ(written(StandupDto::from_standup(standup)),
            std::string(R"({"id":"u1","projectId":"p","day":"2024-02-29",)") + kTimes + "}");
  standup.nodes.push_back(std::nullopt);
  EXPECT_EQ(written(StandupDto::from_standup(standup)),
            std::string(R"({"id":"u1","projectId":"p","day":"2024-02-29","nodes":[null],)") +
                kTimes + "}");
}

// A default span has no elements and must give a bare pair of brackets, not null or an empty text.
// Two elements then show the comma between them. The results are dereferenced unchecked, as
// StatusDto cannot fail.
TEST(PlanningRecords, EmptyListIsBrackets) {
  EXPECT_EQ(*wire::list_to_json(std::span<const StatusDto>()), "[]");
  const StatusDto two[] = {{.id = "a", .name = "A"}, {.id = "b", .name = "B"}};
  EXPECT_EQ(*wire::list_to_json(std::span<const StatusDto>(two)),
            R"([{"id":"a","name":"A"},{"id":"b","name":"B"}])");
}

}  // namespace
}  // namespace dto::tasks
