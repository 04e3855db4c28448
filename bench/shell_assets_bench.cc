// The embedded front end as the web view asks for it: finding a key, and finding and
// decompressing the script bundle (the largest file, asked for once per page load).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "shell/embedded_assets.h"

namespace {

std::string_view bundle_key(const shell::EmbeddedAssets& assets) {
  std::string_view largest;
  std::size_t size = 0;
  for (const shell::AssetEntry& entry : assets.entries()) {
    if (entry.key.ends_with(".js") && entry.size > size) {
      largest = entry.key;
      size = entry.size;
    }
  }
  return largest;
}

void BM_FindKey(benchmark::State& state) {
  const shell::EmbeddedAssets assets;
  const std::string key(bundle_key(assets));
  for (auto _ : state) {
    benchmark::DoNotOptimize(assets.find(key));
  }
}
BENCHMARK(BM_FindKey);

void BM_ServeBundle(benchmark::State& state) {
  const shell::EmbeddedAssets assets;
  const std::string key(bundle_key(assets));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto served = assets.resolve(key);
    bytes += served->bytes.size();
    benchmark::DoNotOptimize(served);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ServeBundle)->Unit(benchmark::kMillisecond);

void BM_ServeEntryPage(benchmark::State& state) {
  const shell::EmbeddedAssets assets;
  for (auto _ : state) {
    benchmark::DoNotOptimize(assets.resolve("/"));
  }
}
BENCHMARK(BM_ServeEntryPage);

}  // namespace
