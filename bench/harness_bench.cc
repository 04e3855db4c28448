// The task commands as a caller outside the program meets them: through one warm ordelin-harness
// process, from the line written to its input to the last byte of its answer read from its
// output (the dispatcher, the answer's encoding and its sending included), each beside its floor
// in the same run (bench/side_by_side.h). The tasks are written straight to their files before
// the harness starts, and left to settle as files of an earlier session have.
//   ListTasks/10000      list_tasks; floor: listing the tasks folder and reading every file;
//   CreateTask/2000, /20000
//                        create_task beside that many tasks; floor: one fs::write_atomic of a
//                        file of a task's size in the same folder. The two sizes side by side
//                        show whether a create grows with the folder.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "side_by_side.h"
#include "store/codec/record_writer.h"
#include "store/fs.h"
#include "store/record_memory.h"
#include "store/records.h"

extern char** environ;

namespace {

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
  task.position = 1024.0 * (i + 1);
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

// A home of its own with `count` tasks in its data folder, and one harness process over it.
class HarnessOverTasks {
 public:
  explicit HarnessOverTasks(int count)
      : home_(
            std::filesystem::temp_directory_path() /
            ("ordelin-harness-bench-" + std::to_string(::getpid()) + "-" + std::to_string(count))) {
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(tasks_folder());
    std::size_t bytes = 0;
    for (int i = 0; i < count; ++i) {
      const std::string text = *store::codec::to_indented_json(sample_task(i));
      std::ofstream(tasks_folder() + "/" + task_id(i) + ".json") << text;
      bytes += text.size();
    }
    task_bytes_ = count > 0 ? bytes / static_cast<std::size_t>(count) : 0;
    ::sync();
    // Files of an earlier session: older than the time in which the store checks a kept
    // record against the file's bytes.
    std::this_thread::sleep_for(std::chrono::nanoseconds(store::RecordMemory::kSettleNs) +
                                std::chrono::milliseconds(200));
    start();
  }
  HarnessOverTasks(const HarnessOverTasks&) = delete;
  HarnessOverTasks& operator=(const HarnessOverTasks&) = delete;
  ~HarnessOverTasks() {
    if (to_ >= 0)
      ::close(to_);
    if (from_ != nullptr)
      std::fclose(from_);
    if (pid_ > 0)
      ::waitpid(pid_, nullptr, 0);
    std::filesystem::remove_all(home_);
  }

  bool ready() const { return pid_ > 0; }
  std::string tasks_folder() const { return (home_ / "config/brindlecastward/tasks").string(); }
  std::size_t task_bytes() const { return task_bytes_; }

  // Writes one call and reads its answer line to the end; the line's size, or 0 when the answer
  // was no {"ok": ...} or the harness went away.
  std::size_t call(const std::string& line) {
    const std::string sent = line + "\n";
    if (::write(to_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size()))
      return 0;
    answer_.clear();
    for (int c; (c = std::getc(from_)) != EOF && c != '\n';)
      answer_.push_back(static_cast<char>(c));
    return answer_.starts_with("{\"ok\":") ? answer_.size() : 0;
  }

 private:
  void start() {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string home = "HOME=" + home_.string();
    const std::string config = "XDG_CONFIG_HOME=" + (home_ / "config").string();
    const std::string data = "XDG_DATA_HOME=" + (home_ / "data").string();
    std::vector<char*> env = {const_cast<char*>(home.c_str()), const_cast<char*>(config.c_str()),
                              const_cast<char*>(data.c_str()), const_cast<char*>("TZ=UTC"),
                              nullptr};
    char* argv[] = {const_cast<char*>(ORDELIN_HARNESS_PROGRAM), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, ORDELIN_HARNESS_PROGRAM, &actions, nullptr, argv, env.data()) == 0)
      pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = ::fdopen(out[0], "r");
  }

  std::filesystem::path home_;
  std::size_t task_bytes_ = 0;
  pid_t pid_ = 0;
  int to_ = -1;
  std::FILE* from_ = nullptr;
  std::string answer_;
};

void BM_ListTasks(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  HarnessOverTasks harness(count);
  if (!harness.ready() || harness.call(R"({"cmd":"list_tasks"})") == 0) {
    state.SkipWithError("no harness");
    return;
  }
  const std::string tasks = harness.tasks_folder();
  std::size_t bytes = 0;
  bench::side_by_side(
      state, {.floor =
                  [&] {
                    auto names = store::fs::list_json_names(tasks);
                    if (!names || !*names || (*names)->size() != static_cast<std::size_t>(count))
                      return false;
                    std::size_t read = 0;
                    for (const std::string& path : **names)
                      read += store::fs::read_file(path).value_or("").size();
                    benchmark::DoNotOptimize(read);
                    return true;
                  },
              .measure =
                  [&] {
                    bytes = harness.call(R"({"cmd":"list_tasks"})");
                    return bytes > 0;
                  }});
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ListTasks)->Arg(10000)->Iterations(15)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_CreateTask(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  HarnessOverTasks harness(count);
  if (!harness.ready() || harness.call(R"({"cmd":"list_tasks"})") == 0) {
    state.SkipWithError("no harness");
    return;
  }
  const std::string probe = harness.tasks_folder() + "/floor-probe.bin";  // not a record file
  const std::string probe_bytes(harness.task_bytes(), 'x');
  bench::side_by_side(
      state,
      {.floor = [&] { return store::fs::write_atomic(probe, probe_bytes).has_value(); },
       .measure =
           [&] {
             return harness.call(
                        R"({"cmd":"create_task","args":{"projectId":"p1","title":"New","startNow":true}})") >
                    0;
           }});
}
BENCHMARK(BM_CreateTask)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
