/*
 * Tests checklist edits at three levels: the bare change functions on lists in memory, the service
 * operations over the fake store, and the repository's update over real files in a temporary
 * folder. The first level covers ordering and matching, the second covers text checks and ids. The
 * file tests cover what is written, what must stay untouched, and edits made by many threads at
 * once.
 */
#include "service/tasks/checklist.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "service/codec/task.h"
#include "service/testing/fake_repositories.h"
#include "store/task_file_repository.h"
#include "store/test_support.h"
#include "store/testing/test_clock.h"
#include "store/testing/test_ids.h"

namespace service::tasks::checklist {
namespace {

using Checklist = std::vector<domain::ChecklistItem>;
using testing::ServiceFixture;

// Makes unticked items in the given order, with texts derived from their ids, such as "text a" for
// a.
Checklist items(std::initializer_list<const char*> ids) {
  Checklist out;
  for (const char* id : ids)
    out.push_back({id, std::string("text ") + id, false});
  return out;
}

// Joins the ids without a separator, so one-letter ids turn the order of a list into a short word
// such as "bca".
std::string ids_of(const Checklist& list) {
  std::string out;
  for (const domain::ChecklistItem& item : list)
    out += item.id;
  return out;
}

TEST(ChecklistChanges, MoveClampsTheTargetIndexAndKeepsTheOthersInOrder) {
  struct Case {
    const char* item;
    std::int64_t to;
    const char* order;
  };
  // Each row starts from a, b, c. Moving b to -5 clamps to 0 and gives "bac"; moving a to 99
  // clamps to 2 and gives "bca". Moving b to 1 or c to 2 changes nothing, and the two extreme
  // values show that clamping holds at the ends of the integer range.
  const Case cases[] = {
      {"a", 1, "bac"}, {"c", 0, "cab"}, {"b", -5, "bac"},        {"a", 99, "bca"},
      {"b", 1, "abc"}, {"c", 2, "abc"}, {"a", INT64_MIN, "abc"}, {"a", INT64_MAX, "bca"},
  };
  for (const Case& c : cases) {
    store::StoreResult<Checklist> moved = apply_move(c.item, c.to)(items({"a", "b", "c"}));
    ASSERT_TRUE(moved);
    EXPECT_EQ(ids_of(*moved), c.order) << c.item << " to " << c.to;
  }
}

TEST(ChecklistChanges, ActOnTheFirstMatchAndRefuseUnknownItems) {
  // Two items share an id and differ in text, which shows which one was changed. Each change works
  // on its own copy, so every step below starts from this same list.
  Checklist twins = {{"x", "one", false}, {"x", "two", false}, {"y", "three", false}};
  store::StoreResult<Checklist> renamed = apply_rename("x", "new")(twins);
  ASSERT_TRUE(renamed);
  EXPECT_EQ((*renamed)[0].text, "new");
  EXPECT_EQ((*renamed)[1].text, "two");

  store::StoreResult<Checklist> ticked = apply_done("x", true)(twins);
  ASSERT_TRUE(ticked);
  EXPECT_TRUE((*ticked)[0].done);
  EXPECT_FALSE((*ticked)[1].done);

  store::StoreResult<Checklist> deleted = apply_delete("x")(twins);
  ASSERT_TRUE(deleted);
  ASSERT_EQ(deleted->size(), 2u);
  EXPECT_EQ((*deleted)[0].text, "two");

  store::StoreResult<Checklist> added = apply_add({"z", "last", false})(twins);
  ASSERT_TRUE(added);
  EXPECT_EQ(ids_of(*added), "xxyz");

  // apply_add is left out because it looks for no item and so has no unknown id to refuse.
  for (const store::ChecklistChange& change : {apply_rename("nope", "t"), apply_done("nope", true),
                                               apply_move("nope", 0), apply_delete("nope")}) {
    store::StoreResult<Checklist> result = change(twins);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is<store::StoreError::NotFound>());
  }
}

TEST(ChecklistItems, EmptyTextIsRefusedBeforeAnythingIsRead) {
  ServiceFixture fx;
  // The task does not exist either, so getting the text's message shows that the text is checked
  // before the task is looked up. The blank text also includes a character outside ASCII.
  ServiceResult<domain::ChecklistItem> added = add_item(fx.service, "missing", " \t\xC2\xA0");
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().display(), "a checklist item needs some text");
  ServiceResult<void> renamed = rename_item(fx.service, "missing", "i", "");
  ASSERT_FALSE(renamed);
  EXPECT_EQ(renamed.error().display(), "a checklist item needs some text");
  EXPECT_TRUE(fx.store->tasks_.writes.empty());

  // With usable text the same missing task is now reported, which confirms that the earlier
  // refusals came from the text alone.
  EXPECT_EQ(add_item(fx.service, "missing", "x").error().display(), "not found");
}

TEST(ChecklistItems, AddTrimsAndAppendsAFreshItem) {
  ServiceFixture fx;
  domain::Task task;
  task.id = "t";
  // One item is already there, so finding the new one at index 1 proves it was appended and not
  // put in front.
  task.checklist = items({"a"});
  fx.store->tasks_.records["t"] = task;
  ServiceResult<domain::ChecklistItem> added = add_item(fx.service, "t", "  Buy milk \n");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->text, "Buy milk");
  EXPECT_FALSE(added->done);
  EXPECT_FALSE(added->id.empty());
  const Checklist& stored = fx.store->tasks_.records["t"].checklist;
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].id, added->id);
  EXPECT_EQ(stored[1].text, "Buy milk");
}

// The checklist update the running program uses, over a real tasks folder.
class ChecklistInStore : public ::testing::Test {
 protected:
  // The tasks folder is created before the store is built over it.
  void SetUp() override {
    std::filesystem::create_directories(folder / "tasks");
    kind = std::make_unique<store::KindStore>(folder / "tasks", clock, ids);
  }

  // Writes the file directly and not through the store, so the task's own updated_at is kept
  // whatever the test clock says.
  void put(const domain::Task& task) {
    store::testing::put_file(folder / ("tasks/" + task.id + ".json"),
                             *codec::task::to_indented_json(task));
  }
  // Returns the raw text, so tests can compare whole files and notice a change in any field.
  std::optional<std::string> text(const std::string& id) {
    return store::testing::file_text(folder / ("tasks/" + id + ".json"));
  }

  // Members are destroyed in reverse order, so the store goes before the folder it works in.
  store::testing::TempFolder folder;
  std::shared_ptr<store::testing::TestClock> clock = std::make_shared<store::testing::TestClock>();
  std::shared_ptr<store::testing::TestIds> ids = std::make_shared<store::testing::TestIds>();
  std::unique_ptr<store::KindStore> kind;
};

// Fills many fields with values that a careless read and write could alter: a deadline id set to
// an empty string, an unknown priority, a fractional position, and times with offsets other than
// zero.
domain::Task full_task() {
  domain::Task task;
  task.id = "t1";
  task.project_id = "p";
  task.deadline_id = "";
  task.group_id = "g";
  task.priority = "High";  // an unknown word stays as stored
  task.depends_on = {"x", "y"};
  task.title = "Task";
  task.position = 2048.5;
  task.checklist = items({"a", "b"});
  task.started_at = gocompat::json::GoTime{1714600000, 5, 7200};
  task.attributes["k"] = gocompat::json::GoAny(1.5);
  task.created_at = gocompat::json::GoTime{1714500000, 0, 3600};
  task.updated_at = gocompat::json::GoTime{1714500001, 0, 3600};
  return task;
}

TEST_F(ChecklistInStore, ChangesOnlyTheChecklistAndUpdatedAt) {
  put(full_task());
  // Later than the task's own updated_at, so the new stamp can be told from the old one.
  clock->set({1800000000, 0, 0});
  ASSERT_TRUE(store::TaskFileRepository(*kind).update_checklist("t1", apply_done("b", true)));
  // The expected file is the same task with just two fields changed. Comparing the full text makes
  // the test fail if the update alters anything else.
  domain::Task expected = full_task();
  expected.checklist[1].done = true;
  expected.updated_at = {1800000000, 0, 0};
  EXPECT_EQ(text("t1"), *codec::task::to_indented_json(expected));
}

TEST_F(ChecklistInStore, AFailedChangeOrMissingTaskLeavesTheFilesAsTheyWere) {
  put(full_task());
  const std::optional<std::string> before = text("t1");
  // The clock has moved on, so even a write that changed only the time stamp would show up as a
  // difference from `before`.
  clock->set({1800000000, 0, 0});
  for (const store::ChecklistChange& change : {apply_rename("nope", "t"), apply_done("nope", true),
                                               apply_move("nope", 1), apply_delete("nope")}) {
    store::StoreResult<void> result =
        store::TaskFileRepository(*kind).update_checklist("t1", change);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), "not found");
    EXPECT_EQ(text("t1"), before);
  }
  // Adding an item cannot fail by itself, so this error comes from the missing task. The check on
  // the path then shows that the update did not create one.
  store::StoreResult<void> missing =
      store::TaskFileRepository(*kind).update_checklist("t2", apply_add({"i", "x", false}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "not found");
  EXPECT_FALSE(store::testing::path_exists(folder / "tasks/t2.json"));
}

TEST_F(ChecklistInStore, IdsThatAreNotPlainPathElementsTouchNothing) {
  // These files lie where "../outside" and "sub/x" would lead if the ids were simply joined to the
  // tasks folder. The refusals below therefore cannot be explained by absent files.
  store::testing::put_file(folder / "outside.json", "{}");
  store::testing::put_file(folder / "tasks/sub/x.json", "{}");
  // Covers steps to a parent folder, the dot names, an empty id, both kinds of slash, a colon and
  // a line break.
  const char* ids_tried[] = {"../outside", "..", ".", "", "sub/x", "sub\\x", "c:x", "a\nb"};
  for (const char* id : ids_tried) {
    store::StoreResult<void> result =
        store::TaskFileRepository(*kind).update_checklist(id, apply_add({"i", "x", false}));
    ASSERT_FALSE(result) << id;
    EXPECT_EQ(result.error().display(), "not found") << id;
  }
  EXPECT_EQ(store::testing::file_text(folder / "outside.json"), "{}");
  EXPECT_EQ(store::testing::file_text(folder / "tasks/sub/x.json"), "{}");
}

TEST_F(ChecklistInStore, UnreadableFilesAreReportedWithTheirPath) {
  // The title holds a number where text is expected, so reading the task fails and the addition is
  // not written. The file must keep its exact content.
  store::testing::put_file(folder / "tasks/bad.json", "{\"title\": 5}");
  store::StoreResult<void> result =
      store::TaskFileRepository(*kind).update_checklist("bad", apply_add({"i", "x", false}));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(),
            folder / "tasks/bad.json" + ": cannot read number into string");
  EXPECT_EQ(store::testing::file_text(folder / "tasks/bad.json"), "{\"title\": 5}");
}

TEST_F(ChecklistInStore, HundredConcurrentAdditionsKeepEveryItem) {
  domain::Task task = full_task();
  task.checklist.clear();
  put(task);
  std::vector<std::thread> threads;
  for (int i = 0; i < 100; ++i) {
    // `i` is captured by value because the loop goes on changing it while threads start. The other
    // captures are references, which stay valid because all threads are joined before the test
    // ends. Each thread makes its own repository over the one shared KindStore, so edits must
    // exclude each other across repository objects.
    threads.emplace_back([&, i] {
      domain::ChecklistItem item{"item-" + std::to_string(i), "x", false};
      EXPECT_TRUE(store::TaskFileRepository(*kind).update_checklist("t1", apply_add(item)));
    });
  }
  // Every thread has to finish before the file is read, or late additions would be missed.
  for (std::thread& thread : threads)
    thread.join();
  auto after = codec::task::decode(*store::testing::file_text(folder / "tasks/t1.json"));
  ASSERT_TRUE(after);
  std::set<std::string> seen;
  for (const domain::ChecklistItem& item : after->checklist)
    seen.insert(item.id);
  // If two threads had read the same list, the later write would drop the other's item and the
  // count would fall below 100. The set of ids also shows that no item was stored twice in place
  // of another.
  EXPECT_EQ(after->checklist.size(), 100u);
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace service::tasks::checklist
