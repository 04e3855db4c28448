/*
 * Exercises a whole Store on real files: opening it, resetting it, reaching records through its
 * repositories, batching writes and locking kinds. Most tests make a TempFolder, open a store on a
 * data path inside it, plant files directly on disk and then compare what is left by path or by a
 * snapshot of the tree. The clock and ids are fixed, so generated file names can be spelled out.
 * Files planted behind the store's back stand for data that it did not write itself.
 */
#include "store/store.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/test_support.h"
#include "store/testing/test_clock.h"
#include "store/testing/test_ids.h"

namespace store {
namespace {

using ::store::testing::file_text;
using ::store::testing::ids_of;
using ::store::testing::path_exists;
using ::store::testing::put_file;
using ::store::testing::put_folder;
using ::store::testing::TempFolder;
using ::store::testing::TestClock;
using ::store::testing::TestIds;
using ::store::testing::tree_snapshot;

// A clock that stays at one second after the epoch and ids that are all "id".
StoreResult<std::shared_ptr<Store>> open_at(const std::string& data) {
  return Store::open(data, std::make_shared<TestClock>(gocompat::json::GoTime{1, 0, 0}),
                     std::make_shared<TestIds>("id", 0, TestIds::Counting::kNone));
}

// Neither a nor a/b exists beforehand, so opening has to make the missing parents as well.
TEST(StoreOpen, MakesTheDataFolderAndTheFourTopLevelFolders) {
  TempFolder dir;
  const std::string data = dir / "a/b/data";
  auto store = open_at(data);
  ASSERT_TRUE(store.has_value()) << store.error().display();
  for (const char* name : {"tasks", "reminders", "statuses", "task_groups"}) {
    EXPECT_TRUE(std::filesystem::is_directory(data + "/" + name)) << name;
  }
  // Exactly four entries: kinds whose records live inside project folders get no top-level folder
  // at opening.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data), {}), 4);

  const Store& s = **store;
  EXPECT_EQ(s.data_folder(), data);
  struct Case {
    Kind kind;
    std::string folder;
    bool has_clock;
  };
  // Kinds kept per project report the data folder itself, because their files sit one level
  // further down, as in p1/wiki. Task groups and statuses have no clock, so code for those kinds
  // must not dereference clock().
  const Case cases[] = {
      {Kind::projects, data, true},
      {Kind::wiki, data, true},
      {Kind::meetings, data, true},
      {Kind::actors, data, true},
      {Kind::tasks, data + "/tasks", true},
      {Kind::topics, data, true},
      {Kind::standups, data, true},
      {Kind::task_groups, data + "/task_groups", false},
      {Kind::statuses, data + "/statuses", false},
      {Kind::deadlines, data, true},
      {Kind::reminders, data + "/reminders", true},
      {Kind::threads, data, true},
      {Kind::messages, data, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.kind(c.kind).folder(), c.folder) << static_cast<int>(c.kind);
    EXPECT_EQ(s.kind(c.kind).clock() != nullptr, c.has_clock) << static_cast<int>(c.kind);
    EXPECT_EQ(s.kind(c.kind).ids().new_id(), "id");
  }
}

// All four top-level folders are already there, so opening has nothing to create. The unreadable
// project.json shows that opening succeeds whatever a project file holds.
TEST(StoreOpen, LeavesAnExistingDataFolderExactlyAsItWas) {
  TempFolder dir;
  const std::string data = dir / "data";
  put_file(data + "/tasks/t1.json", "{\"id\":\"t1\"}");
  put_file(data + "/p1/project.json", "not even json");
  put_file(data + "/p1/wiki/w.json", "{}");
  put_folder(data + "/reminders");
  put_folder(data + "/statuses");
  put_folder(data + "/task_groups");
  const auto before = tree_snapshot(data);
  ASSERT_TRUE(open_at(data).has_value());
  EXPECT_EQ(tree_snapshot(data), before);
}

TEST(StoreOpen, FailsWithTheFolderThatCannotBeMade) {
  TempFolder dir;
  // The data path itself is a plain file here, so the error names that path and not one of the
  // folders below it.
  put_file(dir / "file", "x");
  auto on_file = open_at(dir / "file");
  ASSERT_FALSE(on_file.has_value());
  ASSERT_TRUE(on_file.error().is<StoreError::Io>());
  EXPECT_EQ(on_file.error().get_if<StoreError::Io>()->path, dir / "file");

  const std::string data = dir / "data";
  // The tasks folder is made before the other three. A file in its place therefore stops the
  // opening with none of the later folders created.
  put_file(data + "/tasks", "a file where the tasks folder belongs");
  auto blocked = open_at(data);
  ASSERT_FALSE(blocked.has_value());
  ASSERT_TRUE(blocked.error().is<StoreError::Io>());
  EXPECT_EQ(blocked.error().get_if<StoreError::Io>()->path, data + "/tasks");
  for (const char* later : {"reminders", "statuses", "task_groups"}) {
    EXPECT_FALSE(path_exists(data + "/" + later)) << later;
  }
}

// Builds one data folder holding each sort of entry the reset meets, runs the reset once, and
// checks two lists: what must be gone and what must be kept.
TEST(StorePurge, RemovesTaskFilesProjectFoldersAndTheRecordsOfTheProjectsRemoved) {
  TempFolder dir;
  const std::string data = dir / "data";
  auto store = open_at(data);
  ASSERT_TRUE(store.has_value());
  const std::string p1 = R"({"id": "p1", "name": "One"})";
  put_file(data + "/tasks/a.json", "{}");
  // Loose files in the tasks folder go whatever their extension, including a leftover .tmp file;
  // dot files and subfolders with their contents stay.
  put_file(data + "/tasks/b.json.tmp", "");
  put_file(data + "/tasks/notes.txt", "x");
  put_file(data + "/tasks/.keep", "");
  put_file(data + "/tasks/sub/c.json", "{}");
  put_file(data + "/tasks/archive/d.json", "{}");
  put_file(data + "/p1/project.json", p1);
  put_file(data + "/p1/wiki/w.json", "{}");
  put_file(dir / "elsewhere/p2/project.json", R"({"id": "p2"})");
  put_file(dir / "elsewhere/p2/wiki/w.json", "{}");
  // A linked folder does not count as a project: the link p2 stays, and so does the reminder that
  // names p2.
  std::filesystem::create_directory_symlink(dir / "elsewhere/p2", data + "/p2");  // a link
  put_file(dir / "elsewhere/p3.json", R"({"id": "p3"})");
  // Here the folder is real and just its project.json is a link. The folder counts as a project
  // and goes, while the file the link leads to stays.
  put_folder(data + "/p3");
  std::filesystem::create_symlink(dir / "elsewhere/p3.json", data + "/p3/project.json");
  // Every folder the listing counts as a project goes, whatever its project.json holds.
  put_folder(data + "/folder/project.json");
  put_file(data + "/folder/wiki/w.json", "{}");
  put_file(data + "/someone-else/project.json", R"({"name": "app", "version": "1.0.0"})");
  put_file(data + "/someone-else/src/main.c", "int main;");
  put_file(data + "/not-json/project.json", "name = app");
  // The id inside differs from the folder name, and the folder is removed all the same.
  put_file(data + "/other-id/project.json", R"({"id": "p1"})");
  // Without a project.json a folder is not a project, so this one and _backup are kept together
  // with their pages.
  put_file(data + "/no-project/wiki/w.json", "{}");
  put_file(data + "/_backup/wiki/w.json", "{}");
  put_file(data + "/loose.json", "{}");
  put_file(data + "/settings.json", "{}");
  put_file(data + "/reminders/of-p1.json", R"({"id": "of-p1", "projectId": "p1"})");
  put_file(data + "/reminders/of-folder.json", R"({"id": "of-folder", "projectId": "folder"})");
  put_file(data + "/reminders/of-p2.json", R"({"id": "of-p2", "projectId": "p2"})");
  // An empty or absent projectId matches no removed project, so both of these reminders stay.
  put_file(data + "/reminders/of-none.json", R"({"id": "of-none", "projectId": ""})");
  put_file(data + "/reminders/unassigned.json", R"({"id": "unassigned"})");
  // A record that cannot be parsed has no known project; it is left on disk and does not make the
  // reset fail.
  put_file(data + "/reminders/broken.json", "{");
  // Statuses are outside the reset: this file stays although it names the removed p1.
  put_file(data + "/statuses/s.json", R"({"id": "s", "projectId": "p1"})");
  put_file(data + "/task_groups/of-p3.json", R"({"id": "of-p3", "projectId": "p3"})");
  // The project "gone" was not there to be removed in this run, so its group stays. Orphans from
  // earlier times are not cleaned up.
  put_file(data + "/task_groups/of-gone.json", R"({"id": "of-gone", "projectId": "gone"})");

  ASSERT_TRUE((*store)->purge_projects_and_tasks().has_value());

  for (const char* gone : {"tasks/a.json", "tasks/b.json.tmp", "tasks/notes.txt", "p1", "p3",
                           "folder", "someone-else", "not-json", "other-id", "reminders/of-p1.json",
                           "reminders/of-folder.json", "task_groups/of-p3.json"}) {
    EXPECT_FALSE(path_exists(data + "/" + gone)) << gone;
  }
  for (const char* kept :
       {"tasks/.keep", "tasks/sub/c.json", "tasks/archive/d.json", "p2", "no-project/wiki/w.json",
        "_backup/wiki/w.json", "loose.json", "settings.json", "reminders/of-p2.json",
        "reminders/of-none.json", "reminders/unassigned.json", "reminders/broken.json",
        "statuses/s.json", "task_groups/of-gone.json"}) {
    EXPECT_TRUE(path_exists(data + "/" + kept)) << kept;
  }
  EXPECT_TRUE(path_exists(dir / "elsewhere/p2/wiki/w.json"));
  EXPECT_TRUE(path_exists(dir / "elsewhere/p3.json"));
  // broken.json is still on disk but missing from this list, since listing leaves out a file it
  // cannot parse.
  EXPECT_THAT(ids_of(*(*store)->reminders().list_all()),
              ::testing::UnorderedElementsAre("of-p2", "of-none", "unassigned"));
  // Nothing left to do the second time.
  const auto after = tree_snapshot(data);
  ASSERT_TRUE((*store)->purge_projects_and_tasks().has_value());
  EXPECT_EQ(tree_snapshot(data), after);
}

// Links planted anywhere the reset looks: the tree they lead to stays byte for byte, and a
// top-level folder that is one refuses the reset before anything is removed.
TEST(StorePurge, NeverRemovesOrFollowsAnythingOutsideTheDataFolder) {
  // An empty target makes the link lead to the decoy folder itself. The refused cases are the
  // three top-level folders the reset works in; a link further down is dealt with in place.
  const struct {
    const char* what;
    const char* link;    // in the data folder
    const char* target;  // in the decoy tree
    bool refused;
  } cases[] = {
      {"the tasks folder", "tasks", "", true},
      {"the reminders folder", "reminders", "", true},
      {"the task groups folder", "task_groups", "", true},
      {"a project folder", "linked", "project", false},
      {"a kind folder of a project", "p1/wiki", "project/wiki", false},
      {"a project's project.json", "p2/project.json", "project/project.json", false},
      {"a task file", "tasks/t.json", "t.json", false},
      {"a reminder file of a removed project", "reminders/r.json", "r.json", false},
      {"a task group file of a removed project", "task_groups/g.json", "g.json", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const std::string data = dir / "data";
    const std::string decoy = dir / "decoy";
    put_file(decoy + "/t.json", R"({"id": "t"})");
    put_file(decoy + "/plain.txt", "x");
    put_file(decoy + "/r.json", R"({"id": "r", "projectId": "p1"})");
    put_file(decoy + "/g.json", R"({"id": "g", "projectId": "p1"})");
    put_file(decoy + "/project/project.json", R"({"id": "linked"})");
    put_file(decoy + "/project/wiki/w.json", R"({"id": "w"})");
    auto store = open_at(data);
    ASSERT_TRUE(store.has_value());
    // Ordinary records beside the link make both outcomes visible: a refusal must leave them all,
    // and a reset that goes ahead must remove them.
    put_file(data + "/tasks/a.json", R"({"id": "a"})");
    put_file(data + "/p1/project.json", R"({"id": "p1"})");
    put_file(data + "/p2/project.json", R"({"id": "p2"})");
    put_file(data + "/reminders/r1.json", R"({"id": "r1", "projectId": "p1"})");
    const std::string link = data + "/" + c.link;
    // Opening has already made the top-level folders, and create_symlink fails on a name that is
    // taken, so whatever stands there is cleared first.
    std::filesystem::remove_all(link);
    std::filesystem::create_symlink(decoy + "/" + c.target, link);
    // Both snapshots are taken after the link is planted and before the reset, so any difference
    // comes from the reset alone.
    const auto decoy_before = tree_snapshot(decoy);
    const auto data_before = tree_snapshot(data);

    auto purged = (*store)->purge_projects_and_tasks();

    EXPECT_EQ(tree_snapshot(decoy), decoy_before);
    if (c.refused) {
      ASSERT_FALSE(purged.has_value());
      EXPECT_EQ(purged.error().display(),
                link +
                    ": is a symbolic link, and the reset removes nothing outside the data "
                    "folder; nothing was erased");
      // Equal snapshots show that the links are checked ahead of the first removal: even with
      // task_groups as the link, the task files are still there.
      EXPECT_EQ(tree_snapshot(data), data_before);
      continue;
    }
    ASSERT_TRUE(purged.has_value()) << purged.error().display();
    for (const char* gone : {"tasks/a.json", "p1", "p2", "reminders/r1.json"})
      EXPECT_FALSE(path_exists(data + "/" + gone)) << gone;
    // Of the links that are not refused, the one standing for a whole project folder stays. The
    // others go, either by themselves or with the project folder around them.
    EXPECT_EQ(path_exists(link), std::string(c.link) == "linked");
  }
}

// Tasks are cleared before projects, so an error in the tasks folder ends the reset while the
// project folders are still complete.
TEST(StorePurge, TaskFailureComesFirstAndSparesTheProjects) {
  TempFolder dir;
  const std::string data = dir / "data";
  auto store = open_at(data);
  ASSERT_TRUE(store.has_value());
  put_file(data + "/p1/project.json", R"({"id": "p1"})");
  // This remove takes just an empty folder, which tasks is right after opening; the name is then
  // free for the file.
  std::filesystem::remove(data + "/tasks");
  put_file(data + "/tasks", "the tasks folder is now a file");

  auto purged = (*store)->purge_projects_and_tasks();
  ASSERT_FALSE(purged.has_value());
  ASSERT_TRUE(purged.error().is<StoreError::Io>());
  EXPECT_EQ(purged.error().get_if<StoreError::Io>()->path, data + "/tasks");
  EXPECT_TRUE(path_exists(data + "/p1/project.json"));
}

// Creates one record through each of four accessors and looks for the file in the folder of its
// kind. The page, status and task have no id and all receive "id", which does not clash because
// each lies in another folder.
TEST(StoreRepositories, EachAccessorWorksInItsKindsFolder) {
  TempFolder dir;
  const std::string data = dir / "data";
  auto opened = open_at(data);
  ASSERT_TRUE(opened.has_value());
  const Repositories& repos = **opened;

  domain::Project project;
  project.id = "p1";
  ASSERT_TRUE(repos.projects().create(project).has_value());
  domain::WikiPage page;
  page.project_id = "p1";
  auto created_page = repos.wiki().create(page);
  ASSERT_TRUE(created_page.has_value()) << created_page.error().display();
  auto created_status = repos.statuses().create(domain::Status{"", "Open"});
  ASSERT_TRUE(created_status.has_value()) << created_status.error().display();
  auto created_task = repos.tasks().create(domain::Task{});
  ASSERT_TRUE(created_task.has_value()) << created_task.error().display();

  EXPECT_TRUE(path_exists(data + "/p1/project.json"));
  EXPECT_TRUE(path_exists(data + "/p1/wiki/id.json"));
  EXPECT_TRUE(path_exists(data + "/statuses/id.json"));
  EXPECT_TRUE(path_exists(data + "/tasks/id.json"));
  EXPECT_EQ(repos.statuses().list()->size(), 1u);
  EXPECT_EQ(repos.tasks().list_all()->size(), 1u);
  EXPECT_EQ(repos.wiki().list("p1")->size(), 1u);
  EXPECT_EQ(repos.projects().list()->size(), 1u);

  // The reset goes through the store while the checks go through the same repositories as before,
  // so these must notice files removed since they last listed them.
  ASSERT_TRUE((*opened)->purge_projects_and_tasks().has_value());
  EXPECT_TRUE(repos.tasks().list_all()->empty());
  EXPECT_TRUE(repos.projects().list()->empty());
  EXPECT_EQ(repos.statuses().list()->size(), 1u);
}

// A run of writes held back: its own reads see them, nothing is on disk until its end, and then
// every file is written; a failure part-way leaves the files before the failing one written and
// those after it as they were, as one write after another would.
TEST(StoreWriteInOneBatch, ReadsSeeHeldWritesAndTheEndWritesThemInOrder) {
  // Both runs make the same writes; they differ in whether tasks/b.json can be replaced when the
  // batch ends.
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "a file cannot be replaced" : "all written");
    TempFolder dir;
    const std::string data = dir / "data";
    auto opened = open_at(data);
    ASSERT_TRUE(opened.has_value());
    const Store& store = **opened;
    if (fails)
      put_folder(data + "/tasks/b.json/inside");  // a full folder cannot be renamed over
    std::vector<std::string> seen_inside;
    // The lambda returns early on an error, and its own success does not settle the result: the
    // files are written after it returns, so a failed write shows up in result.
    auto result = store.write_in_one_batch([&]() -> StoreResult<void> {
      domain::Project project;
      project.id = "p";
      if (auto made = store.projects().create(project); !made)
        return std::unexpected(made.error());
      for (const char* id : {"a", "b", "c"}) {
        domain::Task task;
        task.id = id;
        task.project_id = "p";
        if (auto made = store.tasks().create(task); !made)
          return std::unexpected(made.error());
      }
      domain::WikiPage page;
      page.id = "w";
      page.project_id = "p";
      if (auto made = store.wiki().create(page); !made)
        return std::unexpected(made.error());
      domain::NodeList nodes(1);
      // Works on a page that exists just as a held write, so this change succeeds only if the
      // lookup of "w" sees writes still held back.
      if (auto set = store.wiki().set_nodes("w", nodes, std::nullopt); !set)
        return std::unexpected(set.error());
      auto listed = store.tasks().list_all();
      if (!listed)
        return std::unexpected(listed.error());
      for (const domain::Task& task : *listed)
        seen_inside.push_back(task.id + "@" + std::to_string(task.position));
      seen_inside.push_back(std::to_string(store.projects().list()->size()));
      seen_inside.push_back(std::to_string(store.wiki().get("w")->nodes.size()));
      EXPECT_FALSE(path_exists(data + "/tasks/a.json")) << "written before the end";
      EXPECT_FALSE(path_exists(data + "/p/project.json")) << "written before the end";
      return {};
    });
    // Expected in both runs, because the blocked file matters only at the end. Each create sees
    // the held tasks before it, which gives 1024, 2048 and 3072; the last two entries count one
    // project and one node.
    EXPECT_EQ(seen_inside, (std::vector<std::string>{"a@1024.000000", "b@2048.000000",
                                                     "c@3072.000000", "1", "1"}));
    if (!fails) {
      ASSERT_TRUE(result.has_value()) << result.error().display();
      EXPECT_EQ(store.tasks().list_all()->size(), 3u);
      EXPECT_EQ(store.wiki().get("w")->nodes.size(), 1u);
      EXPECT_TRUE(path_exists(data + "/p/project.json"));
    } else {
      ASSERT_FALSE(result.has_value());
      // Renaming a file over a folder gives EISDIR, and the error names the record's final path,
      // not that of a temporary file.
      EXPECT_EQ(
          result.error().display(),
          data + "/tasks/b.json: " + std::error_code(EISDIR, std::generic_category()).message());
      // The order of writing was project, a, b, c, page. The project and a came before the failure
      // and are on disk; c and the page came after it and are not, and no temporary file for c is
      // left.
      EXPECT_TRUE(path_exists(data + "/p/project.json"));
      EXPECT_TRUE(path_exists(data + "/tasks/a.json"));
      EXPECT_FALSE(path_exists(data + "/tasks/c.json"));
      EXPECT_FALSE(path_exists(data + "/p/wiki/w.json"));
      EXPECT_FALSE(path_exists(data + "/tasks/c.json.tmp"));
    }
  }
}

// Probes the locks with the try functions, which answer at once where a blocking call would hang
// the test. A try that succeeds takes the lock, so each expected success is followed by its
// unlock.
TEST(KindLocks, ReadsShareWritesExcludeAndKindsAreIndependent) {
  TempFolder dir;
  auto store = open_at(dir / "data");
  ASSERT_TRUE(store.has_value());
  const KindStore& tasks = (*store)->kind(Kind::tasks);
  const KindStore& reminders = (*store)->kind(Kind::reminders);
  {
    auto reading = lock::read(tasks);
    EXPECT_TRUE(tasks.lock().try_lock_shared());
    tasks.lock().unlock_shared();
    // A reader lets other readers in but keeps a writer out.
    EXPECT_FALSE(tasks.lock().try_lock());
  }
  {
    auto writing = lock::write(tasks);
    EXPECT_FALSE(tasks.lock().try_lock_shared());
    // Each kind has a lock of its own, so writing tasks does not hold up reminders.
    EXPECT_TRUE(reminders.lock().try_lock());
    reminders.lock().unlock();
  }
  // Both guards have left their scopes, and an exclusive lock is possible only if each released
  // what it took.
  EXPECT_TRUE(tasks.lock().try_lock());
  tasks.lock().unlock();
}

// These names are folders in existing data, so changing one would leave its records unfound.
// Projects have the empty name because their folders lie directly in the data folder. The
// comparison also fixes the order of kAllKinds.
TEST(KindFolderNames, AreTheFixedNames) {
  std::vector<std::string> names;
  for (Kind kind : kAllKinds)
    names.emplace_back(kind_folder_name(kind));
  EXPECT_THAT(names, ::testing::ElementsAre("", "wiki", "meetings", "actors", "tasks", "topics",
                                            "standups", "task_groups", "statuses", "deadlines",
                                            "reminders", "threads", "messages"));
}

}  // namespace
}  // namespace store
