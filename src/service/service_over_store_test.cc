// The rules over the real record store in a temporary data folder.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "service/deadlines.h"
#include "service/projects.h"
#include "service/service.h"
#include "service/tasks/checklist.h"
#include "service/tasks/moves.h"
#include "service/tasks/tasks.h"
#include "service/testing/fake_repositories.h"
#include "store/store.h"
#include "store/test_support.h"

namespace service {
namespace {

// Opens a real store in a temporary folder for each test and builds the service on it, sharing one
// clock and id generator between the two. Tests change records through the service and check them
// through `store_` or the files themselves.
class ServiceOverStore : public ::testing::Test {
 protected:
  void SetUp() override {
    store::StoreResult<std::shared_ptr<store::Store>> opened =
        store::Store::open(folder.path(), clock, ids);
    // A fatal failure in `SetUp` keeps the test body from running with a null service.
    ASSERT_TRUE(opened) << opened.error().display();
    store_ = *opened;
    service = std::make_unique<Service>(store_, clock, ids);
  }

  domain::Task new_task(const char* title, const char* project = "") {
    ServiceResult<domain::Task> task = tasks::create(*service, project, title, false);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(task);
    return *task;
  }

  // A task is one JSON file named by its id, so tests can compare its bytes on disk.
  std::string task_file(const std::string& id) { return folder / ("tasks/" + id + ".json"); }

  // Declared first and so destroyed last, after the service and the store that works in it.
  store::testing::TempFolder folder;
  std::shared_ptr<store::SystemClock> clock = std::make_shared<store::SystemClock>();
  std::shared_ptr<store::RandomIds> ids = std::make_shared<store::RandomIds>();
  std::shared_ptr<store::Store> store_;
  std::unique_ptr<Service> service;
};

// Both threads change the same record but different fields. If a read, change and write were not
// one step, a thread could write back a copy read before the other's last change and so undo it.
TEST_F(ServiceOverStore, ParallelTitleAndPriorityChangesKeepBothFinalValues) {
  domain::Task task = new_task("start");
  const domain::Priority priorities[] = {domain::Priority::Low, domain::Priority::High,
                                         domain::Priority::Urgent};
  std::thread titles([&] {
    for (int i = 1; i <= 50; ++i)
      EXPECT_TRUE(tasks::update_title(*service, task.id, "title " + std::to_string(i)));
  });
  std::thread priority([&] {
    // The last round picks index 50 % 3 = 2, Urgent, which is the priority expected at the end.
    for (int i = 1; i <= 50; ++i)
      EXPECT_TRUE(tasks::set_priority(*service, task.id, priorities[i % 3]));
  });
  titles.join();
  priority.join();
  store::StoreResult<domain::Task> after = store_->tasks().get(task.id);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->title, "title 50");
  EXPECT_EQ(after->priority, "urgent");
}

TEST_F(ServiceOverStore, HundredConcurrentChecklistAdditionsKeepAllItems) {
  domain::Task task = new_task("list");
  std::vector<std::thread> threads;
  for (int i = 0; i < 100; ++i) {
    // `i` is captured by value, since the loop goes on changing it while the threads run.
    threads.emplace_back([&, i] {
      EXPECT_TRUE(tasks::checklist::add_item(*service, task.id, "item " + std::to_string(i)));
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  store::StoreResult<domain::Task> after = store_->tasks().get(task.id);
  ASSERT_TRUE(after);
  std::set<std::string> texts;
  for (const domain::ChecklistItem& item : after->checklist)
    texts.insert(item.text);
  // The size shows a lost addition; the set of texts also shows an item that is stored twice in
  // place of another.
  EXPECT_EQ(after->checklist.size(), 100u);
  EXPECT_EQ(texts.size(), 100u);
}

// All four changes name an item the list does not have, and each has to fail before anything is
// written.
TEST_F(ServiceOverStore, AnUnknownChecklistItemLeavesTheFileByteIdentical) {
  domain::Task task = new_task("list");
  ASSERT_TRUE(tasks::checklist::add_item(*service, task.id, "one"));
  const std::optional<std::string> before = store::testing::file_text(task_file(task.id));
  ASSERT_TRUE(before);
  EXPECT_EQ(tasks::checklist::rename_item(*service, task.id, "nope", "x").error().display(),
            "not found");
  EXPECT_EQ(tasks::checklist::set_item_done(*service, task.id, "nope", true).error().display(),
            "not found");
  EXPECT_EQ(tasks::checklist::move_item(*service, task.id, "nope", 0).error().display(),
            "not found");
  EXPECT_EQ(tasks::checklist::delete_item(*service, task.id, "nope").error().display(),
            "not found");
  // Comparing the whole text also catches a rewrite that leaves the checklist itself as it was.
  EXPECT_EQ(store::testing::file_text(task_file(task.id)), before);
}

// The ids are empty, contain a separator or colon, or are a parent reference. Joined to the tasks
// folder, "../outside" would lead to the `outside.json` planted here, so its unchanged content
// shows that no rule followed the id out of that folder.
TEST_F(ServiceOverStore, IdsThatAreNotPlainPathElementsAreNotFoundAndTouchNothing) {
  domain::Task task = new_task("kept");
  store::testing::put_file(folder / "outside.json", "{}");
  const std::optional<std::string> before = store::testing::file_text(task_file(task.id));
  for (const std::string bad : {"../outside", "..", "a/b", "a\\b", "c:x", ""}) {
    // Generic because the rules return results of different types. A failed ASSERT leaves only
    // this lambda, so the remaining rules are still tried.
    const auto expect_not_found = [&](const auto& result, const char* what) {
      ASSERT_FALSE(result) << what << " " << bad;
      EXPECT_EQ(result.error().display(), "not found") << what << " " << bad;
    };
    expect_not_found(tasks::update_title(*service, bad, "x"), "update_title");
    expect_not_found(tasks::set_project(*service, bad, "p"), "set_project");
    // Here the task exists and the bad id is the one it should depend on.
    expect_not_found(tasks::add_dependency(*service, task.id, bad), "add_dependency on");
    expect_not_found(tasks::remove(*service, bad), "remove");
    expect_not_found(tasks::checklist::add_item(*service, bad, "x"), "add_item");
    if (!bad.empty())  // an empty id equals the empty neighbour: a move that does nothing
      expect_not_found(tasks::moves::move_task(*service, bad, task.id, ""), "move_task");
    expect_not_found(projects::rename(*service, bad, "x"), "rename project");
    expect_not_found(projects::remove(*service, bad), "remove project");
  }
  EXPECT_EQ(store::testing::file_text(folder / "outside.json"), "{}");
  EXPECT_EQ(store::testing::file_text(task_file(task.id)), before);
}

// C moves between A and B, which lie only 0.0000005 apart, and the expected result gives all three
// new positions. A gets 1029 and B 2053, 1024 apart, with C at their midpoint: (1029 + 2053) / 2 =
// 1541.
TEST_F(ServiceOverStore, ARenumberingMoveKeepsTheManualOrder) {
  domain::Task a = new_task("A");
  domain::Task b = new_task("B");
  domain::Task c = new_task("C");
  // Positions are set directly, so the test does not depend on those given at creation.
  const store::TaskPosition close[] = {{a.id, 1.0}, {b.id, 1.0000005}, {c.id, 5.0}};
  ASSERT_TRUE(store_->tasks().set_positions(close));
  ASSERT_TRUE(tasks::moves::move_task(*service, c.id, a.id, b.id));
  // The indexes checked below rely on the listing coming back in manual order: A, C, B.
  store::StoreResult<std::vector<domain::Task>> listed = store_->tasks().list_all();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 3u);
  EXPECT_EQ((*listed)[0].id, a.id);
  EXPECT_EQ((*listed)[0].position, 1029);
  EXPECT_EQ((*listed)[1].id, c.id);
  EXPECT_EQ((*listed)[1].position, 1541);
  EXPECT_EQ((*listed)[2].id, b.id);
  EXPECT_EQ((*listed)[2].position, 2053);
}

// The deadline is referred to by both the project and the task, and the task also by its project.
// The deadline goes first, while both referrers still exist, so that the clearing of each
// reference can be seen.
TEST_F(ServiceOverStore, DeletingAProjectAndADeadlineLeavesNothingPointingAtThem) {
  ServiceResult<domain::Project> project = projects::create(*service, "Apollo");
  ASSERT_TRUE(project);
  ServiceResult<domain::Deadline> deadline =
      deadlines::create(*service, project->id, "Launch", "2024-05-01", "");
  ASSERT_TRUE(deadline);
  ASSERT_TRUE(projects::set_deadline(*service, project->id, deadline->id));
  domain::Task task = new_task("t", project->id.c_str());
  ASSERT_TRUE(tasks::set_deadline(*service, task.id, deadline->id));

  ASSERT_TRUE(deadlines::remove(*service, deadline->id));
  EXPECT_FALSE(store_->projects().get(project->id)->deadline_id);
  EXPECT_FALSE(store_->tasks().get(task.id)->deadline_id);

  ASSERT_TRUE(projects::remove(*service, project->id));
  // The project's folder lies directly under the data folder and is named by its id.
  EXPECT_FALSE(store::testing::path_exists(folder / project->id));
  // The task outlives its project and is left with an empty project id.
  EXPECT_EQ(store_->tasks().get(task.id)->project_id, "");
  EXPECT_EQ(projects::remove(*service, project->id).error().display(), "not found");
}

}  // namespace
}  // namespace service
