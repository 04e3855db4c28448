// The cost of the door every page call passes: matching a name against the command table, and a
// whole round trip through the dispatcher's thread pool for a command that touches no disk.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "commands/state.h"
#include "dto/command_descriptions.h"
#include "null_hosts.h"

namespace {

using bench::NoChannels;
using bench::NoDialogs;
using bench::NoLauncher;

void BM_FindCommand(benchmark::State& state) {
  std::vector<std::string> names;
  for (const auto& signature : dto::description::command_signatures())
    names.emplace_back(signature.name);
  names.emplace_back("Command_not_in_table");
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(commands::find_command(names[i]));
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_FindCommand);

// open_url with a refused address: argument reading, the body and the answer, no disk, no process.
void BM_DispatchRoundTrip(benchmark::State& state) {
  const auto root = std::filesystem::temp_directory_path() / "ordelin-dispatch-bench";
  std::filesystem::remove_all(root);
  auto app = commands::AppState::create(
      {.file = (root / "settings.json").string(), .folder = root.string(), .token_key_file = ""},
      (root / "data").string(), std::make_shared<store::SystemClock>(),
      std::make_shared<store::RandomIds>());
  if (!app) {
    state.SkipWithError(app.error().c_str());
    return;
  }
  commands::Dispatcher dispatcher(
      std::shared_ptr<const commands::AppState>(std::move(*app)),
      commands::Hosts{std::make_shared<NoDialogs>(), std::make_shared<NoLauncher>(),
                      std::make_shared<NoChannels>()},
      static_cast<std::size_t>(state.range(0)));
  const std::size_t in_flight = static_cast<std::size_t>(state.range(1));
  for (auto _ : state) {
    std::mutex mutex;
    std::condition_variable done;
    std::size_t answered = 0;
    for (std::size_t i = 0; i < in_flight; ++i) {
      auto payload = dto::Payload::parse(R"({"url":"ftp://example.com/"})");
      dispatcher.dispatch("open_url", std::move(*payload), [&](commands::Answer answer) {
        benchmark::DoNotOptimize(answer);
        std::lock_guard lock(mutex);
        ++answered;
        done.notify_one();
      });
    }
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return answered == in_flight; });
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in_flight));
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_DispatchRoundTrip)->Args({8, 1})->Args({8, 1000})->UseRealTime();

}  // namespace
