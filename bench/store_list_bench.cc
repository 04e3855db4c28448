// Listing a kind folder of 10,000 task files, beside the floor the file
// system sets: a plain open-read-close of the same files.
//
//   ReadFilesPlain     open/read/close of every file, paths known in advance
//   ListNames          the sorted record-file names of the folder, no reading
//   ListAndReadBytes   names, then every file's bytes through fs::read_file
//   DecodeInMemory     the task decoder over bytes already in memory
//   LoadFolder         names, reading and decoding (the loading every list starts with)
//   ListAllTasks       TaskRepository::list_all: loading under the read lock, then task order

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "store/codec/record_reader.h"
#include "store/codec/record_writer.h"
#include "store/fs.h"
#include "store/kind_repository_support.h"
#include "store/store.h"
#include "store/task_file_repository.h"
#include "store/testing/test_clock.h"

namespace {

constexpr int kFiles = 10000;

// The instant every record of the run is stamped with.
constexpr gocompat::json::GoTime kNow{1714521600, 0, 7200};

// A task of the size the program typically writes: a title, a priority, a
// short checklist and one paragraph node.
domain::Task sample_task(int i) {
  domain::Task task;
  char id[40];
  std::snprintf(id, sizeof id, "%08x-1111-4222-8333-%012d", i * 2654435761u, i);
  task.id = id;
  task.project_id = "p" + std::to_string(i % 20);
  task.priority = "normal";
  task.title = "Task number " + std::to_string(i) + " with a title of ordinary length";
  task.position = 1024.0 * (i + 1);
  for (int k = 0; k < 3; ++k) {
    task.checklist.push_back({std::string(id) + "-c" + std::to_string(k), "check item", k == 0});
  }
  domain::Node node;
  node.id = std::string(id) + "-n";
  node.type = "urn:qd:node:paragraph";
  node.context_id = id;
  node.context_type = "task";
  task.nodes.push_back(std::move(node));
  task.created_at = {1714521600 + i, 0, 7200};
  task.updated_at = task.created_at;
  return task;
}

// The data folder with its 10,000 task files, made once for the whole run.
struct Fixture {
  Fixture() {
    root = (std::filesystem::temp_directory_path() / "ordelin-list-bench-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr)
      std::abort();
    auto opened =
        store::Store::open(root + "/data", std::make_shared<store::testing::TestClock>(kNow),
                           std::make_shared<store::RandomIds>());
    if (!opened)
      std::abort();
    opened_store = std::move(*opened);
    tasks_folder = opened_store->kind(store::Kind::tasks).folder();
    for (int i = 0; i < kFiles; ++i) {
      domain::Task task = sample_task(i);
      auto text = store::codec::to_indented_json(task);
      const std::string path = tasks_folder + "/" + task.id + ".json";
      if (!text || !store::fs::write_atomic(path, *text))
        std::abort();
      paths.push_back(path);
      bytes_total += text->size();
    }
  }
  ~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::string root;
  std::shared_ptr<store::Store> opened_store;
  std::string tasks_folder;
  std::vector<std::string> paths;
  std::size_t bytes_total = 0;
};

Fixture& fixture() {
  static Fixture* f = new Fixture();  // kept to the end of the run: benchmarks share it
  return *f;
}

void report(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kFiles);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fixture().bytes_total));
}

void ReadFilesPlain(benchmark::State& state) {
  const auto& paths = fixture().paths;
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    std::size_t total = 0;
    for (const std::string& path : paths) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
        total += n;
      ::close(fd);
    }
    benchmark::DoNotOptimize(total);
  }
  report(state);
}
BENCHMARK(ReadFilesPlain)->Unit(benchmark::kMillisecond);

void ListNames(benchmark::State& state) {
  for (auto _ : state) {
    auto names = store::fs::list_json_names(fixture().tasks_folder);
    if (!names || !*names || (*names)->size() != kFiles)
      state.SkipWithError("listing failed");
    benchmark::DoNotOptimize(names);
  }
  report(state);
}
BENCHMARK(ListNames)->Unit(benchmark::kMillisecond);

void ListAndReadBytes(benchmark::State& state) {
  for (auto _ : state) {
    auto names = store::fs::list_json_names(fixture().tasks_folder);
    std::size_t total = 0;
    for (const std::string& path : **names) {
      auto bytes = store::fs::read_file(path);
      total += bytes->size();
    }
    benchmark::DoNotOptimize(total);
  }
  report(state);
}
BENCHMARK(ListAndReadBytes)->Unit(benchmark::kMillisecond);

void DecodeInMemory(benchmark::State& state) {
  std::vector<std::string> texts;
  for (const std::string& path : fixture().paths)
    texts.push_back(*store::fs::read_file(path));
  for (auto _ : state) {
    for (const std::string& text : texts) {
      auto task = store::codec::task::parse(text);
      if (!task)
        state.SkipWithError("decode failed");
      benchmark::DoNotOptimize(task);
    }
  }
  report(state);
}
BENCHMARK(DecodeInMemory)->Unit(benchmark::kMillisecond);

void LoadFolder(benchmark::State& state) {
  for (auto _ : state) {
    auto tasks = store::kinds::load_folder<domain::Task>(fixture().tasks_folder,
                                                         store::kinds::LoadPolicy::kFolderRequired);
    if (!tasks || tasks->size() != kFiles)
      state.SkipWithError("loading failed");
    benchmark::DoNotOptimize(tasks);
  }
  report(state);
}
BENCHMARK(LoadFolder)->Unit(benchmark::kMillisecond);

void ListAllTasks(benchmark::State& state) {
  const store::TaskFileRepository tasks(fixture().opened_store->kind(store::Kind::tasks));
  for (auto _ : state) {
    auto listed = tasks.list_all();
    if (!listed || listed->size() != kFiles)
      state.SkipWithError("list_all failed");
    benchmark::DoNotOptimize(listed);
  }
  report(state);
}
BENCHMARK(ListAllTasks)->Unit(benchmark::kMillisecond);

}  // namespace
