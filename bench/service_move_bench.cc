// A task move that finds no room between its neighbours and renumbers every task first.
//
// In memory: the cost of the rule itself (listing copy, position rule twice, the pair list).
// On disk: the same move over the record store, where every renumbered task is one atomic file
// replacement; one iteration per run, as a second one would first have to crowd the positions
// together again with as many writes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "service/service.h"
#include "service/tasks/moves.h"
#include "service/testing/fake_repositories.h"
#include "store/codec/record_writer.h"
#include "store/store.h"

namespace {

// Positions 1.0, 1.0000005, 2.0, 3.0, ...: a move of the last task between the first two has no
// room and renumbers all of them.
double crowded_position(int i) {
  if (i == 0)
    return 1.0;
  if (i == 1)
    return 1.0000005;
  return static_cast<double>(i);
}

std::string task_id(int i) {
  char id[32];
  std::snprintf(id, sizeof id, "task-%05d", i);
  return id;
}

void BM_RenumberingMoveInMemory(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  service::testing::ServiceFixture fx;
  for (int i = 0; i < count; ++i) {
    domain::Task task;
    task.id = task_id(i);
    task.title = "task";
    task.priority = "none";
    fx.store->tasks_.records[task.id] = task;
  }
  const std::string moved = task_id(count - 1);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < count; ++i)
      fx.store->tasks_.records[task_id(i)].position = crowded_position(i);
    fx.store->tasks_.position_log.clear();
    state.ResumeTiming();
    service::ServiceResult<void> result =
        service::tasks::moves::move_task(fx.service, moved, task_id(0), task_id(1));
    if (!result)
      state.SkipWithError(result.error().display().c_str());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RenumberingMoveInMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RenumberingMoveOnDisk(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ordelin-move-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  auto clock = std::make_shared<store::SystemClock>();
  auto ids = std::make_shared<store::RandomIds>();
  auto opened = store::Store::open(folder.string(), clock, ids);
  if (!opened) {
    state.SkipWithError(opened.error().display().c_str());
    return;
  }
  std::shared_ptr<store::Store> store = *opened;
  for (int i = 0; i < count; ++i) {
    domain::Task task;
    task.id = task_id(i);
    task.title = "task";
    task.priority = "none";
    task.position = crowded_position(i);
    std::ofstream(folder / "tasks" / (task.id + ".json")) << *store::codec::to_indented_json(task);
  }
  service::Service service(store, clock, ids);
  for (auto _ : state) {
    service::ServiceResult<void> result =
        service::tasks::moves::move_task(service, task_id(count - 1), task_id(0), task_id(1));
    if (!result)
      state.SkipWithError(result.error().display().c_str());
  }
  state.SetItemsProcessed(state.iterations() * count);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RenumberingMoveOnDisk)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
