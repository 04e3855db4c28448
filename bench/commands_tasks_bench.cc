// The task commands as the page calls them, from the payload text to the answer text, over a data
// folder holding 10,000 tasks (each with a two-item checklist, written straight to their files so
// that setting up does not pay for 10,000 synced replacements):
//   list_tasks            every task read, ordered, converted and written as one answer;
//   create_task           one new task: the whole folder is read to find the last position, then
//                         one synced file replacement;
//   move_task (renumber)  a move between two neighbours with no room left, so every task is
//                         renumbered first (one synced replacement per task). One iteration per
//                         run, at 1,000 tasks: at 10,000 the syncs alone take minutes, as the
//                         services' own move benchmark shows.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "commands/state.h"
#include "null_hosts.h"
#include "store/codec/record_writer.h"

namespace {

using bench::NoChannels;
using bench::NoDialogs;
using bench::NoLauncher;

std::string task_id(int i) {
  char id[32];
  std::snprintf(id, sizeof id, "task-%05d", i);
  return id;
}

// A data folder of `count` tasks at the positions `position(i)`, and the state over it.
class TaskFolder {
 public:
  template <class Position>
  TaskFolder(int count, Position position)
      : folder_(std::filesystem::temp_directory_path() /
                ("ordelin-commands-bench-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(folder_);
    auto made = commands::AppState::create(
        ::settings::SettingsLocation{.file = (folder_ / "settings.json").string(),
                                     .folder = folder_.string(),
                                     .token_key_file = ""},
        (folder_ / "data").string(), std::make_shared<store::SystemClock>(),
        std::make_shared<store::RandomIds>());
    if (!made)
      return;
    state_ = std::move(*made);
    write_tasks(count, position);
  }
  TaskFolder(const TaskFolder&) = delete;
  TaskFolder& operator=(const TaskFolder&) = delete;
  ~TaskFolder() { std::filesystem::remove_all(folder_); }

  bool ready() const { return state_ != nullptr; }

  template <class Position>
  void write_tasks(int count, Position position) {
    for (int i = 0; i < count; ++i) {
      domain::Task task;
      task.id = task_id(i);
      task.project_id = "p1";
      task.title = "Task " + std::to_string(i);
      task.priority = "none";
      task.position = position(i);
      task.checklist = {{"c1", "first", true}, {"c2", "second", false}};
      std::ofstream(folder_ / "data" / "tasks" / (task.id + ".json"))
          << *store::codec::to_indented_json(task);
    }
  }

  // Runs one command as the dispatcher does, on this thread.
  commands::Answer call(std::string_view name, std::string payload_json) {
    auto payload = dto::Payload::parse(std::move(payload_json));
    const commands::CommandEntry* entry = commands::find_command(name);
    if (!payload || entry == nullptr)
      return std::unexpected(std::string("no such call"));
    const commands::Call call{entry->name, *payload, *state_, dialogs_, launcher_, channels_};
    return commands::run_command(*entry, call);
  }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<commands::AppState> state_;
  NoDialogs dialogs_;
  NoLauncher launcher_;
  NoChannels channels_;
};

double spaced(int i) {
  return 1024.0 * (i + 1);
}

// 1.0 and 1.0000005 first: a move between those two has no room.
double crowded(int i) {
  if (i == 0)
    return 1.0;
  if (i == 1)
    return 1.0000005;
  return static_cast<double>(i);
}

void BM_ListTasks(benchmark::State& state) {
  TaskFolder folder(static_cast<int>(state.range(0)), spaced);
  if (!folder.ready()) {
    state.SkipWithError("no state");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    commands::Answer answer = folder.call("list_tasks", "{}");
    if (!answer) {
      state.SkipWithError(answer.error().c_str());
      return;
    }
    bytes = answer->size();
    benchmark::DoNotOptimize(answer);
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListTasks)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreateTask(benchmark::State& state) {
  TaskFolder folder(static_cast<int>(state.range(0)), spaced);
  if (!folder.ready()) {
    state.SkipWithError("no state");
    return;
  }
  for (auto _ : state) {
    commands::Answer answer =
        folder.call("create_task", R"({"projectId":"p1","title":"New","startNow":true})");
    if (!answer) {
      state.SkipWithError(answer.error().c_str());
      return;
    }
  }
}
BENCHMARK(BM_CreateTask)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenumberingMoveTask(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TaskFolder folder(count, crowded);
  if (!folder.ready()) {
    state.SkipWithError("no state");
    return;
  }
  const std::string payload = R"({"id":")" + task_id(count - 1) + R"(","afterId":")" + task_id(0) +
                              R"(","beforeId":")" + task_id(1) + "\"}";
  for (auto _ : state) {
    commands::Answer answer = folder.call("move_task", payload);
    if (!answer) {
      state.SkipWithError(answer.error().c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RenumberingMoveTask)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
