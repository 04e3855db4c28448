// Migrating a data folder of task files of an old data version: all nine steps beside their
// floor, and the safety backup and restore around them. Every run starts from a freshly written
// folder (not timed). The folder lies under $ORDELIN_BENCH_DIR when set (to compare file
// systems), else under the system's temporary folder.
//
//   RunAllSteps/1000   the nine steps over 1,000 version-4 tasks (20 groups, 10 projects), beside
//                      the floor of the same file rewrites as bare batched atomic writes over a
//                      folder laid out the same way: the steps rewrite every task five times
//                      (started time, groups, single project, priority, position; one batch each)
//                      and the 20 groups twice (made, then given their project), 5,040 files in
//                      six batches.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "migration/backup.h"
#include "migration/restore.h"
#include "migration/step_runner.h"
#include "side_by_side.h"
#include "store/clock.h"
#include "store/fs.h"
#include "store/ids.h"

namespace {

constexpr int kTasks = 10000;

std::filesystem::path bench_root() {
  const char* chosen = std::getenv("ORDELIN_BENCH_DIR");
  return std::filesystem::path(chosen != nullptr ? chosen
                                                 : std::filesystem::temp_directory_path().c_str()) /
         "ordelin-migration-bench";
}

// Tasks as data version 4 wrote them: a type instead of a start time, a
// free-text group, a set of projects, no priority and no place in the manual
// order.
void write_old_folder(const std::filesystem::path& data, int tasks = kTasks) {
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data / "tasks");
  for (int i = 0; i < tasks; ++i) {
    const std::string id = "task-" + std::to_string(i);
    std::ofstream(data / "tasks" / (id + ".json"))
        << "{\"id\": \"" << id << "\", \"title\": \"Task " << i
        << "\", \"type\": \"active\", \"group\": \"Group " << i % 20
        << "\", \"projectIds\": [\"project-" << i % 10
        << "\"], \"createdAt\": \"2024-01-01T00:00:00Z\", \"updatedAt\": "
           "\"2024-01-02T00:00:00Z\", \"nodes\": [], \"checklist\": []}";
  }
}

// The old folder written and flushed to the disk, so that a timed run does not pay for the
// writing back of a layout it did not make.
void write_old_folder_flushed(const std::filesystem::path& data, int tasks) {
  write_old_folder(data, tasks);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
  }
  const int fd = ::open(data.c_str(), O_RDONLY | O_CLOEXEC);
  ::fsync(fd);
  // The whole file system settled too: the removal of the last run's folder frees blocks that
  // the next flush would otherwise pay for inside the timed run.
  ::syncfs(fd);
  ::close(fd);
}

void BM_RunAllSteps(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  const std::filesystem::path data = bench_root() / "data";
  const migration::DataPaths paths{data.string(), std::nullopt};
  store::RandomIds ids;
  // The floor's batches: the same rewrites as bare batched atomic writes, of a task file's size as
  // the steps leave it, over a folder laid out as the measure's is before each run: the 1,000
  // task files rewritten five times, the 20 group files made with the second batch and rewritten
  // in the fourth.
  const std::filesystem::path floor_data = bench_root() / "floor";
  const std::string text(420, 'x');
  std::vector<std::string> task_files;
  for (int i = 0; i < tasks; ++i)
    task_files.push_back((floor_data / "tasks" / ("task-" + std::to_string(i) + ".json")).string());
  std::vector<std::string> group_files;
  for (int i = 0; i < 20; ++i)
    group_files.push_back(
        (floor_data / "groups" / ("group-" + std::to_string(i) + ".json")).string());
  std::vector<std::vector<std::string>> batches{task_files,  task_files, task_files,
                                                group_files, task_files, task_files};
  batches[1].insert(batches[1].end(), group_files.begin(), group_files.end());
  bench::side_by_side(state, {.floor =
                                  [&] {
                                    for (const std::vector<std::string>& batch : batches) {
                                      std::vector<store::fs::BatchFile> files;
                                      for (const std::string& path : batch)
                                        files.push_back({path, text});
                                      if (!store::fs::write_atomic_batch(files))
                                        return false;
                                    }
                                    return true;
                                  },
                              .measure =
                                  [&] {
                                    auto reached =
                                        migration::runner::run_steps(4, paths, ids, nullptr);
                                    return reached && *reached == 13;
                                  },
                              .prepare_floor =
                                  [&] {
                                    write_old_folder_flushed(floor_data, tasks);
                                    std::filesystem::create_directories(floor_data / "groups");
                                  },
                              .prepare_measure = [&] { write_old_folder_flushed(data, tasks); }});
  state.SetItemsProcessed(state.iterations() * tasks);
  std::filesystem::remove_all(bench_root());
}
BENCHMARK(BM_RunAllSteps)->Arg(1000)->Iterations(7)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SafetyBackupOfTenThousandTasks(benchmark::State& state) {
  const std::filesystem::path data = bench_root() / "data";
  write_old_folder(data);
  const migration::DataPaths paths{data.string(), std::nullopt};
  store::SystemClock clock;
  const auto manifest = migration::backup::new_manifest(clock.now(), 4);
  for (auto _ : state) {
    auto archive = migration::backup::create_backup(
        paths, migration::backup::safety_backup_dir(paths.data_dir), manifest, clock);
    if (!archive)
      state.SkipWithError(archive.error().display().c_str());
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
  std::filesystem::remove_all(bench_root());
}
BENCHMARK(BM_SafetyBackupOfTenThousandTasks)->Unit(benchmark::kMillisecond);

void BM_RestoreOfTenThousandTasks(benchmark::State& state) {
  const std::filesystem::path data = bench_root() / "data";
  write_old_folder(data);
  const migration::DataPaths paths{data.string(), std::nullopt};
  store::SystemClock clock;
  auto archive =
      migration::backup::create_backup(paths, (bench_root() / "backups").string(),
                                       migration::backup::new_manifest(clock.now(), 4), clock);
  if (!archive) {
    state.SkipWithError(archive.error().display().c_str());
    return;
  }
  for (auto _ : state) {
    auto restored = migration::backup::restore_backup(paths, *archive);
    if (!restored)
      state.SkipWithError(restored.error().display().c_str());
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
  std::filesystem::remove_all(bench_root());
}
BENCHMARK(BM_RestoreOfTenThousandTasks)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
