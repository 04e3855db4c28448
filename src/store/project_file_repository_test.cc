/*
 * Runs a ProjectFileRepository over a folder on disk and checks both its answers and the files it
 * leaves behind. Most stored projects are laid down with put, which goes round the repository, so
 * a test picks the stamps and nodes that the call under test then meets. Results are read back
 * through get or straight from the file system, and failures are told apart as NotFound, Decode or
 * Io, the last two also by their path.
 */
#include "store/project_file_repository.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/kind_repository_test_support.h"

namespace store {
namespace {

using testing::at_seconds;
using testing::DataFolder;
using testing::file_text;
using testing::paragraph;
using testing::path_exists;
using testing::put_file;
using testing::put_folder;

// Both times start equal, and the single node takes its id from the project: project("p", ...)
// holds node "n-p", so a test can recognise stored nodes afterwards.
domain::Project project(std::string id, gocompat::json::GoTime created) {
  domain::Project p;
  p.id = std::move(id);
  p.name = "P " + p.id;
  p.created_at = created;
  p.updated_at = created;
  p.nodes.push_back(paragraph("n-" + p.id));
  return p;
}

// Members are initialised in declaration order and each needs the one before: the kind comes from
// the folder, and the repository keeps a reference to the kind. Reordering them would use a member
// before it exists.
class ProjectFileRepositoryTest : public ::testing::Test {
 protected:
  DataFolder folder;
  std::unique_ptr<KindStore> kind = folder.kind("");
  ProjectFileRepository projects{*kind};

  // Uses up no clock reading, so the first stamp a repository call makes afterwards is still
  // DataFolder::reading(0).
  void put(const domain::Project& p) { folder.put(p.id + "/project.json", p); }
};

TEST_F(ProjectFileRepositoryTest, ListHoldsOnlyFoldersWithProjectJsonInCreatedOrder) {
  put(project("b", at_seconds(100)));
  put(project("a", at_seconds(100)));
  // Put last but with the smallest time, so it must be listed first; "a" and "b" share a time, so
  // the id decides between them.
  put(project("early", at_seconds(50, 0, 3600)));
  put_file(folder.at("loose.json"), "{}");
  put_file(folder.at("_backup/wiki/w.json"), "{}");
  put_folder(folder.at("tasks"));
  auto list = projects.list();
  ASSERT_TRUE(list.has_value()) << list.error().display();
  std::vector<std::string> ids;
  for (const auto& p : *list) {
    ids.push_back(p.id);
    EXPECT_TRUE(p.nodes.empty());
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"early", "a", "b"}));
  // The list drops nodes from its answer only; the stored file still has its one node.
  EXPECT_EQ(projects.get("a")->nodes.size(), 1u);
}

TEST_F(ProjectFileRepositoryTest, BrokenProjectFileFailsTheListOnly) {
  put(project("good", at_seconds(1)));
  // The text stops after the key, so the file is present but cannot be decoded: exists succeeds
  // while get and list fail.
  put_file(folder.at("bad/project.json"), "{\"id\":");
  auto list = projects.list();
  ASSERT_FALSE(list.has_value());
  const auto* decode = list.error().get_if<StoreError::Decode>();
  ASSERT_NE(decode, nullptr) << list.error().display();
  EXPECT_EQ(decode->path, folder.at("bad/project.json"));
  EXPECT_TRUE(projects.get("good").has_value());
  EXPECT_TRUE(projects.get("bad").error().is<StoreError::Decode>());
  // It still stands: records may be made into it and its removal finds it.
  EXPECT_TRUE(projects.exists("bad").has_value());
}

TEST_F(ProjectFileRepositoryTest, ListOfAMissingDataFolderIsAnIoErrorNamingIt) {
  std::filesystem::remove_all(folder.data);
  auto list = projects.list();
  ASSERT_FALSE(list.has_value());
  const auto* io = list.error().get_if<StoreError::Io>();
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->path, folder.data);
}

TEST_F(ProjectFileRepositoryTest, CreateStampsBothTimesAndReplacesAnExistingProject) {
  domain::Project fresh;
  fresh.name = "fresh";
  // A caller's time that create must overwrite with the clock's first reading.
  fresh.created_at = at_seconds(1);
  auto made = projects.create(fresh);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->id, "id-1");
  EXPECT_EQ(made->created_at, DataFolder::reading(0));
  EXPECT_EQ(made->updated_at, made->created_at);
  EXPECT_EQ(projects.get("id-1")->name, "fresh");

  put(project("p", at_seconds(1)));
  put_file(folder.at("p/wiki/w.json"), "{}");
  // Carries no nodes, so the empty list read back shows that create replaces the whole record,
  // where update would have kept "n-p".
  domain::Project again;
  again.id = "p";
  again.name = "again";
  ASSERT_TRUE(projects.create(again).has_value());
  EXPECT_EQ(projects.get("p")->name, "again");
  EXPECT_TRUE(projects.get("p")->nodes.empty());
  EXPECT_TRUE(path_exists(folder.at("p/wiki/w.json")));
}

TEST_F(ProjectFileRepositoryTest, UpdateKeepsCreatedAtAndNodes) {
  put(project("p", at_seconds(10)));
  // The time 999 and the emptied nodes must both lose to what is stored, 10 and "n-p", while the
  // name and sections must win.
  domain::Project change = project("p", at_seconds(999));
  change.nodes.clear();
  change.name = "renamed";
  change.sections = std::vector<std::string>{"wiki"};
  ASSERT_TRUE(projects.update(change).has_value());
  auto now = projects.get("p");
  EXPECT_EQ(now->created_at, at_seconds(10));
  ASSERT_EQ(now->nodes.size(), 1u);
  EXPECT_EQ(now->nodes[0]->id, "n-p");
  EXPECT_EQ(now->updated_at, DataFolder::reading(0));
  EXPECT_EQ(now->name, "renamed");
  EXPECT_EQ(now->sections, (std::vector<std::string>{"wiki"}));

  auto missing = projects.update(project("ghost", at_seconds(1)));
  EXPECT_TRUE(missing.error().is<StoreError::NotFound>());
  // A refused update must not leave a new folder behind.
  EXPECT_FALSE(path_exists(folder.at("ghost")));
}

TEST_F(ProjectFileRepositoryTest, SetNodesTakesTheGivenInstantOrKeepsTheStoredOne) {
  put(project("p", at_seconds(1000)));
  // The second entry is empty on purpose: it must keep its place through writing and reading,
  // giving two entries with no value in nodes[1].
  domain::NodeList nodes{paragraph("x"), std::nullopt};
  auto kept = projects.set_nodes("p", nodes, std::nullopt);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->size(), 2u);
  EXPECT_EQ(projects.get("p")->updated_at, at_seconds(1000));
  ASSERT_TRUE(projects.set_nodes("p", nodes, at_seconds(5, 7, -3600)).has_value());
  auto now = projects.get("p");
  EXPECT_EQ(now->updated_at, at_seconds(5, 7, -3600));
  ASSERT_EQ(now->nodes.size(), 2u);
  EXPECT_FALSE(now->nodes[1].has_value());
  EXPECT_TRUE(projects.set_nodes("ghost", nodes, std::nullopt).error().is<StoreError::NotFound>());
}

TEST_F(ProjectFileRepositoryTest, RemoveActsOnlyOnFoldersHoldingProjectJson) {
  put(project("p", at_seconds(1)));
  put_file(folder.at("p/wiki/w.json"), "{}");
  put_file(folder.at("p/attachments/f.bin"), "x");
  // Holds a record but no project.json, so every call must treat it as no project and leave its
  // file alone.
  put_file(folder.at("leftover/wiki/w.json"), "{}");
  EXPECT_TRUE(projects.remove("leftover").error().is<StoreError::NotFound>());
  EXPECT_TRUE(path_exists(folder.at("leftover/wiki/w.json")));
  EXPECT_TRUE(projects.get("leftover").error().is<StoreError::NotFound>());
  EXPECT_TRUE(projects.exists("leftover").error().is<StoreError::NotFound>());
  EXPECT_TRUE(projects.exists("p").has_value());
  ASSERT_TRUE(projects.remove("p").has_value());
  EXPECT_FALSE(path_exists(folder.at("p")));
  EXPECT_TRUE(projects.remove("p").error().is<StoreError::NotFound>());
  EXPECT_TRUE(projects.exists("p").error().is<StoreError::NotFound>());
}

TEST_F(ProjectFileRepositoryTest, IdsThatAreNotPlainElementsNameNothing) {
  put(project("p", at_seconds(1)));
  // A decoy above the projects: it must still read "{}" after every id has been tried, "..", in
  // particular.
  put_file(folder.temp / "project.json", "{}");
  // The explicit length 2 keeps the NUL in the id; without it the string would end at "p" and name
  // the project that exists.
  const std::string bad_ids[] = {"..", ".", "p/..", "a/b", "a\\b", "a:b", std::string("p\0", 2),
                                 ""};
  for (const std::string& id : bad_ids) {
    SCOPED_TRACE(::testing::PrintToString(id));
    EXPECT_TRUE(projects.get(id).error().is<StoreError::NotFound>());
    EXPECT_TRUE(projects.exists(id).error().is<StoreError::NotFound>());
    EXPECT_TRUE(projects.update(project(id, at_seconds(1))).error().is<StoreError::NotFound>());
    EXPECT_TRUE(projects.set_nodes(id, {}, std::nullopt).error().is<StoreError::NotFound>());
    EXPECT_TRUE(projects.remove(id).error().is<StoreError::NotFound>());
    // An empty id is valid for create alone, which fills it in instead of refusing it.
    if (!id.empty()) {
      EXPECT_TRUE(projects.create(project(id, at_seconds(1))).error().is<StoreError::NotFound>());
    }
  }
  EXPECT_EQ(*file_text(folder.temp / "project.json"), "{}");
  EXPECT_TRUE(path_exists(folder.at("p/project.json")));
  // Creating "a/b" must fail before any part of that path is made.
  EXPECT_FALSE(path_exists(folder.at("a")));
}

TEST_F(ProjectFileRepositoryTest, RemoveAllProjectsLeavesEverythingElse) {
  put(project("p", at_seconds(1)));
  put(project("q", at_seconds(2)));
  put_file(folder.at("q/meetings/m.json"), "{}");
  put_file(folder.at("_backup/wiki/w.json"), "{}");
  put_file(folder.at("loose.json"), "{}");
  put_folder(folder.at("reminders"));
  ASSERT_TRUE(projects.remove_all_projects().has_value());
  EXPECT_FALSE(path_exists(folder.at("p")));
  EXPECT_FALSE(path_exists(folder.at("q")));
  EXPECT_TRUE(path_exists(folder.at("_backup/wiki/w.json")));
  EXPECT_TRUE(path_exists(folder.at("loose.json")));
  EXPECT_TRUE(path_exists(folder.at("reminders")));
}

TEST_F(ProjectFileRepositoryTest, RemoveAllProjectsTriesEveryFolderAndReportsTheFirstFailure) {
  for (const char* id : {"a", "b", "c"})
    put(project(id, at_seconds(1)));
  put_file(folder.at("b/wiki/w.json"), "{}");
  // A file that cannot be deleted makes the removal of its project folder "b" fail.
  testing::ImmutableFile stuck(folder.at("b/wiki/w.json"));
  if (!stuck.active())
    GTEST_SKIP() << "files cannot be made immutable here";
  auto result = projects.remove_all_projects();
  ASSERT_FALSE(result.has_value());
  const auto* io = result.error().get_if<StoreError::Io>();
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->path, folder.at("b"));
  // Both other projects are gone, so the failure on "b" did not end the run.
  EXPECT_FALSE(path_exists(folder.at("a")));
  EXPECT_FALSE(path_exists(folder.at("c")));

  // Io here, not NotFound, shows that "b" still holds its project.json after the failed run, so
  // its removal can be tried again.
  auto single = projects.remove("b");
  ASSERT_FALSE(single.has_value());
  EXPECT_EQ(single.error().get_if<StoreError::Io>()->path, folder.data + "/b");
}

}  // namespace
}  // namespace store
