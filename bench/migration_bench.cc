// Migrating a data folder of 10,000 task files of an old data version: all nine
// steps, and the safety backup and restore around them. Every iteration starts
// from a freshly written folder (not timed). The folder lies under
// $ORDELIN_BENCH_DIR when set (to compare file systems), else under the
// system's temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "migration/backup.h"
#include "migration/restore.h"
#include "migration/step_runner.h"
#include "store/clock.h"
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
void write_old_folder(const std::filesystem::path& data) {
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data / "tasks");
  for (int i = 0; i < kTasks; ++i) {
    const std::string id = "task-" + std::to_string(i);
    std::ofstream(data / "tasks" / (id + ".json"))
        << "{\"id\": \"" << id << "\", \"title\": \"Task " << i
        << "\", \"type\": \"active\", \"group\": \"Group " << i % 20
        << "\", \"projectIds\": [\"project-" << i % 10
        << "\"], \"createdAt\": \"2024-01-01T00:00:00Z\", \"updatedAt\": "
           "\"2024-01-02T00:00:00Z\", \"nodes\": [], \"checklist\": []}";
  }
}

void BM_RunAllStepsOverTenThousandTasks(benchmark::State& state) {
  const std::filesystem::path data = bench_root() / "data";
  const migration::DataPaths paths{data.string(), std::nullopt};
  store::RandomIds ids;
  for (auto _ : state) {
    state.PauseTiming();
    write_old_folder(data);
    state.ResumeTiming();
    auto reached = migration::runner::run_steps(4, paths, ids, nullptr);
    if (!reached || *reached != 13)
      state.SkipWithError(reached ? "wrong version reached" : reached.error().display().c_str());
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
  std::filesystem::remove_all(bench_root());
}
BENCHMARK(BM_RunAllStepsOverTenThousandTasks)->Unit(benchmark::kSecond)->Iterations(1);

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
