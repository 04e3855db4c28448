// Link previews beside the other commands: twenty fetches at once against a local stand-in of
// the service, which takes kServiceTime over each answer, while another command (get_info, a
// settings read) is timed. The floor is the same command on the same dispatcher with no fetch in
// flight, measured in the same run. The fetches' own times, from the call to its answer, are
// reported beside it and checked against the request's time limit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/state.h"
#include "linkpreview/testing/tls_stand_in.h"
#include "null_hosts.h"
#include "settings/settings_store.h"

namespace {

using linkpreview::testing::Reply;
using linkpreview::testing::SeenRequest;
using linkpreview::testing::TlsStandIn;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kServiceTime{400};
constexpr int kFetches = 20;
// Calls of the other command timed per iteration, all while the fetches are in flight.
constexpr int kOtherCalls = 20;

class Bench {
 public:
  Bench()
      : stand_in_([](const SeenRequest& request) {
          const std::string key = request.target.substr(0, request.target.find('?'));
          return Reply{.delay = kServiceTime,
                       .body = R"({"key":")" + key.substr(key.rfind('/') + 1) +
                               R"(","fields":{"summary":"Bench","status":{"name":"Open"}}})"};
        }) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ordelin-preview-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      return;
    root_ = pattern;
    const ::settings::SettingsLocation location{
        .file = (root_ / "settings" / "settings.json").string(),
        .folder = (root_ / "settings").string(),
        .token_key_file = (root_ / "key" / "token.key").string()};
    if (!::settings::update_atlassian_credentials(location, "bench@example.org", "jira-token",
                                                  "confluence-token"))
      return;
    auto app = commands::AppState::create(location, (root_ / "data").string(),
                                          std::make_shared<store::SystemClock>(),
                                          std::make_shared<store::RandomIds>());
    if (!app)
      return;
    (*app)->preview_transport = stand_in_.transport();
    dispatcher_ = std::make_unique<commands::Dispatcher>(
        std::shared_ptr<const commands::AppState>(std::move(*app)),
        commands::Hosts{std::make_shared<bench::NoDialogs>(), std::make_shared<bench::NoLauncher>(),
                        std::make_shared<bench::NoChannels>()});
  }
  ~Bench() {
    dispatcher_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  bool ready() const { return dispatcher_ != nullptr; }
  TlsStandIn& stand_in() { return stand_in_; }

  std::future<commands::Answer> post(std::string_view name, std::string payload_json) {
    auto answered = std::make_shared<std::promise<commands::Answer>>();
    auto future = answered->get_future();
    auto payload = dto::Payload::parse(std::move(payload_json));
    dispatcher_->dispatch(name, std::move(*payload), [answered](commands::Answer answer) {
      answered->set_value(std::move(answer));
    });
    return future;
  }

 private:
  TlsStandIn stand_in_;
  std::filesystem::path root_;
  std::unique_ptr<commands::Dispatcher> dispatcher_;
};

// One call of get_info, timed from the dispatch to its answer.
Clock::duration time_other_command(Bench& bench, benchmark::State& state) {
  const auto start = Clock::now();
  const commands::Answer info = bench.post("get_info", "{}").get();
  const auto took = Clock::now() - start;
  if (!info)
    state.SkipWithError(info.error().c_str());
  return took;
}

// range(0): fetches in flight while get_info is timed (0 is the floor). range(1): 0 to time it
// at once, while the fetches connect and shake hands (they share the processor with it); 1 to
// time it once every fetch has reached the service and waits for its answer.
void BM_OtherCommandBesideFetches(benchmark::State& state) {
  Bench bench;
  if (!bench.ready()) {
    state.SkipWithError("the benchmark's state could not be made");
    return;
  }
  const int fetches = static_cast<int>(state.range(0));
  const bool once_waiting = state.range(1) != 0;
  std::size_t requests = 0;
  double slowest_fetch_ms = 0;
  double slowest_other_ms = 0;
  std::int64_t fetched = 0;
  std::int64_t timed_while_in_flight = 0;
  for (auto _ : state) {
    std::vector<std::future<commands::Answer>> previews;
    std::vector<Clock::time_point> posted;
    for (int i = 0; i < fetches; ++i) {
      posted.push_back(Clock::now());
      previews.push_back(bench.post(
          "fetch_link_preview",
          R"({"url":"https://team1.atlassian.net/browse/BENCH-)" + std::to_string(i) + R"("})"));
    }
    requests += static_cast<std::size_t>(fetches);
    if (once_waiting && !bench.stand_in().wait_for_requests(requests, std::chrono::seconds(5))) {
      state.SkipWithError("the fetches did not reach the service");
      return;
    }
    Clock::duration others{};
    for (int i = 0; i < kOtherCalls; ++i) {
      const auto took = time_other_command(bench, state);
      others += took;
      slowest_other_ms =
          std::max(slowest_other_ms, std::chrono::duration<double, std::milli>(took).count());
      const bool in_flight = std::any_of(previews.begin(), previews.end(), [](auto& preview) {
        return preview.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
      });
      timed_while_in_flight += in_flight ? 1 : 0;
    }
    state.SetIterationTime(std::chrono::duration<double>(others).count() / kOtherCalls);
    for (int i = 0; i < fetches; ++i) {
      const commands::Answer answer = previews[static_cast<std::size_t>(i)].get();
      const double took_ms = std::chrono::duration<double, std::milli>(
                                 Clock::now() - posted[static_cast<std::size_t>(i)])
                                 .count();
      slowest_fetch_ms = std::max(slowest_fetch_ms, took_ms);
      const bool right =
          answer && answer->find("\"BENCH-" + std::to_string(i) + ": Bench\"") != std::string::npos;
      if (!right) {
        state.SkipWithError(answer ? "a preview answered the wrong record"
                                   : answer.error().c_str());
        return;
      }
      ++fetched;
    }
  }
  const double limit_ms =
      std::chrono::duration<double, std::milli>(linkpreview::kTimeLimit).count();
  if (slowest_fetch_ms > limit_ms)
    state.SkipWithError("a preview took longer than the request's time limit");
  if (fetches > 0 && timed_while_in_flight < static_cast<std::int64_t>(state.iterations()))
    state.SkipWithError("the fetches ended before the other command was timed beside them");
  state.counters["slowest_other_ms"] = slowest_other_ms;
  state.counters["slowest_fetch_ms"] = slowest_fetch_ms;
  state.counters["fetches"] = static_cast<double>(fetched);
  state.counters["timed_in_flight"] = static_cast<double>(timed_while_in_flight) /
                                      static_cast<double>(state.iterations() * kOtherCalls);
}
BENCHMARK(BM_OtherCommandBesideFetches)
    ->Args({0, 0})
    ->Args({kFetches, 0})
    ->Args({kFetches, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5);

}  // namespace
