/*
 * Runs StandupFileRepository against files in a data folder. Most tests first write stand-ups
 * straight to disk through the fixture, so the stored state does not depend on create, then call
 * the repository and check its answer or what a second read finds. The folder's clock and id
 * generator give predictable values, which lets the tests tell a fresh stamp from a seeded one.
 */
#include "store/standup_file_repository.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/kind_repository_test_support.h"

namespace store {
namespace {

using testing::at_seconds;
using testing::DataFolder;
using testing::path_exists;
using testing::put_file;

// The one node and the fixed time are there to be noticed: a list has to drop the node, and create
// and set_nodes have to replace the time.
domain::Standup standup(std::string id, std::string project, std::string day) {
  domain::Standup s;
  s.id = std::move(id);
  s.project_id = std::move(project);
  s.day = std::move(day);
  s.created_at = at_seconds(1);
  s.updated_at = at_seconds(1);
  domain::Node n;
  n.id = "n";
  s.nodes.push_back(n);
  return s;
}

class StandupTest : public ::testing::Test {
 protected:
  DataFolder folder;
  // Declared between the folder and the repository because the repository keeps a reference to
  // this store: members are built in order and destroyed in reverse. The kind's folder is the data
  // folder itself, since stand-ups lie under each project.
  std::unique_ptr<KindStore> kind = folder.kind("");
  StandupFileRepository standups{*kind};

  void SetUp() override {
    // A and B exist as projects but have no "standups" folder yet; C, used below, has no folder at
    // all.
    put_file(folder.at("A/project.json"), "{}");
    put_file(folder.at("B/project.json"), "{}");
  }
  void put(const domain::Standup& s) {
    // Goes around create, so two stand-ups of one project may share a day here.
    folder.put(s.project_id + "/standups/" + s.id + ".json", s);
  }
};

TEST_F(StandupTest, ListIsNewestDayFirstWithoutNodes) {
  put(standup("x", "A", "2024-03-01"));
  put(standup("y", "A", "2024-03-05"));
  put(standup("z", "A", "2024-02-28"));
  // b2 is written before b1, so the expected b1, b2 cannot come from the order of writing.
  put(standup("b2", "A", "2024-01-01"));
  put(standup("b1", "A", "2024-01-01"));
  auto list = standups.list("A");
  ASSERT_TRUE(list.has_value());
  std::vector<std::string> ids;
  for (const auto& s : *list) {
    ids.push_back(s.id);
    EXPECT_TRUE(s.nodes.empty());
  }
  // Same day: the order the files were loaded in (by name).
  EXPECT_EQ(ids, (std::vector<std::string>{"y", "x", "z", "b1", "b2"}));
  EXPECT_TRUE(standups.list("C")->empty());
}

TEST_F(StandupTest, CreateRefusesASecondStandupOfTheSameProjectAndDay) {
  domain::Standup first = standup("", "A", "2024-05-01");
  auto made = standups.create(first);
  ASSERT_TRUE(made.has_value()) << made.error().display();
  EXPECT_EQ(made->id, "id-1");
  EXPECT_EQ(made->created_at, DataFolder::reading(0));
  // Equal times show that one clock reading serves both fields; the seeded at_seconds(1) is gone.
  EXPECT_EQ(made->updated_at, made->created_at);

  // The id differs from the first one's, so only the day can cause the refusal.
  auto twice = standups.create(standup("other", "A", "2024-05-01"));
  ASSERT_FALSE(twice.has_value());
  EXPECT_TRUE(twice.error().is<StoreError::AlreadyExists>());
  EXPECT_EQ(twice.error().display(), "already exists");
  EXPECT_FALSE(path_exists(folder.at("A/standups/other.json")));
  EXPECT_TRUE(standups.create(standup("b", "B", "2024-05-01")).has_value());
}

TEST_F(StandupTest, CreateWithoutAProjectFailsBeforeAnythingElse) {
  auto orphan = standups.create(standup("", "", "2024-05-01"));
  ASSERT_FALSE(orphan.has_value());
  EXPECT_TRUE(orphan.error().is<StoreError::Other>());
  EXPECT_EQ(orphan.error().display(), "a standup belongs to a project");
  // No clock reading was taken, so the project check came before the stamping.
  EXPECT_EQ(folder.clock->readings(), 0);
  EXPECT_TRUE(standups.create(standup("", "..", "2024-05-01")).error().is<StoreError::NotFound>());
  EXPECT_TRUE(
      standups.create(standup("a/b", "A", "2024-05-01")).error().is<StoreError::NotFound>());
  // An empty project joined into the path would have led to this folder, directly under the data
  // folder.
  EXPECT_FALSE(path_exists(folder.at("standups")));
}

TEST_F(StandupTest, FindByDayScansTheProjectFolderInNameOrder) {
  put(standup("a", "A", "2024-05-01"));
  put(standup("c", "A", "2024-05-02"));
  EXPECT_EQ(standups.find_by_day("A", "2024-05-02")->id, "c");
  EXPECT_EQ(standups.find_by_day("A", "2024-05-02")->nodes.size(), 1u);
  struct Case {
    std::string project, day;
  } none[] = {{"A", "2024-05-03"}, {"B", "2024-05-01"}, {"C", "2024-05-01"}, {"..", "2024-05-01"}};
  // In order: no such day, a project without the folder, no project, and a project id that is not
  // a plain element.
  for (const Case& c : none)
    EXPECT_TRUE(standups.find_by_day(c.project, c.day).error().is<StoreError::NotFound>())
        << c.project << " " << c.day;

  // A broken file stops the scan, even before a later match.
  put_file(folder.at("A/standups/b.json"), "{");
  // Names are scanned as a, b, c: a has another day, b fails to parse, and c, which would match,
  // is never reached.
  EXPECT_TRUE(standups.find_by_day("A", "2024-05-02").error().is<StoreError::Decode>());
  // No stand-up has this day, but create cannot know that without reading every file, so the
  // broken one blocks it.
  EXPECT_TRUE(standups.create(standup("d", "A", "2024-06-01")).error().is<StoreError::Decode>());
  EXPECT_TRUE(standups.list("A").error().is<StoreError::Decode>());
}

TEST_F(StandupTest, SetNodesAlwaysStampsTheClock) {
  put(standup("s", "A", "2024-05-01"));
  domain::NodeList nodes(2);
  auto written = standups.set_nodes("s", nodes);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->size(), 2u);
  auto now = standups.get("s");
  EXPECT_EQ(now->nodes.size(), 2u);
  // Read back through get, so the new nodes and time are known to be in the file and not just in
  // the answer.
  EXPECT_EQ(now->updated_at, DataFolder::reading(0));
  EXPECT_EQ(now->created_at, at_seconds(1));
  EXPECT_TRUE(standups.set_nodes("ghost", nodes).error().is<StoreError::NotFound>());
}

TEST_F(StandupTest, RemoveReportsEveryFailure) {
  put(standup("s", "A", "2024-05-01"));
  ASSERT_TRUE(standups.remove("s").has_value());
  EXPECT_TRUE(standups.remove("s").error().is<StoreError::NotFound>());
  put(standup("t", "A", "2024-05-02"));
  // On POSIX, deleting a file depends on its folder's permissions, so a read-only file would still
  // go; an immutable one stays.
  testing::ImmutableFile stuck(folder.at("A/standups/t.json"));
  if (!stuck.active())
    GTEST_SKIP() << "files cannot be made immutable here";
  auto result = standups.remove("t");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().get_if<StoreError::Io>()->path, folder.at("A/standups/t.json"));
}

}  // namespace
}  // namespace store
