// Creating one task while 10,000 tasks are stored: a create loads and decodes
// every task file under the write lock (to place the new task after the last
// one), then writes one file with a full sync. The parts, to see where the
// time goes:
//
//   CreateTask        TaskRepository::create with 10,000 tasks stored
//   LoadAllTasks      the loading step alone (every file read and decoded)
//   WriteOneTask      the writing step alone (encode, write, sync, rename)
//   CreateWikiPage    a per-project create for comparison: no listing at all

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "store/codec/record_writer.h"
#include "store/fs.h"
#include "store/ids.h"
#include "store/kind_repository_support.h"
#include "store/store.h"
#include "store/task_file_repository.h"
#include "store/testing/test_clock.h"

namespace {

constexpr int kStored = 10000;

// The instant every record of the run is stamped with.
constexpr gocompat::json::GoTime kNow{1714521600, 0, 7200};

domain::Task stored_task(int i) {
  domain::Task task;
  task.id = "stored-" + std::to_string(i);
  task.project_id = "p" + std::to_string(i % 20);
  task.priority = "normal";
  task.title = "Task number " + std::to_string(i) + " with a title of ordinary length";
  task.position = 1024.0 * (i + 1);
  for (int k = 0; k < 3; ++k)
    task.checklist.push_back({task.id + "-c" + std::to_string(k), "check item", k == 0});
  domain::Node node;
  node.id = task.id + "-n";
  node.type = "urn:qd:node:paragraph";
  node.context_id = task.id;
  node.context_type = "task";
  task.nodes.push_back(std::move(node));
  task.created_at = {1714521600 + i, 0, 7200};
  task.updated_at = task.created_at;
  return task;
}

// A data folder with kStored task files and one project, made once per run.
struct Fixture {
  Fixture() {
    root = (std::filesystem::temp_directory_path() / "ordelin-kinds-bench-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr)
      std::abort();
    auto opened =
        store::Store::open(root + "/data", std::make_shared<store::testing::TestClock>(kNow),
                           std::make_shared<store::RandomIds>());
    if (!opened)
      std::abort();
    opened_store = std::move(*opened);
    tasks_folder = opened_store->kind(store::Kind::tasks).folder();
    for (int i = 0; i < kStored; ++i) {
      domain::Task task = stored_task(i);
      auto text = store::codec::to_indented_json(task);
      if (!text || !store::fs::write_atomic(tasks_folder + "/" + task.id + ".json", *text))
        std::abort();
    }
    domain::Project project;
    project.id = "p0";
    if (!opened_store->projects().create(project))
      std::abort();
  }
  ~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::string root;
  std::shared_ptr<store::Store> opened_store;
  std::string tasks_folder;
};

Fixture& fixture() {
  static Fixture* f = new Fixture();  // shared by every benchmark of the run
  return *f;
}

domain::Task new_task() {
  domain::Task task;
  task.id = "bench-new";
  task.project_id = "p1";
  task.priority = "high";
  task.title = "A task made by the benchmark";
  return task;
}

void CreateTask(benchmark::State& state) {
  const store::TaskRepository& tasks = fixture().opened_store->tasks();
  const std::string path = fixture().tasks_folder + "/bench-new.json";
  for (auto _ : state) {
    auto made = tasks.create(new_task());
    if (!made || made->position != 1024.0 * (kStored + 1))
      state.SkipWithError("create failed");
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CreateTask)->Unit(benchmark::kMillisecond);

void LoadAllTasks(benchmark::State& state) {
  for (auto _ : state) {
    auto tasks = store::kinds::load_folder<domain::Task>(fixture().tasks_folder,
                                                         store::kinds::LoadPolicy::kFolderRequired);
    if (!tasks || tasks->size() != kStored)
      state.SkipWithError("loading failed");
    benchmark::DoNotOptimize(tasks);
  }
}
BENCHMARK(LoadAllTasks)->Unit(benchmark::kMillisecond);

void WriteOneTask(benchmark::State& state) {
  const std::string path = fixture().tasks_folder + "/bench-write.json";
  const domain::Task task = new_task();
  for (auto _ : state) {
    if (!store::kinds::write_record(path, task))
      state.SkipWithError("write failed");
  }
  std::filesystem::remove(path);
}
BENCHMARK(WriteOneTask)->Unit(benchmark::kMillisecond);

void CreateWikiPage(benchmark::State& state) {
  const store::WikiRepository& wiki = fixture().opened_store->wiki();
  const domain::WikiPage page{.id = std::string("bench-page"),
                              .project_id = std::string("p0"),
                              .parent_page_id = std::nullopt,
                              .title = std::string("A page"),
                              .position = 0,
                              .created_at = {},
                              .updated_at = {},
                              .nodes = {}};
  for (auto _ : state) {
    if (!wiki.create(page))
      state.SkipWithError("create failed");
  }
}
BENCHMARK(CreateWikiPage)->Unit(benchmark::kMillisecond);

}  // namespace
