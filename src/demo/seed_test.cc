/*
 * Runs the seeding against a real store in a temporary folder and inspects the files it leaves
 * behind. The tests put obstacles, links or a foreign task in place first, then seed both sets
 * from one fixed instant and compare error, paths and file contents with what was there before.
 * The expected paths, ids and counts are those of the two sets, so a change to the sets' tables
 * can require a change here.
 */
#include "demo/seed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "json/scanner.h"
#include "store/kind_repository_test_support.h"
#include "store/store.h"
#include "store/testing/test_clock.h"
#include "store/testing/test_ids.h"

namespace demo {
namespace {

using store::testing::DataFolder;
using store::testing::file_text;
using store::testing::path_exists;
using store::testing::put_file;
using store::testing::put_folder;
using store::testing::TempFolder;
using store::testing::TestClock;
using store::testing::TestIds;
using store::testing::tree_snapshot;

// A store opened on a fresh folder for each case, with a test clock and test ids. The members
// depend on their order: data is computed from temp, and since members are destroyed in reverse,
// the store is released before the temporary folder.
struct SeedFolder {
  TempFolder temp;
  std::string data = temp / "data";
  std::shared_ptr<store::Store> store;

  SeedFolder() {
    auto opened = store::Store::open(
        data, std::make_shared<TestClock>(DataFolder::reading(0), TestClock::Readings::kStep),
        std::make_shared<TestIds>());
    // GoogleTest's fatal assertions cannot be used in a constructor, so a store that does not open
    // ends the whole test program.
    if (!opened)
      std::abort();
    store = std::move(*opened);
  }

  std::string at(const std::string& relative) const { return data + "/" + relative; }
};

// An instant whose local and UTC days differ: 00:30:00.5 on 10 March at +02:00 is 22:30:00.5 on 9
// March in UTC. It also carries half a second.
const gocompat::json::GoTime kNow =
    *gocompat::json::time::parse_rfc3339("2025-03-10T00:30:00.5+02:00");

// The record files under `folder` (names ending in ".json"), relative to it.
std::vector<std::string> record_files(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // The extension alone would not do: the first failure case plants a folder named
    // demo-task-oauth.json, which must not be read as a record.
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      found.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  return found;
}

// Each case blocks one path and lists what must and must not exist afterwards. In the first the
// batch of the first set stops at its first task, so the second set is never begun. In the second
// the first set is complete and the second fails at its project folder.
TEST(DemoSeed, AFailurePartWayIsTheStoresErrorAndLeavesEveryWrittenFileWhole) {
  const struct {
    const char* what;
    const char* blocker;  // a folder or file standing where a record must go
    bool blocker_is_folder;
    const char* failing_path;
    std::vector<const char*> written;
    std::vector<const char*> not_written;
  } cases[] = {
      {"a folder where the first task file goes",
       "tasks/demo-task-oauth.json",
       true,
       "tasks/demo-task-oauth.json",
       {"demo-proj-pellowyn-mobile/project.json",
        "demo-proj-pellowyn-mobile/actors/demo-actor-tomas-okafor.json",
        "demo-proj-pellowyn-mobile/deadlines/demo-dl-investor-demo.json"},
       // The set's files are written together at its end: the folders of the later ones are
       // made, their files are not.
       {"tasks/demo-task-map.json", "demo-proj-pellowyn-mobile/wiki/demo-wiki-architecture.json",
        "demo-proj-pellowyn-marketing"}},
      {"a file where the second project's folder goes",
       "demo-proj-pellowyn-marketing",
       false,
       "demo-proj-pellowyn-marketing",
       {"demo-proj-pellowyn-mobile/project.json", "tasks/demo-task-store.json",
        "demo-proj-pellowyn-mobile/messages"},
       {"tasks/demo-task-press-release.json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SeedFolder folder;
    if (c.blocker_is_folder)
      put_folder(folder.at(c.blocker));
    else
      put_file(folder.at(c.blocker), "not a folder");

    auto seeded = seed(*folder.store, kNow);
    ASSERT_FALSE(seeded.has_value());
    // The Io kind tells a failure inside the store from the refusal of a link, which arrives as
    // StoreError::Other.
    const auto* io = seeded.error().get_if<store::StoreError::Io>();
    ASSERT_NE(io, nullptr) << seeded.error().display();
    EXPECT_EQ(io->path, folder.at(c.failing_path));
    // With 0 as the start position, rfind can match only at the beginning, so this checks that the
    // message starts with the path.
    EXPECT_EQ(seeded.error().display().rfind(folder.at(c.failing_path) + ": ", 0), 0u);

    for (const char* written : c.written)
      EXPECT_TRUE(path_exists(folder.at(written))) << written;
    for (const char* missing : c.not_written)
      EXPECT_FALSE(path_exists(folder.at(missing))) << missing;
    // In both cases the first project's record was written before the failure, so it must read
    // back with its deadline id set.
    auto project = folder.store->projects().get("demo-proj-pellowyn-mobile");
    ASSERT_TRUE(project.has_value());
    EXPECT_EQ(project->deadline_id, "demo-dl-app-launch");
    for (const std::string& file : record_files(folder.data)) {
      auto text = file_text(folder.at(file));
      ASSERT_TRUE(text.has_value()) << file;
      EXPECT_TRUE(gocompat::json::scan::scan(*text).has_value()) << file << " is not whole";
    }
  }
}

// Links planted where the sets write: the tree they lead to stays byte for byte, and a folder
// that is one refuses the seeding before anything is written. A record file that is a link is
// replaced by the store's rename, never written through.
TEST(DemoSeed, NeverWritesThroughALink) {
  const struct {
    const char* what;
    const char* link;    // in the data folder
    const char* target;  // in the decoy tree
    bool refused;
  } cases[] = {
      {"the first project's folder", "demo-proj-pellowyn-mobile", "folder", true},
      {"the second project's folder", "demo-proj-pellowyn-marketing", "folder", true},
      {"the tasks folder", "tasks", "folder", true},
      {"the reminders folder", "reminders", "folder", true},
      {"a kind folder of a project", "demo-proj-pellowyn-mobile/wiki", "folder", true},
      {"a record file", "tasks/demo-task-oauth.json", "file.json", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SeedFolder folder;
    const std::string decoy = folder.temp / "decoy";
    // The decoy files bear names the sets write, such as project.json and demo-task-oauth.json, so
    // writing through the planted link would alter them and show up in the snapshot.
    put_file(decoy + "/file.json", R"({"id": "demo-task-oauth"})");
    put_file(decoy + "/folder/project.json", R"({"id": "demo-proj-pellowyn-mobile"})");
    put_file(decoy + "/folder/demo-task-oauth.json", "{}");
    const std::string link = folder.at(c.link);
    // A link cannot be created where something already stands, so whatever is at the path is
    // cleared first. The parent is created because a nested case, such as the wiki folder, needs
    // its project folder to exist.
    std::filesystem::remove_all(link);
    std::filesystem::create_directories(std::filesystem::path(link).parent_path());
    std::filesystem::create_symlink(decoy + "/" + c.target, link);
    const auto decoy_before = tree_snapshot(decoy);
    // Taken after the link is planted, so the comparison below also proves that a refused seeding
    // leaves the link itself in place.
    const auto data_before = tree_snapshot(folder.data);

    auto seeded = seed(*folder.store, kNow);

    EXPECT_EQ(tree_snapshot(decoy), decoy_before);
    if (c.refused) {
      ASSERT_FALSE(seeded.has_value());
      EXPECT_EQ(seeded.error().display(),
                link +
                    ": is a symbolic link, and the demo data is written only inside the data "
                    "folder; nothing was written");
      EXPECT_EQ(tree_snapshot(folder.data), data_before);
      continue;
    }
    ASSERT_TRUE(seeded.has_value()) << seeded.error().display();
    // symlink_status does not follow links, so this fails if the link is still there, even when it
    // leads to a regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(link)));
    // The decoy record has no project id, so reading one back shows that the seeded record took
    // its place.
    EXPECT_EQ(folder.store->tasks().get("demo-task-oauth")->project_id,
              "demo-proj-pellowyn-mobile");
  }
}

TEST(DemoSeed, LeavesOtherRecordsAloneAndPutsItsTasksBehindThem) {
  SeedFolder folder;
  domain::Task mine;
  mine.id = "mine";
  mine.title = "Mine";
  ASSERT_TRUE(folder.store->tasks().create(mine).has_value());
  const std::string before = *file_text(folder.at("tasks/mine.json"));

  ASSERT_TRUE(seed(*folder.store, kNow).has_value());
  auto tasks = folder.store->tasks().list_all();
  ASSERT_TRUE(tasks.has_value());
  // One task of the test's own plus seven from each set.
  ASSERT_EQ(tasks->size(), 15u);
  EXPECT_EQ(tasks->front().id, "mine");
  EXPECT_EQ(tasks->at(1).id, "demo-task-oauth");
  // Positions go up in steps of 1024: the second task stands at 2 * 1024 = 2048 and the fifteenth
  // at 15 * 1024 = 15360.
  EXPECT_EQ(tasks->at(1).position, 2048);
  EXPECT_EQ(tasks->back().id, "demo-task-launch-analytics");
  EXPECT_EQ(tasks->back().position, 15 * 1024);
  EXPECT_EQ(*file_text(folder.at("tasks/mine.json")), before);
}

}  // namespace
}  // namespace demo
