// Instants and free values: the text of timestamps (every record has two or more) and the node
// content trees that make up most of a data file.

#include <benchmark/benchmark.h>

#include <string>

#include "json/decode.h"
#include "json/go_any.h"
#include "json/go_time.h"
#include "json/scanner.h"

namespace {

namespace json = gocompat::json;

// The input has all nine fractional digits and a numeric offset, so neither part of the parse is
// skipped.
void BM_ParseRfc3339(benchmark::State& state) {
  for (auto _ : state) {
    auto t = json::time::parse_rfc3339("2024-05-17T09:41:27.123456789+02:00");
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_ParseRfc3339);

void BM_MarshalTime(benchmark::State& state) {
  // The same instant as the text parsed above: 1715931687 is 07:41:27 UTC, and the offset of 7200
  // seconds shows it as 09:41:27+02:00.
  const json::GoTime t{1715931687, 123456789, 7200};
  for (auto _ : state) {
    auto text = json::time::marshal(t);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_MarshalTime);

// A rich-text content map of the size a paragraph node carries.
std::string content_text() {
  std::string text = R"({"text":[)";
  for (int i = 0; i < 50; ++i) {
    // The comma goes before every element but the first, so the array has no trailing comma, which
    // JSON forbids.
    if (i > 0)
      text += ',';
    // The index is joined to ".5", so element 3 ends in "level":3.5 and no level is a whole
    // number.
    text +=
        R"({"type":"text","text":"Lorem ipsum dolor sit amet, <b>consectetur</b>","marks":[{"type":"bold"},{"type":"link","attrs":{"href":"https://example.com/a?b=c&d=e","target":null}}],"level":)" +
        std::to_string(i) + ".5}";
  }
  text += R"(],"align":"left","indent":0})";
  return text;
}

// The text is scanned once before the loop, so only decoding is timed, though the byte rate is
// counted in source text. The history points at the scanned root, which must outlive it.
void BM_GoAnyRead(benchmark::State& state) {
  const std::string text = content_text();
  auto root = json::scan::scan(text);
  json::de::History history{{&*root}, static_cast<json::de::DecodePass>(state.range(0))};
  for (auto _ : state) {
    auto v = json::decode_go_any(history);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_GoAnyRead)->Arg(0)->Arg(1);

void BM_GoAnyWrite(benchmark::State& state) {
  const std::string text = content_text();
  auto root = json::scan::scan(text);
  const json::GoAny value = *json::go_any_from_tree(*root);
  std::string out;
  for (auto _ : state) {
    // The writer appends, so without this the text would grow with each pass and the size used
    // below would no longer be that of one value.
    out.clear();
    auto ok = json::append_go_any(out, value);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_GoAnyWrite);

void BM_GoAnyCopy(benchmark::State& state) {
  const std::string text = content_text();
  auto root = json::scan::scan(text);
  const json::GoAny value = *json::go_any_from_tree(*root);
  for (auto _ : state) {
    // The copy is destroyed at the end of each pass, so its destruction is timed too.
    json::GoAny copy = value;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_GoAnyCopy);

}  // namespace
