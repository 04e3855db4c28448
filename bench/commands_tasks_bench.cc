// The task commands as the page calls them, from the payload text to the answer text, over a data
// folder of tasks (each with a three-item checklist and a paragraph, written straight to their
// files so that setting up does not pay for thousands of synced replacements, and left to settle
// as files of an earlier session have), each beside its floor in the same run
// (bench/side_by_side.h):
//   list_tasks            10,000 tasks read, ordered, converted and written as one answer;
//                         floor: listing the tasks folder and reading every file
//                         (bench/list_read_floor.h);
//   create_task           one new task beside 2,000 and beside 20,000: the last position found
//                         among the tasks, then one synced file replacement; floor: one
//                         fs::write_atomic of a file of the same size in the same folder;
//   move_task (renumber)  a move between two neighbours with no room left, so every one of 1,000
//                         (and of 10,000) tasks is renumbered first (one batch) and the moved
//                         task then written; floor: fs::write_atomic_batch of as many files of
//                         the same size and one fs::write_atomic, the same number of synced
//                         replacements. The files are written crowded again before each
//                         move, untimed, and left to settle as files of an earlier session.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "commands/state.h"
#include "list_read_floor.h"
#include "null_hosts.h"
#include "side_by_side.h"
#include "store/codec/record_writer.h"
#include "store/fs.h"
#include "store/record_memory.h"
#include "store/store.h"
#include "store/task_file_repository.h"

namespace {

using bench::NoChannels;
using bench::NoDialogs;
using bench::NoLauncher;

std::string task_id(int i) {
  char id[32];
  std::snprintf(id, sizeof id, "task-%05d", i);
  return id;
}

// A task as the program typically writes one: a title, a priority, a three-item checklist and
// one paragraph of text.
domain::Task sample_task(int i) {
  domain::Task task;
  task.id = task_id(i);
  task.project_id = "p1";
  task.title = "Task number " + std::to_string(i) + " with a title of ordinary length";
  task.priority = "normal";
  for (int k = 0; k < 3; ++k)
    task.checklist.push_back({task.id + "-c" + std::to_string(k), "check item", k == 0});
  domain::Node node;
  node.id = task.id + "-n";
  node.type = "urn:qd:node:paragraph";
  node.context_id = task.id;
  node.context_type = "task";
  node.content = gocompat::json::GoAnyMap{
      {"text", gocompat::json::GoAny("A paragraph that says what the task is about, in a "
                                     "sentence or two of ordinary length.")}};
  task.nodes.push_back(std::move(node));
  task.created_at = {1714521600 + i, 0, 7200};
  task.updated_at = task.created_at;
  return task;
}

// `count` texts of `bytes` bytes each.
std::vector<std::string> texts_of_size(int count, std::size_t bytes) {
  return std::vector<std::string>(static_cast<std::size_t>(count), std::string(bytes, 'x'));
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
    // The project the tasks name: a new task is made only into a project that exists.
    domain::Project project;
    project.id = "p1";
    project.name = "P1";
    if (!state_->record_store->projects().create(std::move(project))) {
      state_.reset();
      return;
    }
    write_tasks(count, position);
  }
  TaskFolder(const TaskFolder&) = delete;
  TaskFolder& operator=(const TaskFolder&) = delete;
  ~TaskFolder() { std::filesystem::remove_all(folder_); }

  bool ready() const { return state_ != nullptr; }

  template <class Position>
  void write_tasks(int count, Position position) {
    bytes_ = 0;
    for (int i = 0; i < count; ++i) {
      domain::Task task = sample_task(i);
      task.position = position(i);
      const std::string text = *store::codec::to_indented_json(task);
      std::ofstream(tasks_folder() + "/" + task.id + ".json") << text;
      bytes_ += text.size();
    }
    // On the disk, so that a timed run does not pay for writing back files it did not write.
    const int fd = ::open(tasks_folder().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::syncfs(fd);
      ::close(fd);
    }
    // Files of an earlier session: older than the time in which the store checks a kept
    // record against the file's bytes.
    std::this_thread::sleep_for(std::chrono::nanoseconds(store::RecordMemory::kSettleNs) +
                                std::chrono::milliseconds(200));
  }

  std::string tasks_folder() const { return (folder_ / "data" / "tasks").string(); }
  // The average size of a task file as written.
  std::size_t task_bytes(int count) const { return bytes_ / static_cast<std::size_t>(count); }
  const store::Store& store() const { return *state_->record_store; }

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
  std::size_t bytes_ = 0;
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
  const int count = static_cast<int>(state.range(0));
  TaskFolder folder(count, spaced);
  if (!folder.ready()) {
    state.SkipWithError("no state");
    return;
  }
  const std::string tasks = folder.tasks_folder();
  (void)folder.call("list_tasks", "{}");  // the store's first reading of the files
  std::size_t bytes = 0;
  bench::side_by_side(state, {.floor =
                                  [&] {
                                    bench::FloorRead read;
                                    const bool done = bench::list_and_read(tasks, read);
                                    benchmark::DoNotOptimize(read);
                                    return done && read.files == static_cast<std::size_t>(count);
                                  },
                              .measure =
                                  [&] {
                                    commands::Answer answer = folder.call("list_tasks", "{}");
                                    bytes = answer ? answer->size() : 0;
                                    return answer.has_value();
                                  }});
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ListTasks)->Arg(10000)->Iterations(15)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_CreateTask(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TaskFolder folder(count, spaced);
  if (!folder.ready()) {
    state.SkipWithError("no state");
    return;
  }
  (void)folder.call("list_tasks", "{}");  // the store's first reading of the files
  const std::string probe = folder.tasks_folder() + "/floor-probe.bin";  // not a record file
  const std::string probe_bytes(folder.task_bytes(count), 'x');
  bench::side_by_side(
      state, {.floor = [&] { return store::fs::write_atomic(probe, probe_bytes).has_value(); },
              .measure =
                  [&] {
                    return folder
                        .call("create_task", R"({"projectId":"p1","title":"New","startNow":true})")
                        .has_value();
                  }});
}
// At two sizes ten times apart, so that one run shows whether a create grows with the folder.
BENCHMARK(BM_CreateTask)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_RenumberingMoveTask(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TaskFolder folder(count, crowded);
  if (!folder.ready()) {
    state.SkipWithError("no state");
    return;
  }
  const std::string payload = R"({"id":")" + task_id(count - 1) + R"(","afterId":")" + task_id(0) +
                              R"(","beforeId":")" + task_id(1) + "\"}";
  // The floor's files: as many, of the same size, in a folder of their own beside the tasks.
  const std::string floor_folder = folder.tasks_folder() + "/../floor";
  std::filesystem::create_directories(floor_folder);
  const std::vector<std::string> texts = texts_of_size(count + 1, folder.task_bytes(count));
  std::vector<std::string> paths;
  for (int i = 0; i <= count; ++i)
    paths.push_back(floor_folder + "/" + task_id(i) + ".json");
  std::vector<store::fs::BatchFile> batch;
  for (int i = 0; i < count; ++i)
    batch.push_back({paths[i], texts[i]});
  bench::side_by_side(state,
                      {.floor =
                           [&] {
                             return store::fs::write_atomic_batch(batch).has_value() &&
                                    store::fs::write_atomic(paths[count], texts[count]).has_value();
                           },
                       .measure = [&] { return folder.call("move_task", payload).has_value(); },
                       // The tasks laid out crowded again, then listed, as they are on screen
                       // when a person moves one: the move reads them from the store's memory.
                       .prepare_measure =
                           [&] {
                             folder.write_tasks(count, crowded);
                             (void)folder.call("list_tasks", "{}");
                           }});
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RenumberingMoveTask)
    ->Arg(1000)
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// Fewer rounds at 10,000: each writes 30,000 files and syncs 20,000.
BENCHMARK(BM_RenumberingMoveTask)
    ->Arg(10000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
