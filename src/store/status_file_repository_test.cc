// Statuses and task groups: small named records in top-level folders.

#include "store/status_file_repository.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/kind_repository_test_support.h"
#include "store/task_group_file_repository.h"

namespace store {
namespace {

using testing::DataFolder;
using testing::file_text;
using testing::ids_of;
using testing::path_exists;
using testing::put_file;

// Holds both kinds of named record over one data folder, so each rule can be checked on either.
// The repositories refer to the kind stores, which must therefore be declared before them.
class NamedRecordsTest : public ::testing::Test {
 protected:
  DataFolder folder;
  std::unique_ptr<KindStore> statuses_kind = folder.kind("statuses", false);
  std::unique_ptr<KindStore> groups_kind = folder.kind("task_groups", false);
  StatusFileRepository statuses{*statuses_kind};
  TaskGroupFileRepository groups{*groups_kind};

  void put_status(std::string id, std::string name) {
    // The id is copied into the record, not moved, because the path in the same call reads it too
    // and the order in which arguments are evaluated is not fixed.
    folder.put("statuses/" + id + ".json", domain::Status{id, std::move(name)});
  }
  void put_group(std::string id, std::string project, std::string name) {
    folder.put("task_groups/" + id + ".json",
               domain::TaskGroup{id, std::move(project), std::move(name)});
  }
};

TEST_F(NamedRecordsTest, CreateFillsTheIdAndWritesOnlyIdAndName) {
  auto made = statuses.create({"", "Open"});
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->id, "id-1");
  // Compares the whole text: two-space indent, no newline at the end, and no time fields.
  EXPECT_EQ(*file_text(folder.at("statuses/id-1.json")),
            "{\n  \"id\": \"id-1\",\n  \"name\": \"Open\"\n}");
  // A given id that already exists is no error: the file is replaced, so the list still has one
  // entry.
  ASSERT_TRUE(statuses.create({"id-1", "Replaced"}).has_value());
  EXPECT_EQ(statuses.list()->size(), 1u);
  EXPECT_EQ(statuses.list()->front().name, "Replaced");
}

TEST_F(NamedRecordsTest, ListsAreByNameBytesThenId) {
  put_status("3", "blocked");
  put_status("2", "Open");
  put_status("1", "Blocked");
  put_status("0", "Open");
  // Bytes put capitals before small letters: "Blocked" (1), then the two "Open" ordered by id (0,
  // 2), then "blocked" (3).
  EXPECT_EQ(ids_of(*statuses.list()), (std::vector<std::string>{"1", "0", "2", "3"}));
  put_group("g2", "P", "b");
  put_group("g1", "P", "a");
  put_group("g3", "", "c");
  EXPECT_EQ(ids_of(*groups.list_all()), (std::vector<std::string>{"g1", "g2", "g3"}));
  EXPECT_EQ(ids_of(*groups.list_for_project("P")), (std::vector<std::string>{"g1", "g2"}));
  // An empty project id selects the groups without a project; it does not mean every group.
  EXPECT_EQ(ids_of(*groups.list_for_project("")), (std::vector<std::string>{"g3"}));
  EXPECT_TRUE(groups.list_for_project("none")->empty());
}

TEST_F(NamedRecordsTest, RenameAndGetCallEveryReadFailureNotFound) {
  put_group("g", "P", "old");
  ASSERT_TRUE(groups.rename("g", "new").has_value());
  EXPECT_EQ(groups.get("g")->name, "new");
  // A rename changes the name alone; the project has to survive the rewrite.
  EXPECT_EQ(groups.get("g")->project_id, "P");

  // JSON cut off in the middle. Rename reports it as NotFound and leaves the bytes alone, while
  // list reports the same file as Decode with its path.
  put_file(folder.at("statuses/bad.json"), "{\"name\":");
  auto renamed = statuses.rename("bad", "x");
  ASSERT_FALSE(renamed.has_value());
  EXPECT_TRUE(renamed.error().is<StoreError::NotFound>());
  EXPECT_EQ(*file_text(folder.at("statuses/bad.json")), "{\"name\":");
  auto list = statuses.list();
  ASSERT_FALSE(list.has_value());
  EXPECT_EQ(list.error().get_if<StoreError::Decode>()->path, folder.at("statuses/bad.json"));
  // Valid JSON, but an array where a record needs an object; get calls this NotFound as well.
  put_file(folder.at("task_groups/bad.json"), "[]");
  EXPECT_TRUE(groups.get("bad").error().is<StoreError::NotFound>());
  EXPECT_TRUE(groups.rename("missing", "x").error().is<StoreError::NotFound>());
}

TEST_F(NamedRecordsTest, RemoveReportsMissingAndStuckFiles) {
  put_status("s", "Open");
  ASSERT_TRUE(statuses.remove("s").has_value());
  EXPECT_TRUE(statuses.remove("s").error().is<StoreError::NotFound>());
  put_group("g", "P", "n");
  // Immutable rather than read-only, since POSIX lets a read-only file be deleted from a writable
  // folder.
  testing::ImmutableFile stuck(folder.at("task_groups/g.json"));
  if (!stuck.active())
    GTEST_SKIP() << "files cannot be made immutable here";
  auto result = groups.remove("g");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().get_if<StoreError::Io>()->path, folder.at("task_groups/g.json"));
}

TEST_F(NamedRecordsTest, MissingFolderFailsListsAndCreates) {
  // Takes away a folder the repository expects to find. Unlike a project's missing "standups"
  // folder, which lists as empty, this one is an error.
  std::filesystem::remove_all(folder.at("statuses"));
  auto list = statuses.list();
  ASSERT_FALSE(list.has_value());
  EXPECT_EQ(list.error().get_if<StoreError::Io>()->path, folder.at("statuses"));
  auto made = statuses.create({"s", "x"});
  ASSERT_FALSE(made.has_value());
  // The path is that of the temporary, because a write begins there and not at the final name. It
  // also shows that create does not make the folder again.
  EXPECT_EQ(made.error().get_if<StoreError::Io>()->path, folder.at("statuses/s.json.tmp"));
}

TEST_F(NamedRecordsTest, IdsThatAreNotPlainElementsNameNothing) {
  // This is the file "../x" would reach from the statuses or task_groups folder, so its unchanged
  // text at the end shows that nothing escaped.
  put_file(folder.at("x.json"), "{}");
  // The colon and the backslash are legal in POSIX file names but are refused all the same.
  for (const std::string& id : {std::string("../x"), std::string("a:b"), std::string("a\\b"),
                                std::string(".."), std::string("")}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(statuses.rename(id, "n").error().is<StoreError::NotFound>());
    EXPECT_TRUE(statuses.remove(id).error().is<StoreError::NotFound>());
    EXPECT_TRUE(groups.get(id).error().is<StoreError::NotFound>());
    EXPECT_TRUE(groups.rename(id, "n").error().is<StoreError::NotFound>());
    EXPECT_TRUE(groups.remove(id).error().is<StoreError::NotFound>());
    // The empty id is left out here because create fills it with a new one instead of refusing it.
    if (!id.empty()) {
      EXPECT_TRUE(statuses.create({id, "n"}).error().is<StoreError::NotFound>());
    }
  }
  EXPECT_EQ(*file_text(folder.at("x.json")), "{}");
  EXPECT_FALSE(path_exists(folder.at("statuses/..json")));
}

}  // namespace
}  // namespace store
