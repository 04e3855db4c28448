/*
 * Exercises the status commands through a CommandRig, with JSON in and JSON or error text out. One
 * test covers trimming, ordering and refusals; the other covers what deleting a status does to
 * tasks. Each builds its own rig, so ids and stored data do not carry over between them.
 */
#include "commands/statuses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/testing/command_rig.h"

namespace commands::statuses {
namespace {

using commands::testing::CommandRig;
using commands::testing::each_member;
using commands::testing::snapshot;
using commands::testing::text_member;

TEST(Statuses, AreTrimmedListedByNameAndRefusedWhenBlank) {
  CommandRig rig;
  EXPECT_EQ(rig.ok("list_statuses"), "[]");
  // The first id the rig hands out is id-0001, and the rename calls below rely on it.
  EXPECT_EQ(rig.ok("create_status", R"({"name":" b "})"), R"({"id":"id-0001","name":"b"})");
  rig.ok("create_status", R"({"name":"a"})");
  EXPECT_EQ(each_member(rig.ok("list_statuses"), "name"), (std::vector<std::string>{"a", "b"}));

  // Compared again after four refused calls, so a refusal that changed the data folder would show.
  const auto before = snapshot(rig.data());
  EXPECT_EQ(rig.err("create_status", R"({"name":" \t  "})"), "name cannot be empty");
  EXPECT_EQ(rig.err("rename_status", R"({"id":"id-0001","name":""})"), "name cannot be empty");
  EXPECT_EQ(rig.err("rename_status", R"({"id":"nope","name":"c"})"), "not found");
  EXPECT_EQ(rig.err("delete_status", R"({"id":"nope"})"), "not found");
  EXPECT_EQ(snapshot(rig.data()), before);
  EXPECT_EQ(rig.ok("rename_status", R"({"id":"id-0001","name":"  0  "})"), "null");
  // Renaming "b" to "0" moves it ahead of "a", since digits sort before letters: the list follows
  // current names, not creation order.
  EXPECT_EQ(each_member(rig.ok("list_statuses"), "name"), (std::vector<std::string>{"0", "a"}));
}

TEST(Statuses, DeletingOneCarriedByThreeTasksLeavesThemWithoutIt) {
  CommandRig rig;
  const std::string status = text_member(rig.ok("create_status", R"({"name":"Blocked"})"), "id");
  for (int i = 0; i < 3; ++i) {
    const std::string task = text_member(
        rig.ok("create_task", R"({"projectId":"","title":"T","startNow":false})"), "id");
    rig.ok("set_task_status", R"({"id":")" + task + R"(","statusId":")" + status + "\"}");
  }
  EXPECT_EQ(rig.ok("delete_status", R"({"id":")" + status + "\"}"), "null");
  EXPECT_EQ(each_member(rig.ok("list_tasks"), "statusId"), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(rig.ok("list_statuses"), "[]");
}

}  // namespace
}  // namespace commands::statuses
