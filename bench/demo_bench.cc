// The demonstration data and the data reset, each beside the floor the file system sets for the
// same files:
//
//   SeedDemoData           demo::seed into an empty data folder (102 record writes, some files
//                          written more than once, each task create listing the tasks folder)
//   WriteSeededFilesFloor  fs::write_atomic of the 64 files a seeding leaves, bytes prepared
//   PurgeAllData           Store::purge_projects_and_tasks over 10,000 task files and 100
//                          project folders of 6 files each
//   RemoveSameFilesFloor   unlink of the same 10,000 task files (paths known in advance) and
//                          std::filesystem::remove_all of the same 100 folders
//
// The data of every iteration is laid out with the timer paused.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "demo/seed.h"
#include "store/codec/record_writer.h"
#include "store/fs.h"
#include "store/store.h"
#include "store/testing/test_clock.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTaskFiles = 10000;
constexpr int kProjectFolders = 100;

// The instant every record of the run is stamped with.
constexpr gocompat::json::GoTime kNow{1741559400, 500000000, 7200};

// A scratch folder for the whole run, and fresh data folders inside it.
struct Scratch {
  Scratch() {
    root = (fs::temp_directory_path() / "ordelin-demo-bench-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr)
      std::abort();
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  std::string fresh() { return root + "/data-" + std::to_string(++made); }

  std::string root;
  int made = 0;
};

Scratch& scratch() {
  static Scratch* s = new Scratch();  // kept to the end of the run: benchmarks share it
  return *s;
}

std::shared_ptr<store::Store> open_store(const std::string& data) {
  auto opened = store::Store::open(data, std::make_shared<store::testing::TestClock>(kNow),
                                   std::make_shared<store::RandomIds>());
  if (!opened)
    std::abort();
  return std::move(*opened);
}

void write_plain(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    std::abort();
}

void SeedDemoData(benchmark::State& state) {
  const gocompat::json::GoTime now = kNow;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string data = scratch().fresh();
    auto store = open_store(data);
    state.ResumeTiming();
    if (!demo::seed(*store, now))
      state.SkipWithError("seeding failed");
    state.PauseTiming();
    fs::remove_all(data);
    state.ResumeTiming();
  }
}
BENCHMARK(SeedDemoData)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void WriteSeededFilesFloor(benchmark::State& state) {
  // The files one seeding leaves, relative to the data folder.
  std::vector<std::pair<std::string, std::string>> files;
  {
    const std::string data = scratch().fresh();
    auto store = open_store(data);
    if (!demo::seed(*store, kNow))
      std::abort();
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
      if (entry.is_regular_file())
        files.emplace_back(fs::relative(entry.path(), data).string(),
                           *store::fs::read_file(entry.path().string()));
    }
    fs::remove_all(data);
  }
  for (auto _ : state) {
    state.PauseTiming();
    const std::string data = scratch().fresh();
    open_store(data);
    state.ResumeTiming();
    for (const auto& [relative, bytes] : files) {
      const std::string path = data + "/" + relative;
      if (!store::fs::create_dir_all(fs::path(path).parent_path().string()) ||
          !store::fs::write_atomic(path, bytes))
        state.SkipWithError("writing failed");
    }
    state.PauseTiming();
    fs::remove_all(data);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}
BENCHMARK(WriteSeededFilesFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A data folder with 10,000 task files and 100 project folders, each holding its project record,
// three wiki pages and two meeting notes; the paths the floor removes.
struct ResetData {
  std::string data;
  std::shared_ptr<store::Store> store;
  std::vector<std::string> task_files;
  std::vector<std::string> project_folders;
};

ResetData lay_out_reset_data() {
  ResetData out;
  out.data = scratch().fresh();
  out.store = open_store(out.data);
  const std::string record(600, 'x');
  for (int i = 0; i < kTaskFiles; ++i) {
    out.task_files.push_back(out.data + "/tasks/task-" + std::to_string(i) + ".json");
    write_plain(out.task_files.back(), record);
  }
  for (int p = 0; p < kProjectFolders; ++p) {
    domain::Project project;
    project.id = "project-" + std::to_string(p);
    project.name = "Project " + std::to_string(p);
    const std::string folder = out.data + "/" + project.id;
    fs::create_directories(folder + "/wiki");
    fs::create_directories(folder + "/meetings");
    write_plain(folder + "/project.json", *store::codec::to_indented_json(project));
    for (int w = 0; w < 3; ++w)
      write_plain(folder + "/wiki/page-" + std::to_string(w) + ".json", record);
    for (int m = 0; m < 2; ++m)
      write_plain(folder + "/meetings/note-" + std::to_string(m) + ".json", record);
    out.project_folders.push_back(folder);
  }
  return out;
}

void report_reset(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * (kTaskFiles + kProjectFolders * 6));
}

void PurgeAllData(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ResetData reset = lay_out_reset_data();
    state.ResumeTiming();
    if (!reset.store->purge_projects_and_tasks())
      state.SkipWithError("the reset failed");
    state.PauseTiming();
    if (fs::exists(reset.project_folders.front()) || fs::exists(reset.task_files.back()))
      state.SkipWithError("the reset left files behind");
    fs::remove_all(reset.data);
    state.ResumeTiming();
  }
  report_reset(state);
}
BENCHMARK(PurgeAllData)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void RemoveSameFilesFloor(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ResetData reset = lay_out_reset_data();
    state.ResumeTiming();
    for (const std::string& path : reset.task_files)
      ::unlink(path.c_str());
    for (const std::string& folder : reset.project_folders)
      fs::remove_all(folder);
    state.PauseTiming();
    fs::remove_all(reset.data);
    state.ResumeTiming();
  }
  report_reset(state);
}
BENCHMARK(RemoveSameFilesFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
