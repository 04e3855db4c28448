/*
 * Tests the file-backed task store against a real folder on disk, from placing new tasks to
 * emptying the whole folder. Tests seed task files directly, past the repository, then call it and
 * compare what it returns with what the files hold afterwards, often byte for byte. The clock and
 * the id source are predictable, so expected times are written as reading(n), counted from zero,
 * and expected ids as literals such as id-1. That makes the order of calls matter: an extra
 * operation that reads the clock or draws an id shifts the values expected later in the same test.
 */
#include "store/task_file_repository.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "store/fs.h"
#include "store/kind_repository_test_support.h"

namespace store {
namespace {

using testing::at_seconds;
using testing::DataFolder;
using testing::file_text;
using testing::ids_of;
using testing::path_exists;
using testing::put_file;
using testing::put_folder;

// Builds a record with equal creation and change times and every field not named here at its
// default. The large-folder test compares whole records with a second call of this helper, so its
// result must depend on its arguments alone.
domain::Task task(std::string id, std::string project, double position,
                  gocompat::json::GoTime created) {
  domain::Task t;
  t.id = std::move(id);
  t.project_id = std::move(project);
  t.priority = "none";
  t.position = position;
  t.created_at = created;
  t.updated_at = created;
  return t;
}

// Gives a test its own data folder with a tasks repository over it; GoogleTest builds a new
// fixture object for every test, so neither files nor clock readings carry over.
class TaskFileRepositoryTest : public ::testing::Test {
 protected:
  // The order of these three members matters: the kind is made from the folder, and the repository
  // keeps a reference to the kind. Members are destroyed in reverse, so the repository goes before
  // what it refers to.
  DataFolder folder;
  std::unique_ptr<KindStore> kind = folder.kind("tasks");
  TaskFileRepository tasks{*kind};

  // Writes the record as given, without the repository's rules: position, times and checklist stay
  // as the test set them. To the repository this is a change made by another program.
  void put(const domain::Task& t) { folder.put("tasks/" + t.id + ".json", t); }
  // Uses EXPECT because a GoogleTest ASSERT cannot be used in a function that returns a value. On
  // failure the test is marked failed and goes on with an empty task instead of reading an error
  // result as a task.
  domain::Task stored(const std::string& id) {
    auto t = tasks.get(id);
    EXPECT_TRUE(t.has_value()) << id;
    return t.value_or(domain::Task{});
  }
};

TEST_F(TaskFileRepositoryTest, CreatePlacesTheTaskAfterTheLastOfAllProjects) {
  domain::Task first;
  first.title = "first";
  // The position, creation time and checklist set here must all be ignored: the new task gets 1024
  // instead of 77, the first clock reading and an empty checklist.
  first.position = 77;
  first.created_at = at_seconds(5);
  first.checklist.push_back({"c1", "item", false});
  auto made = tasks.create(first);
  ASSERT_TRUE(made.has_value()) << made.error().display();
  EXPECT_EQ(made->id, "id-1");
  EXPECT_EQ(made->position, 1024.0);
  EXPECT_EQ(made->created_at, DataFolder::reading(0));
  EXPECT_EQ(made->updated_at, made->created_at);
  EXPECT_TRUE(made->checklist.empty());
  EXPECT_EQ(stored("id-1").position, 1024.0);

  // This task belongs to another project than the next one created, yet it still sets the place:
  // 5000.5 + 1024 = 6024.5. Positions are handed out across all projects.
  put(task("other", "p2", 5000.5, at_seconds(1)));
  domain::Task next;
  next.project_id = "p1";
  auto placed = tasks.create(next);
  ASSERT_TRUE(placed.has_value());
  EXPECT_EQ(placed->position, 6024.5);
}

// Creates one after another while other programs change the folder between them: each new task
// goes after the task that the whole folder, listed and sorted afresh, puts last.
TEST_F(TaskFileRepositoryTest, CreateFollowsTheLastTaskThroughOutsideChanges) {
  put(task("m", "p", 100, at_seconds(1)));
  put(task("n", "p", 200, at_seconds(1)));
  const std::string dir = folder.at("tasks") + "/";
  // One step of outside interference: `what` labels a failure, and `make` alters the folder
  // without telling the repository.
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  // The steps run in sequence on one folder and one repository, and the task created after each
  // step stays for the next. Reordering them changes what each one meets.
  const std::vector<Change> changes = {
      {"none", [] {}},
      {"the last task moved to the front", [&] { put(task("n", "p", -5, at_seconds(1))); }},
      {"the last task removed", [&] { ASSERT_EQ(::unlink((dir + "n.json").c_str()), 0); }},
      {"a task far behind added", [&] { put(task("z", "p", 1e9, at_seconds(1))); }},
      {"a tie with the last, sorted by its later creation",
       [&] { put(task("a", "p", 1e9, at_seconds(2))); }},
      {"every task removed",
       [&] {
         // The folder is put back at once, since a missing folder fails the listing with Io, while
         // an empty one is a valid start that gives 1024.
         std::filesystem::remove_all(dir);
         put_folder(dir);
       }},
      {"a task written under the name of another",
       [&] {
         put(task("y", "p", 7, at_seconds(1)));
         // Leaves k.json holding a record whose id is y, so file name and record disagree. Create
         // must treat such a file just as the listing does.
         ASSERT_EQ(::rename((dir + "y.json").c_str(), (dir + "k.json").c_str()), 0);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    // The listing is taken before the create, because the new task would itself become the last
    // one. In the first round m is at 100 and n at 200, so 1224 is expected; after the folder is
    // emptied, 1024 is.
    auto all = tasks.list_all();
    ASSERT_TRUE(all.has_value());
    const double expected = all->empty() ? 1024.0 : all->back().position + 1024.0;
    auto made = tasks.create(domain::Task{});
    ASSERT_TRUE(made.has_value()) << made.error().display();
    EXPECT_EQ(made->position, expected);
  }
  // Task files that do not decode fail the create as the listing does, with the first by name
  // though it was written last, and then no more.
  put_file(dir + "bad2.json", "{");
  put_file(dir + "bad1.json", "{");
  // Both files are broken and bad2.json was written first, so reporting in order of writing or
  // discovery would name the wrong file. The error must name bad1.json, the first by name.
  auto failed = tasks.create(domain::Task{});
  ASSERT_FALSE(failed.has_value());
  const auto* decode = failed.error().get_if<StoreError::Decode>();
  ASSERT_NE(decode, nullptr) << failed.error().display();
  EXPECT_EQ(decode->path, dir + "bad1.json");
  EXPECT_EQ(failed.error().display(), tasks.list_all().error().display());
  // A second attempt must fail too: having reported the broken files once must not make the kept
  // order pass as up to date.
  EXPECT_FALSE(tasks.create(domain::Task{}).has_value());
  ASSERT_EQ(::unlink((dir + "bad1.json").c_str()), 0);
  ASSERT_EQ(::unlink((dir + "bad2.json").c_str()), 0);
  // With both files gone, create must recover in the same repository object and again agree with a
  // fresh listing.
  auto all = tasks.list_all();
  ASSERT_TRUE(all.has_value());
  auto made = tasks.create(domain::Task{});
  ASSERT_TRUE(made.has_value()) << made.error().display();
  EXPECT_EQ(made->position, all->back().position + 1024.0);
}

// Stored words match exactly: a capital letter, a trailing space or an empty text gives "none".
// Each case goes through create and then update, since both must convert the word.
TEST_F(TaskFileRepositoryTest, PriorityIsStoredAsItsWordOrNone) {
  struct Case {
    std::string given, stored;
  } cases[] = {{"urgent", "urgent"}, {"low", "low"},    {"High", "none"},
               {"urgent ", "none"},  {"bogus", "none"}, {"", "none"}};
  for (const Case& c : cases) {
    domain::Task t;
    t.priority = c.given;
    auto made = tasks.create(t);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(stored(made->id).priority, c.stored) << c.given;
    // Create worked on a copy, so `t` still has an empty id here; the drawn id has to be filled in
    // before update can find the file.
    t.id = made->id;
    t.priority = c.given;
    ASSERT_TRUE(tasks.update(t).has_value());
    EXPECT_EQ(stored(made->id).priority, c.stored) << "update " << c.given;
  }
}

// The replaced task still counts when the place is chosen: t1 stood at 1024, so its replacement
// goes to 1024 + 1024 = 2048, though it ends up as the only task.
TEST_F(TaskFileRepositoryTest, CreateWithAnExistingIdReplacesTheFile) {
  put(task("t1", "p", 1024, at_seconds(1)));
  domain::Task again;
  again.id = "t1";
  again.title = "again";
  ASSERT_TRUE(tasks.create(again).has_value());
  auto all = tasks.list_all();
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 1u);
  EXPECT_EQ((*all)[0].title, "again");
  EXPECT_EQ((*all)[0].position, 2048.0);
}

TEST_F(TaskFileRepositoryTest, UpdateKeepsStoredPositionChecklistAndCreatedAt) {
  domain::Task original = task("t1", "p", 3000, at_seconds(100));
  original.checklist.push_back({"c", "keep me", true});
  put(original);

  // The caller sends a different position, creation time and checklist to show that the stored
  // ones win, while title, project and status are taken from the caller.
  domain::Task change = task("t1", "q", 1, at_seconds(999));
  change.title = "renamed";
  change.status_id = "s";
  change.checklist.clear();
  auto written = tasks.update(change);
  ASSERT_TRUE(written.has_value());
  domain::Task now = stored("t1");
  EXPECT_EQ(now.position, 3000);
  EXPECT_EQ(now.created_at, at_seconds(100));
  ASSERT_EQ(now.checklist.size(), 1u);
  EXPECT_EQ(now.checklist[0].text, "keep me");
  // Seeding through put takes no reading from the clock, so the update's stamp is the very first
  // one.
  EXPECT_EQ(now.updated_at, DataFolder::reading(0));
  EXPECT_EQ(now.title, "renamed");
  EXPECT_EQ(now.project_id, "q");
  EXPECT_EQ(now.status_id, "s");

  auto missing = tasks.update(task("nope", "p", 1, at_seconds(1)));
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().is<StoreError::NotFound>());
  // A failed update must not create the file it was asked to rewrite.
  EXPECT_FALSE(path_exists(folder.at("tasks/nope.json")));
}

TEST_F(TaskFileRepositoryTest, ListsAreInTaskOrder) {
  // Equal positions fall back to the instant (offsets ignored), then the id.
  put(task("late", "p", 2.0, at_seconds(36000)));
  // These two share position 1.0, so the creation time decides: 28800 comes before 32400, whatever
  // order they were written in.
  put(task("nine", "p", 1.0, at_seconds(32400)));
  put(task("eight", "p", 1.0, at_seconds(28800)));
  // Position and creation time are equal for b, a10 and a1, which leaves the id. Ids compare as
  // text, so a1 comes before a10, its own extension, and both before b.
  put(task("b", "p", 0.5, at_seconds(10)));
  put(task("a10", "p", 0.5, at_seconds(10)));
  put(task("a1", "p", 0.5, at_seconds(10)));
  // The instant is 36000 - 7200 = 28800, later than the 25200 of utc7, so plus2 sorts second.
  // Falling through to the id would put plus2 first.
  put(task("plus2", "p", 0.25, at_seconds(36000 - 7200, 0, 7200)));
  put(task("utc7", "p", 0.25, at_seconds(25200)));
  put(task("loose", "", 0.0, at_seconds(1)));
  auto all = tasks.list_all();
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(ids_of(*all), (std::vector<std::string>{"loose", "utc7", "plus2", "a1", "a10", "b",
                                                    "eight", "nine", "late"}));
  // The shared list holds the same tasks in the same order.
  auto shared = tasks.list_all_shared();
  ASSERT_TRUE(shared.has_value());
  ASSERT_EQ(shared->size(), all->size());
  for (std::size_t i = 0; i < all->size(); ++i)
    EXPECT_EQ(*(*shared)[i], (*all)[i]) << i;
  // An empty project id selects the tasks of no project, not every task; nine tasks are stored and
  // only "loose" has none.
  auto none = tasks.list_for_project("");
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(ids_of(*none), (std::vector<std::string>{"loose"}));
  auto p = tasks.list_for_project("p");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->size(), 8u);
  auto unknown = tasks.list_for_project("zzz");
  ASSERT_TRUE(unknown.has_value());
  EXPECT_TRUE(unknown->empty());
}

TEST_F(TaskFileRepositoryTest, OneBrokenFileFailsListsAndCreate) {
  put(task("t", "p", 1, at_seconds(1)));
  // Two files are broken in different ways so that the message shows which was reported: a.json
  // holds an array, b.json is cut short, and a.json comes first by name.
  put_file(folder.at("tasks/b.json"), "{");
  put_file(folder.at("tasks/a.json"), "[1]");
  put_file(folder.at("tasks/x.json.tmp"), "{");
  // This name sorts before a.json, so if hidden files were read, the error would name this one
  // instead.
  put_file(folder.at("tasks/.hidden.json"), "{");
  put_folder(folder.at("tasks/dir.json"));
  auto expect_decode_of_a = [&](const StoreError& e) {
    const auto* decode = e.get_if<StoreError::Decode>();
    // An ASSERT in a lambda leaves only the lambda, which is enough here to keep the null pointer
    // from being used below.
    ASSERT_NE(decode, nullptr) << e.display();
    EXPECT_EQ(decode->path, folder.at("tasks/a.json"));
    EXPECT_EQ(e.display(), folder.at("tasks/a.json") + ": cannot read array into struct");
  };
  expect_decode_of_a(tasks.list_all().error());
  expect_decode_of_a(tasks.list_all_shared().error());
  expect_decode_of_a(tasks.list_for_project("p").error());
  auto made = tasks.create(domain::Task{});
  ASSERT_FALSE(made.has_value());
  expect_decode_of_a(made.error());
  // The listing fails before anything is written, so the id the create would have used has no
  // file.
  EXPECT_FALSE(path_exists(folder.at("tasks/id-1.json")));
}

TEST_F(TaskFileRepositoryTest, MissingTasksFolderIsAnIoErrorForTheFolder) {
  // Unlike remove_all_tasks, which takes a missing folder as success, the lists must report it, so
  // that lost data is not shown as an empty list.
  std::filesystem::remove_all(folder.at("tasks"));
  for (auto result : {tasks.list_all(), tasks.list_for_project("")}) {
    ASSERT_FALSE(result.has_value());
    const auto* io = result.error().get_if<StoreError::Io>();
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->path, folder.at("tasks"));
    EXPECT_TRUE(fs::is_not_found(io->error));
  }
}

TEST_F(TaskFileRepositoryTest, SetPositionsChecksEveryPairBeforeWritingAny) {
  put(task("a", "p", 1, at_seconds(1)));
  put(task("c", "p", 3, at_seconds(1)));
  const std::string before_a = *file_text(folder.at("tasks/a.json"));

  // `not_found` picks the expected error: NotFound for an id without a task, Encode for a position
  // that cannot be written as JSON.
  struct Case {
    const char* what;
    std::vector<TaskPosition> pairs;
    bool not_found;
  } cases[] = {
      {"missing second", {{"a", 10}, {"missing", 20}, {"c", 30}}, true},
      {"bad id second", {{"a", 10}, {"../c", 20}}, true},
      {"unencodable second", {{"a", 10}, {"c", std::numeric_limits<double>::quiet_NaN()}}, false},
      {"infinite first", {{"a", INFINITY}, {"c", 30}}, false},
  };
  for (const Case& c : cases) {
    auto result = tasks.set_positions(c.pairs);
    ASSERT_FALSE(result.has_value()) << c.what;
    if (c.not_found)
      EXPECT_TRUE(result.error().is<StoreError::NotFound>()) << c.what;
    else
      EXPECT_TRUE(result.error().is<StoreError::Encode>()) << result.error().display();
    EXPECT_EQ(*file_text(folder.at("tasks/a.json")), before_a) << c.what;
    EXPECT_EQ(stored("c").position, 3) << c.what;
  }

  // The count is taken here instead of assuming whether the failed calls read the clock. Readings
  // are numbered from zero, so the next one has this count as its index.
  const auto readings = folder.clock->readings();
  // c is named twice and must take the later value, 7. Both tasks share one change time, so the
  // whole call stamps them from a single reading.
  ASSERT_TRUE(tasks.set_positions(std::vector<TaskPosition>{{"c", 5}, {"a", 6}, {"c", 7}}));
  domain::Task a = stored("a"), c = stored("c");
  EXPECT_EQ(a.position, 6);
  EXPECT_EQ(c.position, 7);
  EXPECT_EQ(a.updated_at, DataFolder::reading(readings));
  EXPECT_EQ(c.updated_at, a.updated_at);
  EXPECT_TRUE(tasks.set_positions({}).has_value());
}

// change_each writes each changed task as get, the same edit and update would, byte for byte
// (clock readings included), in one step; unknown and unchanged tasks keep their files.
TEST_F(TaskFileRepositoryTest, ChangeEachWritesWhatUpdateWouldTaskByTask) {
  // A second folder with its own clock and the same seed files serves as the reference: there the
  // same edit is made through get and update, one task at a time.
  DataFolder other;
  std::unique_ptr<KindStore> other_kind = other.kind("tasks");
  TaskFileRepository one_by_one{*other_kind};
  std::vector<domain::Task> seeded;
  for (int i = 0; i < 5; ++i) {
    domain::Task t =
        task("t" + std::to_string(i), i == 3 ? "" : "p", 1024.0 * (i + 1), at_seconds(100 + i));
    // The unknown word on t1 checks that change_each also converts the priority on writing, as
    // update does; otherwise the two files would differ.
    t.priority = i == 1 ? "someday" : "high";  // stored unchecked, written as its word or none
    t.group_id = "g";
    t.deadline_id = "d";
    t.checklist.push_back({"c" + std::to_string(i), "item", i % 2 == 0});
    seeded.push_back(t);
    put(t);
    other.put("tasks/" + t.id + ".json", t);
  }
  // The returned flag says whether the task changed. Returning false for t3, which has no project,
  // must keep its file as it is and its id out of the result.
  const auto edit = [](domain::Task& t) {
    if (t.project_id.empty())
      return false;
    t.project_id.clear();
    t.group_id.reset();
    t.deadline_id.reset();
    return true;
  };
  // The order is deliberately not the name order, and an unknown and a malformed id stand between
  // valid ones. Both are passed over without ending the step, unlike in set_positions, where
  // either fails the call.
  const std::vector<std::string> ids = {"t4", "t0", "ghost", "t3", "../t1", "t1", "t2"};
  auto changed = tasks.change_each(ids, edit);
  ASSERT_TRUE(changed.has_value()) << changed.error().display();
  EXPECT_EQ(*changed, (std::vector<std::string>{"t4", "t0", "t1", "t2"}));
  for (const std::string& id : ids) {
    auto t = one_by_one.get(id);
    // Skipping missing and unchanged tasks before update keeps this clock in step with the other
    // one, since update reads the clock for each task it writes.
    if (t && edit(*t)) {
      ASSERT_TRUE(one_by_one.update(*t).has_value());
    }
  }
  for (const domain::Task& t : seeded) {
    SCOPED_TRACE(t.id);
    EXPECT_EQ(file_text(folder.at("tasks/" + t.id + ".json")),
              file_text(other.at("tasks/" + t.id + ".json")));
  }
  // Readings go to written tasks in the order of the ids: t4 gets 0, t0 gets 1, t1 gets 2 and t2
  // gets 3. The skipped ids use none, and t3 keeps its seeded time, 100 + 3.
  EXPECT_EQ(stored("t4").updated_at, DataFolder::reading(0));
  EXPECT_EQ(stored("t2").updated_at, DataFolder::reading(3));
  EXPECT_EQ(stored("t3").updated_at, at_seconds(103));
}

// A task that cannot be read ends the step with its error, the tasks changed before it written
// and those after it untouched.
TEST_F(TaskFileRepositoryTest, ChangeEachStopsAtAnUnreadableTaskKeepingThoseBefore) {
  put(task("a", "p", 1, at_seconds(1)));
  put_file(folder.at("tasks/b.json"), "[1]");
  put(task("c", "p", 3, at_seconds(3)));
  const auto c_before = file_text(folder.at("tasks/c.json"));
  auto changed = tasks.change_each(std::vector<std::string>{"a", "b", "c"}, [](domain::Task& t) {
    t.title = "changed";
    return true;
  });
  ASSERT_FALSE(changed.has_value());
  EXPECT_EQ(changed.error().display(),
            folder.at("tasks/b.json") + ": cannot read array into struct");
  // The step is not all or nothing: a, handled before the broken b, keeps its new title, while c
  // was never reached.
  EXPECT_EQ(stored("a").title, "changed");
  EXPECT_EQ(file_text(folder.at("tasks/c.json")), c_before);
}

TEST_F(TaskFileRepositoryTest, RemoveReportsEveryFailure) {
  put(task("t", "p", 1, at_seconds(1)));
  ASSERT_TRUE(tasks.remove("t").has_value());
  EXPECT_FALSE(path_exists(folder.at("tasks/t.json")));
  EXPECT_TRUE(tasks.remove("t").error().is<StoreError::NotFound>());

  // A folder in a record file's place cannot be removed as a file.
  put_folder(folder.at("tasks/stuck.json/inner"));
  auto stuck = tasks.remove("stuck");
  ASSERT_FALSE(stuck.has_value());
  const auto* io = stuck.error().get_if<StoreError::Io>();
  ASSERT_NE(io, nullptr) << stuck.error().display();
  EXPECT_EQ(io->path, folder.at("tasks/stuck.json"));
}

TEST_F(TaskFileRepositoryTest, IdsThatAreNotPlainElementsNameNothing) {
  // These two files lie exactly where "../notes" and "a/b" would lead if ids were joined to the
  // folder unchecked. Their unchanged text at the end shows that no operation got through to them.
  put_file(folder.at("notes.json"), "{}");
  put_file(folder.at("tasks/a/b.json"), "{}");
  const std::string bad_ids[] = {
      "..", "../notes", "a/b", "a\\b", "a:b", ".", std::string("a\0b", 3), ""};
  for (const std::string& id : bad_ids) {
    SCOPED_TRACE(::testing::PrintToString(id));
    EXPECT_TRUE(tasks.get(id).error().is<StoreError::NotFound>());
    EXPECT_TRUE(tasks.update(task(id, "p", 1, at_seconds(1))).error().is<StoreError::NotFound>());
    EXPECT_TRUE(tasks.remove(id).error().is<StoreError::NotFound>());
    EXPECT_TRUE(tasks.file_path(id).error().is<StoreError::NotFound>());
    EXPECT_TRUE(
        tasks.set_positions(std::vector<TaskPosition>{{id, 1}}).error().is<StoreError::NotFound>());
    EXPECT_TRUE(
        tasks.update_checklist(id, [](auto items) -> StoreResult<decltype(items)> { return items; })
            .error()
            .is<StoreError::NotFound>());
    // Create is left out for the empty id, which there is a request to draw a new one; for the
    // other operations it names nothing.
    if (!id.empty()) {
      domain::Task t;
      t.id = id;
      EXPECT_TRUE(tasks.create(t).error().is<StoreError::NotFound>());
    }
  }
  EXPECT_EQ(*file_text(folder.at("notes.json")), "{}");
  EXPECT_EQ(*file_text(folder.at("tasks/a/b.json")), "{}");
  // This is the name the id "." would produce once ".json" is added to it.
  EXPECT_FALSE(path_exists(folder.at("tasks/..json")));
}

TEST_F(TaskFileRepositoryTest, UpdateChecklistAppliesTheChangeOrNothing) {
  domain::Task t = task("t", "p", 1, at_seconds(1));
  t.checklist.push_back({"c1", "one", false});
  put(t);
  const std::string before = *file_text(folder.at("tasks/t.json"));
  // The callback refuses by returning an error, which must reach the caller as it is and leave the
  // file's bytes unchanged.
  auto refused = tasks.update_checklist(
      "t",
      [](std::vector<domain::ChecklistItem>) -> StoreResult<std::vector<domain::ChecklistItem>> {
        return std::unexpected(StoreError(StoreError::Other{{"no"}}));
      });
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().display(), "no");
  EXPECT_EQ(*file_text(folder.at("tasks/t.json")), before);

  ASSERT_TRUE(tasks.update_checklist("t",
                                     [](std::vector<domain::ChecklistItem> items)
                                         -> StoreResult<std::vector<domain::ChecklistItem>> {
                                       items.push_back({"c2", "two", true});
                                       return items;
                                     }));
  domain::Task now = stored("t");
  ASSERT_EQ(now.checklist.size(), 2u);
  EXPECT_EQ(now.checklist[1].id, "c2");
  // The refused call came first, yet this is still reading 0: the clock is read only once the
  // change has been accepted.
  EXPECT_EQ(now.updated_at, DataFolder::reading(0));
  EXPECT_EQ(now.position, 1);
}

TEST_F(TaskFileRepositoryTest, RemoveAllTasksRemovesEveryFileButHiddenOnesAndFolders) {
  put(task("a", "p", 1, at_seconds(1)));
  put(task("z", "p", 2, at_seconds(1)));
  // Removal goes beyond record files: a leftover temporary file goes too, while the hidden file
  // and the folder below must stay.
  put_file(folder.at("tasks/a.json.tmp"), "x");
  put_file(folder.at("tasks/.keep"), "");
  put_folder(folder.at("tasks/sub"));
  ASSERT_TRUE(tasks.remove_all_tasks().has_value());
  EXPECT_FALSE(path_exists(folder.at("tasks/a.json")));
  EXPECT_FALSE(path_exists(folder.at("tasks/z.json")));
  EXPECT_FALSE(path_exists(folder.at("tasks/a.json.tmp")));
  EXPECT_TRUE(path_exists(folder.at("tasks/.keep")));
  EXPECT_TRUE(path_exists(folder.at("tasks/sub")));

  std::filesystem::remove_all(folder.at("tasks"));
  EXPECT_TRUE(tasks.remove_all_tasks().has_value());
}

TEST_F(TaskFileRepositoryTest, RemoveAllTasksEndsAtTheFirstFileThatStays) {
  for (const char* id : {"a", "b", "c", "d"})
    put(task(id, "p", 1, at_seconds(1)));
  // Two files are locked so that the reported path tells first from last: going on after b would
  // meet a second failure at c.
  testing::ImmutableFile b(folder.at("tasks/b.json"));
  testing::ImmutableFile c(folder.at("tasks/c.json"));
  // Making files immutable depends on the file system and on the rights of the process, so without
  // it the test is skipped rather than failed.
  if (!b.active() || !c.active())
    GTEST_SKIP() << "files cannot be made immutable here";
  auto result = tasks.remove_all_tasks();
  ASSERT_FALSE(result.has_value());
  const auto* io = result.error().get_if<StoreError::Io>();
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->path, folder.at("tasks/b.json"));
  EXPECT_FALSE(path_exists(folder.at("tasks/a.json")));
  EXPECT_TRUE(path_exists(folder.at("tasks/c.json")));
  // This is the telling check, since d could have been removed: it is still there because the
  // removal ended at b.
  EXPECT_TRUE(path_exists(folder.at("tasks/d.json")));

  auto single = tasks.remove("b");
  ASSERT_FALSE(single.has_value());
  EXPECT_TRUE(single.error().is<StoreError::Io>());
}

// A folder large enough to be read on several threads at once (when the test may run on more
// than one processor) answers every list and create as one read after another does: the records
// in task order, the first broken file in name order failing them all, and a copy of a record
// under another name passed over.
TEST_F(TaskFileRepositoryTest, ALargeFolderAnswersAsOneReadAfterAnother) {
  constexpr int kMany = 700;
  // The zero padding makes name order equal number order, t0000 to t0699, so the lowest broken
  // index is also the first broken file by name.
  const auto id_of = [](int i) {
    char id[16];
    std::snprintf(id, sizeof id, "t%04d", i);
    return std::string(id);
  };
  struct Case {
    const char* name;
    std::vector<int> broken;   // the tasks whose files hold no record
    bool copy_beside = false;  // a conflict copy of a task beside its file
  };
  const std::vector<Case> cases = {
      {"whole", {}, true},
      {"first broken", {0}},
      {"one broken in the middle", {350}},
      {"last broken", {kMany - 1}},
      {"broken early and late", {650, 40, 41}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFolder data;
    std::unique_ptr<KindStore> store = data.kind("tasks");
    TaskFileRepository repository{*store};
    for (int i = 0; i < kMany; ++i) {
      // Positions fall as the names rise, so that task order is not the files' order.
      data.put("tasks/" + id_of(i) + ".json",
               task(id_of(i), i % 2 == 0 ? "even" : "odd", 1024.0 * (kMany - i), at_seconds(i)));
    }
    // Two kinds of damage are mixed: even numbers get a text that is cut short, odd ones valid
    // JSON with a number where the title's text belongs. Both must come back as Decode.
    for (int i : c.broken)
      put_file(data.at("tasks/" + id_of(i) + ".json"), i % 2 == 0 ? "{" : R"({"title": 5})");
    if (c.copy_beside)
      data.put("tasks/" + id_of(3) + " (copy).json", task(id_of(3), "even", 1, at_seconds(1)));

    if (c.broken.empty()) {
      auto all = repository.list_all();
      ASSERT_TRUE(all.has_value()) << all.error().display();
      ASSERT_EQ(all->size(), static_cast<std::size_t>(kMany));
      for (int i = 0; i < kMany; ++i) {
        // Positions fall from 716800 for t0000 to 1024 for t0699, so task i stands at index 699 -
        // i. Comparing whole records also shows that t0003 comes from its own file and not from
        // the copy, which has another project and position 1.
        const domain::Task& listed = (*all)[static_cast<std::size_t>(kMany - 1 - i)];
        EXPECT_EQ(listed,
                  task(id_of(i), i % 2 == 0 ? "even" : "odd", 1024.0 * (kMany - i), at_seconds(i)));
      }
      auto odd = repository.list_for_project("odd");
      ASSERT_TRUE(odd.has_value());
      EXPECT_EQ(odd->size(), static_cast<std::size_t>(kMany / 2));
      EXPECT_EQ(odd->front().id, id_of(kMany - 1));
      auto made = repository.create(domain::Task{});
      ASSERT_TRUE(made.has_value()) << made.error().display();
      // The last task is t0000 at 1024 * 700 = 716800, so the new one goes to 717824.
      EXPECT_EQ(made->position, 1024.0 * kMany + 1024.0);
      // The checks below look up the lowest broken number and need at least one; for an empty list
      // min_element would return the end iterator, which must not be read.
      continue;
    }
    // The broken numbers are not listed in order: for 650, 40 and 41 the expected file is
    // t0040.json, even if another thread meets a different broken file sooner.
    const std::string first_broken =
        data.at("tasks/" + id_of(*std::min_element(c.broken.begin(), c.broken.end())) + ".json");
    const auto expect_first_broken = [&](const StoreError& e) {
      const auto* decode = e.get_if<StoreError::Decode>();
      ASSERT_NE(decode, nullptr) << e.display();
      EXPECT_EQ(decode->path, first_broken);
    };
    // Twice: the second reading meets the records the first kept.
    for (int round = 0; round < 2; ++round) {
      expect_first_broken(repository.list_all().error());
      expect_first_broken(repository.list_for_project("even").error());
      // The failed create writes nothing, so the second round meets the same folder as the first.
      auto made = repository.create(domain::Task{});
      ASSERT_FALSE(made.has_value());
      expect_first_broken(made.error());
    }
  }
}

}  // namespace
}  // namespace store
