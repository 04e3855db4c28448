/*
 * Drives the reminder commands by name with JSON payloads and checks the answers, the error texts
 * and the stored files. The tests cover how arguments are stored, that times are read before ids,
 * and how repeated dismissing, restoring and deleting behave. Each uses a fresh rig, so ids start
 * at id-0001.
 */
#include "commands/reminders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/testing/command_rig.h"

namespace commands::reminders {
namespace {

using commands::testing::CommandRig;
using commands::testing::each_member;
using commands::testing::member;
using commands::testing::snapshot;
using commands::testing::text_member;

// Pastes its arguments in unescaped, so they must be plain text. nodeId and contextId are fixed as
// empty.
std::string create_payload(std::string_view project, std::string_view context_type,
                           std::string_view message, std::string_view trigger) {
  return R"({"projectId":")" + std::string(project) + R"(","nodeId":"","contextId":"",)" +
         R"("contextType":")" + std::string(context_type) + R"(","message":")" +
         std::string(message) + R"(","triggerAtIso":")" + std::string(trigger) + "\"}";
}

TEST(ReminderCreate, EmptyTextsBecomeAbsentAndEverythingElseIsStoredAsGiven) {
  CommandRig rig;
  // The four empty ids and types are missing from the record, while the empty message stays. The
  // fraction .000 is dropped from the time.
  EXPECT_EQ(rig.ok("create_reminder", create_payload("", "", "", "2025-06-01T09:00:00.000Z")),
            R"({"id":"id-0001","message":"","triggerAt":"2025-06-01T09:00:00Z","dismissed":false,)"
            R"("createdAt":"2025-01-02T03:04:05Z"})");
  // A single space and an unknown context type show that nothing is trimmed or checked, and the
  // +02:00 offset is kept instead of being turned into UTC.
  const std::string odd =
      rig.ok("create_reminder", create_payload(" ", "spaceship", "m", "2025-06-01T11:00:00+02:00"));
  EXPECT_EQ(member(odd, "projectId"), R"(" ")");
  EXPECT_EQ(member(odd, "contextType"), R"("spaceship")");
  EXPECT_EQ(member(odd, "triggerAt"), R"("2025-06-01T11:00:00+02:00")");
  // Both fall at 09:00 UTC: the id decides.
  EXPECT_EQ(each_member(rig.ok("list_reminders"), "id"),
            (std::vector<std::string>{"id-0001", "id-0002"}));
}

TEST(ReminderTimes, AreReadBeforeAnythingElseAndABareDayIsRefused) {
  CommandRig rig;
  const std::string id = text_member(
      rig.ok("create_reminder", create_payload("p", "task", "m", "2025-06-01T09:00:00Z")), "id");
  const auto before = snapshot(rig.data());
  // The day reads in full, and then the text ends where the layout wants "T", hence the empty
  // quotes in the message.
  const std::string bare_day =
      R"(parsing time "2025-06-01" as "2006-01-02T15:04:05Z07:00": cannot parse "" as "T")";
  EXPECT_EQ(rig.err("create_reminder", create_payload("p", "task", "m", "2025-06-01")), bare_day);
  EXPECT_EQ(rig.err("update_reminder",
                    R"({"id":")" + id + R"(","message":"x","triggerAtIso":"2025-06-01"})"),
            bare_day);
  // Both the id and the time are wrong here, and the time is reported. The next call repeats it
  // with a good time, and only then is the id looked up.
  EXPECT_EQ(
      rig.err("update_reminder", R"({"id":"nope","message":"x","triggerAtIso":"2025-06-01"})"),
      bare_day);
  EXPECT_EQ(rig.err("update_reminder",
                    R"({"id":"nope","message":"x","triggerAtIso":"2025-06-01T09:00:00Z"})"),
            "not found");
  EXPECT_EQ(snapshot(rig.data()), before);

  rig.clock().advance(5);
  const std::string updated = rig.ok(
      "update_reminder",
      R"({"id":")" + id + R"(","message":"later","triggerAtIso":"2025-07-01T08:00:00.25Z"})");
  EXPECT_EQ(text_member(updated, "message"), "later");
  // A fraction that is not zero is kept, unlike the .000 in the create test.
  EXPECT_EQ(member(updated, "triggerAt"), R"("2025-07-01T08:00:00.25Z")");
  EXPECT_EQ(member(updated, "contextType"), R"("task")");
  // Compares the whole text, so the update's answer must be exactly what a separate read gives.
  EXPECT_EQ(updated, rig.ok("get_reminder", R"({"id":")" + id + "\"}"));
}

TEST(ReminderStates, DismissingAndRestoringRepeatAndDeletingTwiceIsNotFound) {
  CommandRig rig;
  EXPECT_EQ(rig.ok("list_reminders"), "[]");
  const std::string id = text_member(
      rig.ok("create_reminder", create_payload("", "", "m", "2025-06-01T09:00:00Z")), "id");
  const std::string key = R"({"id":")" + id + "\"}";
  // The reminder was never dismissed, so this shows that restoring one already in that state
  // succeeds.
  EXPECT_EQ(rig.ok("undismiss_reminder", key), "null");
  EXPECT_EQ(rig.ok("dismiss_reminder", key), "null");
  EXPECT_EQ(rig.ok("dismiss_reminder", key), "null");
  EXPECT_EQ(member(rig.ok("get_reminder", key), "dismissed"), "true");
  EXPECT_EQ(each_member(rig.ok("list_reminders"), "dismissed"), (std::vector<std::string>{"true"}));
  EXPECT_EQ(rig.ok("undismiss_reminder", key), "null");
  EXPECT_EQ(member(rig.ok("get_reminder", key), "dismissed"), "false");
  EXPECT_EQ(rig.ok("delete_reminder", key), "null");
  // After the delete each of these must fail on the missing id, the two state changes included,
  // though they may be repeated freely while the reminder exists.
  for (const char* command :
       {"delete_reminder", "get_reminder", "dismiss_reminder", "undismiss_reminder"})
    EXPECT_EQ(rig.err(command, key), "not found") << command;
}

}  // namespace
}  // namespace commands::reminders
