/*
 * Runs the deadline repository against real files in a test data folder. Most tests write records
 * straight to disk, call the repository, then check both the returned record and what a later read
 * gives. Projects A and B exist in every test.
 */
#include "store/deadline_file_repository.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/kind_repository_test_support.h"

namespace store {
namespace {

using testing::at_seconds;
using testing::DataFolder;
using testing::ids_of;
using testing::put_file;

// Seconds in a day, so tests can give dates as small day numbers.
constexpr std::int64_t kDay = 86400;

// The creation time is a fixed 7 seconds, a marker that shows whether an operation kept the stored
// time or replaced it.
domain::Deadline deadline(std::string id, std::string project, std::int64_t day) {
  domain::Deadline d;
  d.id = std::move(id);
  d.project_id = std::move(project);
  d.name = "D " + d.id;
  d.date = at_seconds(day * kDay);
  d.created_at = at_seconds(7);
  return d;
}

class DeadlineTest : public ::testing::Test {
 protected:
  // Order matters: members are built top to bottom and destroyed in reverse, so the folder and the
  // kind outlive the repository that refers to them.
  DataFolder folder;
  std::unique_ptr<KindStore> kind = folder.kind("");
  DeadlineFileRepository deadlines{*kind};

  void SetUp() override {
    // The project.json file is what makes a folder count as a project when all deadlines are
    // listed.
    for (const char* p : {"A", "B"})
      put_file(folder.at(std::string(p) + "/project.json"), "{}");
  }
  // Bypasses create, so the id, creation time and done flag reach the disk exactly as the test set
  // them.
  void put(const domain::Deadline& d) {
    folder.put(d.project_id + "/deadlines/" + d.id + ".json", d);
  }
};

TEST_F(DeadlineTest, ListsAreByDateThenId) {
  // Written out of order on purpose: "b" and "a" share day 31, so only the id can separate them.
  // The stray of day 2 would come second in the full list if its folder were counted.
  put(deadline("m", "A", 60));
  put(deadline("b", "A", 31));
  put(deadline("a", "A", 31));
  put(deadline("z", "B", 1));
  put(deadline("stray", "_backup", 2));
  EXPECT_EQ(ids_of(*deadlines.list("A")), (std::vector<std::string>{"a", "b", "m"}));
  auto all = deadlines.list_all();
  ASSERT_TRUE(all.has_value());
  // Only project folders count: a leftover folder's deadlines are not listed.
  EXPECT_EQ(ids_of(*all), (std::vector<std::string>{"z", "a", "b", "m"}));
}

TEST_F(DeadlineTest, ListAllFailsOnAnyBrokenFileOrAnUnlistableDataFolder) {
  put(deadline("a", "A", 1));
  // Project A stays readable, which shows that one bad file in B fails the whole list instead of
  // being skipped.
  put_file(folder.at("B/deadlines/bad.json"), "{");
  auto broken = deadlines.list_all();
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().get_if<StoreError::Decode>()->path, folder.at("B/deadlines/bad.json"));

  // An ordinary file now stands where the data folder was, so the folder listing itself fails.
  std::filesystem::remove_all(folder.data);
  put_file(folder.data, "x");
  auto unlistable = deadlines.list_all();
  ASSERT_FALSE(unlistable.has_value());
  const auto* io = unlistable.error().get_if<StoreError::Io>();
  ASSERT_NE(io, nullptr) << unlistable.error().display();
  EXPECT_EQ(io->path, folder.data);
}

TEST_F(DeadlineTest, UpdateKeepsCreatedAtDoneAndProjectId) {
  domain::Deadline stored = deadline("d", "A", 1);
  stored.done = true;
  put(stored);
  // Differs from the stored record in project, done flag and creation time, so each kept field
  // would show if the caller's value got through.
  domain::Deadline change = deadline("d", "B", 9);
  change.done = false;
  change.created_at = at_seconds(999);
  change.name = "renamed";
  change.description = "why";
  auto written = deadlines.update(change);
  ASSERT_TRUE(written.has_value()) << written.error().display();
  EXPECT_EQ(written->project_id, "A");
  EXPECT_TRUE(written->done);
  EXPECT_EQ(written->created_at, at_seconds(7));
  auto now = deadlines.get("d");
  EXPECT_EQ(now->project_id, "A");
  EXPECT_EQ(now->name, "renamed");
  EXPECT_EQ(now->description, "why");
  EXPECT_EQ(now->date, at_seconds(9 * kDay));
  EXPECT_TRUE(now->done);
  // Checks the files' places as well as their content: the record is still listed in A and no copy
  // appeared in B.
  EXPECT_EQ(ids_of(*deadlines.list("A")), (std::vector<std::string>{"d"}));
  EXPECT_TRUE(deadlines.list("B")->empty());
  EXPECT_TRUE(deadlines.update(deadline("ghost", "A", 1)).error().is<StoreError::NotFound>());
}

TEST_F(DeadlineTest, SetDoneChangesOnlyTheFlag) {
  put(deadline("d", "A", 3));
  auto done = deadlines.set_done("d", true);
  ASSERT_TRUE(done.has_value());
  EXPECT_TRUE(done->done);
  EXPECT_EQ(done->created_at, at_seconds(7));
  EXPECT_EQ(done->name, "D d");
  // This update carries a record whose done flag was never set, yet the stored true must survive
  // it.
  ASSERT_TRUE(deadlines.update(deadline("d", "A", 3)).has_value());
  EXPECT_TRUE(deadlines.get("d")->done);
  EXPECT_TRUE(deadlines.set_done("ghost", true).error().is<StoreError::NotFound>());
}

TEST_F(DeadlineTest, CreateStampsCreatedAtAndMakesTheFolder) {
  auto made = deadlines.create(deadline("", "A", 3));
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->id, "id-1");
  // The stamp is the test clock's first reading, so the 7 seconds given by the caller were
  // replaced.
  EXPECT_EQ(made->created_at, DataFolder::reading(0));
  EXPECT_EQ(deadlines.get("id-1")->project_id, "A");
  EXPECT_TRUE(deadlines.create(deadline("x", "", 3)).error().is<StoreError::NotFound>());
  ASSERT_TRUE(deadlines.remove("id-1").has_value());
  // Removing the same id twice tells a real deletion from a call that merely reports success.
  EXPECT_TRUE(deadlines.remove("id-1").error().is<StoreError::NotFound>());
}

}  // namespace
}  // namespace store
