// Many threads changing records of several kinds at once through one store:
// every file must read back and no create may be lost.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "store/fs.h"
#include "store/kind_repository_support.h"
#include "store/kind_repository_test_support.h"
#include "store/store.h"

namespace store {
namespace {

using testing::DataFolder;

// Eight workers of twelve rounds make 96 creates of each kind. Twelve divides by three, so the
// removal step runs four times in each worker.
constexpr int kThreads = 8;
constexpr int kRounds = 12;

// Every record file below `folder` decodes as `Record`.
template <class Record>
void expect_every_file_reads(const std::string& folder) {
  // A failed listing fails the test, while a folder that does not exist passes as having nothing
  // to read.
  auto names = fs::list_json_names(folder);
  ASSERT_TRUE(names.has_value());
  if (!names->has_value())
    return;
  for (const std::string& path : **names)
    EXPECT_TRUE(kinds::read_record<Record>(path).has_value()) << path;
}

// Workers record the ids they still own, and the store's final lists must equal the union of those
// ids. Files are then decoded straight from disk, past the store's own memory.
TEST(KindRepositoryConcurrency, EightThreadsLoseNothingAndLeaveOnlyWholeFiles) {
  DataFolder folder;
  auto opened = Store::open(folder.data, folder.clock, folder.ids);
  ASSERT_TRUE(opened.has_value());
  const Store& store = **opened;
  // One project and one topic stand before any thread starts, because every worker writes below
  // "P" and links to "T".
  domain::Project project;
  project.id = "P";
  ASSERT_TRUE(store.projects().create(project).has_value());
  domain::Topic topic;
  topic.id = "T";
  topic.project_id = "P";
  ASSERT_TRUE(store.topics().create(topic).has_value());

  // Guards the three result sets and `failures`. A worker's own id vectors need no lock until it
  // merges them.
  std::mutex mutex;
  std::set<std::string> tasks_kept, reminders_kept, pages_kept;
  std::vector<std::string> failures;

  auto worker = [&](int n) {
    std::vector<std::string> my_tasks, my_reminders, my_pages;
    // Failures are collected rather than asserted inside the worker, so that one failed call does
    // not stop the other operations from running.
    auto fail = [&](const std::string& what, const StoreError& e) {
      std::lock_guard lock(mutex);
      failures.push_back(what + ": " + e.display());
    };
    for (int round = 0; round < kRounds; ++round) {
      domain::Task task;
      task.title = "t" + std::to_string(n);
      auto made = store.tasks().create(task);
      if (!made) {
        fail("task create", made.error());
        continue;
      }
      my_tasks.push_back(made->id);
      made->title = "changed";
      if (auto updated = store.tasks().update(*made); !updated)
        fail("task update", updated.error());
      // Positions never overlap between workers: worker 0 sets 0 to 11, worker 1 sets 12 to 23,
      // and worker 7 ends at 7 * 12 + 11 = 95.
      if (auto moved = store.tasks().set_positions(
              std::vector<TaskPosition>{{made->id, 1.0 * n * kRounds + round}});
          !moved)
        fail("task positions", moved.error());

      domain::Reminder reminder;
      reminder.context_id = "ctx";
      reminder.project_id = "P";
      auto r = store.reminders().create(reminder);
      if (r)
        my_reminders.push_back(r->id);
      else
        fail("reminder create", r.error());
      // All workers share the context "ctx", so each move may touch reminders that other threads
      // are creating or removing.
      if (auto moved = store.reminders().move_context_to_project("ctx", std::string("P")); !moved)
        fail("reminder move", moved.error());

      domain::WikiPage page;
      page.project_id = "P";
      auto p = store.wiki().create(page);
      if (p) {
        my_pages.push_back(p->id);
        if (auto set = store.wiki().set_nodes(p->id, domain::NodeList(2), std::nullopt); !set)
          fail("wiki set_nodes", set.error());
      } else {
        fail("wiki create", p.error());
      }
      // The same link values are added each round to the one shared topic, so a lost
      // read-modify-write shows up as a missing link.
      if (auto link = store.topics().add_link(domain::TopicLink{"", "T", "r", "wiki", "x"}); !link)
        fail("topic link", link.error());

      // Every third record of each kind goes again.
      if (round % 3 == 2) {
        // Rounds 2, 5, 8 and 11 remove the oldest id this worker still holds, so no two workers
        // remove the same record.
        if (auto gone = store.tasks().remove(my_tasks.front()); !gone)
          fail("task remove", gone.error());
        my_tasks.erase(my_tasks.begin());
        if (auto gone = store.reminders().remove(my_reminders.front()); !gone)
          fail("reminder remove", gone.error());
        my_reminders.erase(my_reminders.begin());
        if (auto gone = store.wiki().remove(my_pages.front()); !gone)
          fail("wiki remove", gone.error());
        my_pages.erase(my_pages.begin());
      }
      if (auto listed = store.tasks().list_all(); !listed)
        fail("task list", listed.error());
    }
    // Merged once at the end, when the vectors hold just the ids that outlived the removals.
    std::lock_guard lock(mutex);
    tasks_kept.insert(my_tasks.begin(), my_tasks.end());
    reminders_kept.insert(my_reminders.begin(), my_reminders.end());
    pages_kept.insert(my_pages.begin(), my_pages.end());
  };

  std::vector<std::thread> threads;
  for (int n = 0; n < kThreads; ++n)
    threads.emplace_back(worker, n);
  for (auto& t : threads)
    t.join();

  // The streamed message is evaluated only when the expectation fails, so `front()` is not reached
  // on an empty vector.
  EXPECT_TRUE(failures.empty()) << failures.front();
  auto ids = [](const auto& records) {
    std::set<std::string> out;
    for (const auto& r : records)
      out.insert(r.id);
    return out;
  };
  auto tasks = store.tasks().list_all();
  ASSERT_TRUE(tasks.has_value());
  EXPECT_EQ(ids(*tasks), tasks_kept);
  // 12 - 12 / 3 leaves 8 tasks per worker, 64 in all. This also catches a worker that skipped
  // rounds, which comparing the ids alone would miss.
  EXPECT_EQ(tasks_kept.size(), static_cast<std::size_t>(kThreads * (kRounds - kRounds / 3)));
  // Creates were serialised by the write lock: every position is distinct.
  std::set<double> positions;
  for (const auto& t : *tasks)
    positions.insert(t.position);
  EXPECT_EQ(positions.size(), tasks->size());
  EXPECT_EQ(ids(*store.reminders().list_all()), reminders_kept);
  EXPECT_EQ(ids(*store.wiki().list("P")), pages_kept);
  // Links are not removed, so all 8 * 12 = 96 must be there.
  EXPECT_EQ(store.topics().get("T")->links.size(), static_cast<std::size_t>(kThreads * kRounds));

  expect_every_file_reads<domain::Task>(folder.at("tasks"));
  expect_every_file_reads<domain::Reminder>(folder.at("reminders"));
  expect_every_file_reads<domain::WikiPage>(folder.at("P/wiki"));
  expect_every_file_reads<domain::Topic>(folder.at("P/topics"));
  // Temporary files left behind by a write would show here, in any folder below the data folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.data))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

}  // namespace
}  // namespace store
