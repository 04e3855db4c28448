/*
 * Runs the reminder repository against real files in a test data folder. The fixture writes
 * records straight to disk under a chosen file name, the test calls the repository, and the
 * outcome is checked either through the repository or by reading the file back past it. Broken
 * JSON, a missing folder, a plain file in the folder's place and an immutable file stand in for
 * the ways the disk can misbehave.
 */
#include "store/reminder_file_repository.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/kind_repository_test_support.h"

namespace store {
namespace {

using testing::at_seconds;
using testing::DataFolder;
using testing::file_text;
using testing::ids_of;
using testing::path_exists;
using testing::put_file;

// The message is derived from the id, and the creation time is fixed at second 3 so that a test
// can tell whether an operation kept it.
domain::Reminder reminder(std::string id, std::optional<std::string> project,
                          std::optional<std::string> context, std::int64_t trigger) {
  domain::Reminder r;
  r.id = std::move(id);
  r.project_id = std::move(project);
  r.context_id = std::move(context);
  r.message = "m " + r.id;
  r.trigger_at = at_seconds(trigger);
  r.created_at = at_seconds(3);
  return r;
}

class ReminderTest : public ::testing::Test {
 protected:
  // Declaration order matters: the kind is made from the folder and the repository borrows the
  // kind, so they must be built in this order and destroyed in reverse.
  DataFolder folder;
  std::unique_ptr<KindStore> kind = folder.kind("reminders");
  ReminderFileRepository reminders{*kind};

  // Without `file` the record is stored under its own id; giving one makes a file whose name and
  // inner id disagree.
  void put(const domain::Reminder& r, std::string file = "") {
    folder.put("reminders/" + (file.empty() ? r.id : file) + ".json", r);
  }
  // Reads the file directly, not through the repository under test. An unreadable file records a
  // failure and yields a default reminder, so the test carries on without dereferencing an error.
  domain::Reminder stored(const std::string& file) {
    auto r = kinds::read_record<domain::Reminder>(folder.at("reminders/" + file + ".json"));
    EXPECT_TRUE(r.has_value()) << file;
    return r.value_or(domain::Reminder{});
  }
};

TEST_F(ReminderTest, CreateStampsCreatedAtAndKeepsEverythingElse) {
  // The empty id asks the repository to fill one in, and the creation time of second 3 set by the
  // helper must give way to the clock's first reading.
  domain::Reminder r = reminder("", std::nullopt, std::nullopt, 50);
  r.dismissed = true;
  auto made = reminders.create(r);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->id, "id-1");
  EXPECT_EQ(made->created_at, DataFolder::reading(0));
  EXPECT_TRUE(reminders.get("id-1")->dismissed);
}

TEST_F(ReminderTest, UpdateAndDismissChangeOnlyTheirFields) {
  put(reminder("r", "P", "ctx", 50));
  ASSERT_TRUE(reminders.dismiss("r").has_value());
  // The second call shows that dismissing is not a toggle: the flag stays true and the call
  // succeeds.
  ASSERT_TRUE(reminders.dismiss("r").has_value());
  ASSERT_TRUE(reminders.update("r", "new text", at_seconds(99)).has_value());
  domain::Reminder now = stored("r");
  EXPECT_EQ(now.message, "new text");
  EXPECT_EQ(now.trigger_at, at_seconds(99));
  EXPECT_TRUE(now.dismissed);
  EXPECT_EQ(now.project_id, "P");
  EXPECT_EQ(now.context_id, "ctx");
  EXPECT_EQ(now.created_at, at_seconds(3));
  ASSERT_TRUE(reminders.undismiss("r").has_value());
  EXPECT_FALSE(stored("r").dismissed);
  // Changing a reminder that does not exist is an error and not a way to create one.
  EXPECT_TRUE(reminders.update("ghost", "x", at_seconds(1)).error().is<StoreError::NotFound>());
  EXPECT_TRUE(reminders.dismiss("ghost").error().is<StoreError::NotFound>());
}

TEST_F(ReminderTest, UnreadableFilesAreLeftOutOfListsButNotOfGet) {
  put(reminder("b", std::nullopt, std::nullopt, 10));
  put(reminder("a", std::nullopt, std::nullopt, 10));
  put(reminder("c", std::nullopt, std::nullopt, 5));
  put_file(folder.at("reminders/bad.json"), "{");
  // The reminder c comes first with trigger 5; a and b tie at 10 and fall back to id order,
  // although b was stored first.
  EXPECT_EQ(ids_of(*reminders.list_all()), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_TRUE(reminders.get("bad").error().is<StoreError::Decode>());
  // Removal works on the path alone, so a file that cannot be decoded can still be removed by its
  // id.
  ASSERT_TRUE(reminders.remove("bad").has_value());
  EXPECT_FALSE(path_exists(folder.at("reminders/bad.json")));

  // With the folder gone, the list is empty and the bulk delete has nothing to do, but removing
  // one named reminder still answers NotFound.
  std::filesystem::remove_all(folder.at("reminders"));
  EXPECT_TRUE(reminders.list_all()->empty());
  EXPECT_TRUE(reminders.delete_for_project("P").has_value());
  EXPECT_TRUE(reminders.remove("a").error().is<StoreError::NotFound>());
}

TEST_F(ReminderTest, MoveContextRewritesOnlyRemindersWhoseProjectDiffers) {
  struct Case {
    const char* what;
    std::optional<std::string> target;
    // project of r-p, r-q, r-none, other after the move
    std::optional<std::string> p, q, none, other;
    std::vector<std::string> rewritten;
  } cases[] = {
      {"to Q", "Q", "Q", "Q", "Q", "P", {"r-p", "r-none"}},
      {"to none", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "P", {"r-p", "r-q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case stores the four records afresh, so the second does not start from the projects the
    // first one left behind.
    put(reminder("r-p", "P", "A", 1));
    put(reminder("r-q", "Q", "A", 2));
    put(reminder("r-none", std::nullopt, "A", 3));
    put(reminder("other", "P", "B", 4));
    put_file(folder.at("reminders/bad.json"), "{");
    auto mtime = [&](const char* id) {
      return std::filesystem::last_write_time(folder.at(std::string("reminders/") + id + ".json"));
    };
    // Mark every file as old so that a rewrite shows in its time.
    for (const char* id : {"r-p", "r-q", "r-none", "other"})
      std::filesystem::last_write_time(folder.at(std::string("reminders/") + id + ".json"),
                                       std::filesystem::file_time_type{});
    // For target Q, r-q already matches and is left alone, while r-p and r-none are rewritten. For
    // no target, r-none is the one left alone. The reminder other belongs to context B and stays
    // out of both moves.
    ASSERT_TRUE(reminders.move_context_to_project("A", c.target).has_value());
    EXPECT_EQ(stored("r-p").project_id, c.p);
    EXPECT_EQ(stored("r-q").project_id, c.q);
    EXPECT_EQ(stored("r-none").project_id, c.none);
    EXPECT_EQ(stored("other").project_id, c.other);
    std::vector<std::string> rewritten;
    // Visits the ids in the order the expected lists use, since the vectors are compared element
    // by element. A time still at the clock's epoch means the file was not written.
    for (const char* id : {"r-p", "r-q", "r-none", "other"})
      if (mtime(id) != std::filesystem::file_time_type{})
        rewritten.push_back(id);
    EXPECT_EQ(rewritten, c.rewritten);
    EXPECT_EQ(*file_text(folder.at("reminders/bad.json")), "{");
  }
}

TEST_F(ReminderTest, MovePassesOverACopyNamedOtherThanItsId) {
  // A copy whose file name differs from the id inside it is no reminder of its own.
  put(reminder("inner", "P", "A", 1), "copy");
  put(reminder("inner", "P", "Z", 1));
  // Context A occurs only in copy.json, whose inner id is inner, while inner.json has context Z.
  // Neither file may change: a write to copy.json would alter the copy, and a write by the inner
  // id would replace the context Z record.
  ASSERT_TRUE(reminders.move_context_to_project("A", std::string("Q")).has_value());
  EXPECT_EQ(stored("copy").project_id, "P");
  EXPECT_EQ(stored("inner").project_id, "P");
  EXPECT_EQ(stored("inner").context_id, "Z");
}

TEST_F(ReminderTest, MoveWithAnEmptyContextDoesNothingAtAll) {
  std::filesystem::remove_all(folder.at("reminders"));
  // A plain file where the folder should be makes listing fail. The empty context must succeed
  // regardless, and context A then proves that the folder really is unlistable.
  put_file(folder.at("reminders"), "not a folder");
  EXPECT_TRUE(reminders.move_context_to_project("", std::string("Q")).has_value());
  EXPECT_TRUE(
      reminders.move_context_to_project("A", std::string("Q")).error().is<StoreError::Io>());
}

TEST_F(ReminderTest, DeleteForProjectRemovesOnlyThatProjectsReadableReminders) {
  put(reminder("p1", "P", std::nullopt, 1));
  put(reminder("p2", "P", std::nullopt, 2));
  put(reminder("q", "Q", std::nullopt, 1));
  put(reminder("none", std::nullopt, std::nullopt, 1));
  put_file(folder.at("reminders/bad.json"), "{");
  ASSERT_TRUE(reminders.delete_for_project("P").has_value());
  EXPECT_EQ(ids_of(*reminders.list_all()), (std::vector<std::string>{"none", "q"}));
  // The broken file stays because its project cannot be read, so nothing ties it to P.
  EXPECT_TRUE(path_exists(folder.at("reminders/bad.json")));
  ASSERT_TRUE(reminders.delete_for_project("nobody").has_value());
  EXPECT_EQ(reminders.list_all()->size(), 2u);
}

TEST_F(ReminderTest, RemovalFailuresAreReported) {
  for (const char* id : {"a", "b", "c"})
    put(reminder(id, "P", std::nullopt, 1));
  // Of three reminders of P only b is stuck, so the bulk delete has to report b and still remove
  // both a and c.
  testing::ImmutableFile stuck(folder.at("reminders/b.json"));
  if (!stuck.active())
    GTEST_SKIP() << "files cannot be made immutable here";
  auto single = reminders.remove("b");
  ASSERT_FALSE(single.has_value());
  EXPECT_EQ(single.error().get_if<StoreError::Io>()->path, folder.at("reminders/b.json"));

  auto bulk = reminders.delete_for_project("P");
  ASSERT_FALSE(bulk.has_value());
  EXPECT_EQ(bulk.error().get_if<StoreError::Io>()->path, folder.at("reminders/b.json"));
  EXPECT_FALSE(path_exists(folder.at("reminders/a.json")));
  EXPECT_FALSE(path_exists(folder.at("reminders/c.json")));
}

TEST_F(ReminderTest, IdsThatAreNotPlainElementsNameNothing) {
  // This file sits one level above the reminders folder, where the id ../notes would lead if it
  // were joined to the path unchecked. The last check shows that it was not altered.
  put_file(folder.at("notes.json"), "{}");
  for (const std::string& id : {std::string("../notes"), std::string(".."), std::string("a/b"),
                                std::string("a\\b"), std::string("a:b"), std::string("")}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(reminders.get(id).error().is<StoreError::NotFound>());
    EXPECT_TRUE(reminders.update(id, "x", at_seconds(1)).error().is<StoreError::NotFound>());
    EXPECT_TRUE(reminders.dismiss(id).error().is<StoreError::NotFound>());
    EXPECT_TRUE(reminders.undismiss(id).error().is<StoreError::NotFound>());
    EXPECT_TRUE(reminders.remove(id).error().is<StoreError::NotFound>());
    // Creating with an empty id is valid, because the repository fills one in, so that case is
    // left out here.
    if (!id.empty()) {
      EXPECT_TRUE(reminders.create(reminder(id, std::nullopt, std::nullopt, 1))
                      .error()
                      .is<StoreError::NotFound>());
    }
  }
  EXPECT_EQ(*file_text(folder.at("notes.json")), "{}");
}

}  // namespace
}  // namespace store
