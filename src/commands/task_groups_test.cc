/*
 * Exercises the task group commands through a CommandRig whose data folder already holds three
 * projects. The tests cover the order of checks and the absence of writes on refusal, the order of
 * the lists, and the clearing of a deleted group from its tasks. Each test starts a fresh rig, so
 * its ids count from id-0001 again.
 */
#include "commands/task_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/testing/command_rig.h"

namespace commands::task_groups {
namespace {

using commands::testing::CommandRig;
using commands::testing::each_member;
using commands::testing::snapshot;
using commands::testing::text_member;

// A rig whose data folder holds the projects p1, p2 and p3 that the tasks and groups here name.
commands::testing::RigSetup with_projects() {
  return {.projects = {"p1", "p2", "p3"}};
}

TEST(TaskGroups, NamesAreTrimmedAndCheckedBeforeTheProjectAndNothingIsWrittenOnRefusal) {
  CommandRig rig(with_projects());
  EXPECT_EQ(rig.ok("create_task_group", R"({"projectId":"p1","name":"  Sprint one  "})"),
            R"({"id":"id-0001","projectId":"p1","name":"Sprint one"})");
  // Taken after one group exists, so the refusals below run against a folder with something in it
  // to damage.
  const auto before = snapshot(rig.data());
  struct Case {
    std::string command;
    std::string payload;
    std::string error;
  };
  // The first two rows fix the order of checks: with both name and project empty the name error
  // comes back, and once the name is "x" the project error does. A missing projectId key is a
  // different refusal from an empty one, with its own text. The last row wraps the id of the
  // existing group in a path and still has to find nothing.
  const Case cases[] = {
      {"create_task_group", R"({"projectId":"","name":""})", "name cannot be empty"},
      {"create_task_group", R"({"projectId":"","name":"x"})", "a group needs a project"},
      {"create_task_group", R"({"name":"x"})",
       "invalid args `projectId` for command `create_task_group`: command create_task_group "
       "missing required key projectId"},
      {"rename_task_group", R"({"id":"id-0001","name":" \t "})", "name cannot be empty"},
      {"rename_task_group", R"({"id":"nope","name":"x"})", "not found"},
      {"delete_task_group", R"({"id":"nope"})", "not found"},
      {"delete_task_group", R"({"id":"../id-0001"})", "not found"},
  };
  for (const Case& c : cases) {
    // Every row fails at the same line, so the payload is added to the message to tell which one
    // it was.
    SCOPED_TRACE(c.payload);
    EXPECT_EQ(rig.err(c.command, c.payload), c.error);
  }
  EXPECT_EQ(snapshot(rig.data()), before);
}

TEST(TaskGroups, AreListedByNameThenIdPerProjectOrAll) {
  CommandRig rig(with_projects());
  // Creation order gives the ids: "x" is id-0001, "a" in p2 is id-0002, the second "x" is id-0003
  // and "b" is id-0004. For p1 that puts "b" first and then the two "x" groups by id, which is the
  // 0004, 0001, 0003 expected below. Two groups of one project may share a name.
  for (const char* payload :
       {R"({"projectId":"p1","name":"x"})", R"({"projectId":"p2","name":"a"})",
        R"({"projectId":"p1","name":"x"})", R"({"projectId":"p1","name":"b"})"})
    rig.ok("create_task_group", payload);
  EXPECT_EQ(each_member(rig.ok("list_task_groups", R"({"projectId":"p1"})"), "id"),
            (std::vector<std::string>{"id-0004", "id-0001", "id-0003"}));
  EXPECT_EQ(each_member(rig.ok("list_all_task_groups"), "name"),
            (std::vector<std::string>{"a", "b", "x", "x"}));
  EXPECT_EQ(rig.ok("list_task_groups", R"({"projectId":""})"), "[]");
  // "P1" differs from p1 only in case and matches nothing, so project ids are compared exactly.
  EXPECT_EQ(rig.ok("list_task_groups", R"({"projectId":"P1"})"), "[]");
  EXPECT_EQ(rig.ok("rename_task_group", R"({"id":"id-0001","name":" a "})"), "null");
  EXPECT_EQ(each_member(rig.ok("list_task_groups", R"({"projectId":"p1"})"), "name"),
            (std::vector<std::string>{"a", "b", "x"}));
}

TEST(TaskGroups, DeletingOneClearsItFromEveryTaskThatCarriesIt) {
  CommandRig rig(with_projects());
  const std::string group =
      text_member(rig.ok("create_task_group", R"({"projectId":"p1","name":"G"})"), "id");
  for (int i = 0; i < 3; ++i) {
    const std::string task = text_member(
        rig.ok("create_task", R"({"projectId":"p1","title":"T","startNow":false})"), "id");
    rig.ok("set_task_group", R"({"id":")" + task + R"(","groupId":")" + group + "\"}");
  }
  // Shows that the three tasks really carry the group, so that the empty values after the deletion
  // prove it was cleared.
  EXPECT_EQ(each_member(rig.ok("list_tasks"), "groupId"),
            (std::vector<std::string>{group, group, group}));
  EXPECT_EQ(rig.ok("delete_task_group", R"({"id":")" + group + "\"}"), "null");
  EXPECT_EQ(each_member(rig.ok("list_tasks"), "groupId"), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(rig.ok("list_all_task_groups"), "[]");
}

}  // namespace
}  // namespace commands::task_groups
