// Scanning and indenting a 10 MiB data text of 100,000 small records, beside
// RapidJSON parsing and pretty-writing the same text. ScanBesideRapidJson times the scan and
// RapidJSON's parse alternately in one benchmark (bench/side_by_side.h) and gives their ratio.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>

#include <cstdio>
#include <string>

#include "json/indent.h"
#include "json/scanner.h"
#include "json/unquote.h"
#include "json/writer.h"
#include "platform/allocator.h"
#include "side_by_side.h"

namespace {

namespace json = gocompat::json;

// The initialiser runs as part of static initialisation, ahead of the benchmarks, so the allocator
// setting is in force before they allocate. Only the call matters; the value is there to give it a
// place to run.
[[maybe_unused]] const bool kProgramAllocator = [] {
  platform::keep_freed_memory();
  return true;
}();

// 100,000 records of about 105 bytes each, written compactly as the writer
// would: texts with an escape now and then, integers, doubles, booleans,
// null, a nested list and an empty map.
const std::string& data_text() {
  // Built on the first call and kept for the life of the program, so the benchmarks all read the
  // same bytes. Each one fetches it before its timing loop, which keeps the building out of the
  // measured time.
  static const std::string text = [] {
    std::string out;
    out.reserve(11 << 20);
    out.push_back('[');
    char buf[256];
    for (int i = 0; i < 100000; ++i) {
      if (i)
        out.push_back(',');
      const int n = std::snprintf(
          buf, sizeof buf,
          R"({"id":"%08x-4b1e-4c1a-9d3e-%012d","title":"Task %d \u003cnote\u003e","done":%s,)"
          R"("rank":%d,"score":%d.%d,"tags":["a","b%d"],"due":null,"meta":{}})",
          static_cast<unsigned>(i * 2654435761u), i, i, (i % 3 == 0) ? "true" : "false", i % 1000,
          i % 97, i % 10, i % 7);
      // snprintf returns the length the full record needs, even when it truncates. That equals the
      // bytes in buf only while a record stays under 256, so a longer format needs a larger buffer
      // or this append reads past its end.
      out.append(buf, static_cast<std::size_t>(n));
    }
    out.push_back(']');
    return out;
  }();
  return text;
}

void BM_Scan(benchmark::State& state) {
  const std::string& text = data_text();
  for (auto _ : state) {
    // The tree lives inside the loop body, so each iteration pays for freeing it as well as
    // building it.
    auto tree = json::scan::scan(text);
    if (!tree)
      state.SkipWithError("scan failed");
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);

void BM_RapidJsonParse(benchmark::State& state) {
  const std::string& text = data_text();
  for (auto _ : state) {
    // A new document per iteration starts with an empty pool and frees it at the end, matching the
    // tree's lifetime in BM_Scan.
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError())
      state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);

void BM_ScanBesideRapidJson(benchmark::State& state) {
  const std::string& text = data_text();
  // Both callables report success as a bool and destroy their result before returning, so teardown
  // falls inside each call.
  bench::side_by_side(state, {.floor =
                                  [&] {
                                    rapidjson::Document doc;
                                    doc.Parse(text.data(), text.size());
                                    benchmark::DoNotOptimize(doc);
                                    return !doc.HasParseError();
                                  },
                              .measure =
                                  [&] {
                                    auto tree = json::scan::scan(text);
                                    benchmark::DoNotOptimize(tree);
                                    return tree.has_value();
                                  }});
}
// Manual time replaces the library's own clock around the loop, since one iteration covers both
// callables. The iteration count is fixed rather than chosen by the library.
BENCHMARK(BM_ScanBesideRapidJson)->Iterations(31)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_Indent(benchmark::State& state) {
  const std::string& text = data_text();
  for (auto _ : state) {
    std::string out = json::ser::indent(text);
    benchmark::DoNotOptimize(out);
  }
  // The rate counts input bytes, not the longer indented output, so it can be compared with the
  // other benchmarks here.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Indent)->Unit(benchmark::kMillisecond);

// Text to indented text, as indent does: the reader feeding the pretty writer.
void BM_RapidJsonReformat(benchmark::State& state) {
  const std::string& text = data_text();
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    rapidjson::Reader reader;
    // StringStream takes no length and stops at the terminating null, hence c_str().
    rapidjson::StringStream in(text.c_str());
    // Parse events go straight to the writer, with no document built in between.
    if (reader.Parse(in, writer).IsError())
      state.SkipWithError("reformat failed");
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RapidJsonReformat)->Unit(benchmark::kMillisecond);

// Pretty-writing an already parsed document.
void BM_RapidJsonPrettyWrite(benchmark::State& state) {
  const std::string& text = data_text();
  // Parsed once outside the loop, so only the writing is timed; Accept leaves the document
  // unchanged for the next iteration.
  rapidjson::Document doc;
  doc.Parse(text.data(), text.size());
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    doc.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RapidJsonPrettyWrite)->Unit(benchmark::kMillisecond);

// The string steps a decoder takes per record: unquoting every string value.
void BM_ScanAndUnquote(benchmark::State& state) {
  const std::string& text = data_text();
  for (auto _ : state) {
    auto tree = json::scan::scan(text);
    std::size_t total = 0;
    // Declared outside the record loop so its capacity is reused from string to string.
    std::string scratch;
    for (const json::ScannedValue& record : tree->elements) {
      // Only a record's direct members are visited: id and title are unquoted, while the strings
      // inside tags are not.
      for (const json::ScannedMember& m : record.members) {
        if (m.value.kind != json::JsonKind::String)
          continue;
        // Without this, total would count earlier strings again, because the next call appends.
        scratch.clear();
        json::unquote::append_unquoted(scratch, json::scan::string_body(m.value));
        total += scratch.size();
      }
    }
    // Using the sum keeps the compiler from discarding the unquoting as dead work.
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScanAndUnquote)->Unit(benchmark::kMillisecond);

}  // namespace
