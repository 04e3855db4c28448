// The cost of the stack guard on its two paths, and of the URL and media-type
// lookups that sit on command paths.

#include <benchmark/benchmark.h>

#include <string>

#include "json/media_type.h"
#include "json/stack_guard.h"
#include "json/url.h"
#include "platform/stack_growth.h"

namespace {

void BM_RemainingStack(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::remaining_stack());
  }
}
BENCHMARK(BM_RemainingStack);

void BM_StackGuardInPlace(benchmark::State& state) {
  int value = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(gocompat::json::stack_guard([&]() noexcept { return value + 1; }));
  }
}
BENCHMARK(BM_StackGuardInPlace);

// The slow path: map, switch to and release one 4 MiB segment.
void BM_RunOnNewSegment(benchmark::State& state) {
  int value = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::run_on_new_stack(gocompat::json::STACK_SEGMENT_SIZE,
                                                        [&]() noexcept { return value + 1; }));
  }
}
BENCHMARK(BM_RunOnNewSegment);

void BM_ParseAndRebuildUrl(benchmark::State& state) {
  const std::string link =
      "https://example.atlassian.net/wiki/spaces/ENG/pages/12345/Some+Page?x=1#h";
  for (auto _ : state) {
    auto url = gocompat::url::parse(link);
    benchmark::DoNotOptimize(gocompat::url::to_string(*url));
  }
}
BENCHMARK(BM_ParseAndRebuildUrl);

void BM_TypeByExtension(benchmark::State& state) {
  gocompat::mime::type_by_extension(".png");  // build the table outside the loop
  for (auto _ : state) {
    benchmark::DoNotOptimize(gocompat::mime::type_by_extension(".JPG"));
  }
}
BENCHMARK(BM_TypeByExtension);

}  // namespace
