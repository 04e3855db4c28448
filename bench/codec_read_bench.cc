// Reading stored records and writing them back: 10,000 task files, and one wiki page holding
// 10,000 nodes, each read (scan, checking pass, building pass) and then written in the stored
// file form. The Read variants leave out the write, to show the share of the decoders.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "store/codec/record_reader.h"
#include "store/codec/record_writer.h"

namespace {

// The number fills the last group of the id, padded to 12 digits: i = 42 gives ten zeros and 42,
// and the position 44032. The std::min keeps the unsigned subtraction from wrapping for a number
// longer than 12 digits.
std::string task_file(std::size_t i) {
  const std::string n = std::to_string(i);
  // The line breaks and indents inside the raw strings are part of the record text, so
  // reformatting them changes the bytes that are scanned and counted. The dates cover a zone
  // offset, a Z and a fraction of a second.
  return R"({
  "id": "0d6f2c1e-8a3b-4c5d-9e7f-)" +
         std::string(12 - std::min<std::size_t>(12, n.size()), '0') + n + R"(",
  "projectId": "5b1f9a2e-3c4d-4e5f-8a6b-7c8d9e0f1a2b",
  "deadlineId": "9a8b7c6d-5e4f-4a3b-2c1d-0e9f8a7b6c5d",
  "statusId": "review",
  "priority": "high",
  "dependsOn": [
    "1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f"
  ],
  "title": "Prepare the quarterly report )" +
         n + R"(",
  "position": )" +
         std::to_string(1024 * (i + 1)) + R"(,
  "checklist": [
    {
      "id": "c1",
      "text": "Collect the figures",
      "done": true
    },
    {
      "id": "c2",
      "text": "Write the summary",
      "done": false
    },
    {
      "id": "c3",
      "text": "Send it round",
      "done": false
    }
  ],
  "startedAt": "2024-03-01T09:15:00+01:00",
  "attributes": {
    "estimate": 3.5,
    "labels": [
      "finance",
      "q1"
    ]
  },
  "nodes": [
    {
      "id": "n1",
      "type": "urn:qd:node:paragraph",
      "contextId": "t",
      "contextType": "task",
      "content": {
        "text": "Numbers from the ledger, then the summary."
      },
      "position": 0,
      "createdAt": "2024-03-01T09:15:00+01:00",
      "updatedAt": "2024-03-01T09:20:00+01:00"
    }
  ],
  "createdAt": "2024-02-28T17:00:00Z",
  "updatedAt": "2024-03-01T09:20:00.25+01:00"
})";
}

// The texts are all built in memory before the timing starts, so the task benchmarks measure
// parsing and encoding without file access.
std::vector<std::string> task_files() {
  std::vector<std::string> files;
  files.reserve(10000);
  for (std::size_t i = 0; i < 10000; ++i) {
    files.push_back(task_file(i));
  }
  return files;
}

// One page whose 10,000 nodes lie in 1,000 blocks of a parent with nine children.
std::string page_file() {
  std::string nodes;
  for (std::size_t block = 0; block < 1000; ++block) {
    std::string children;
    for (std::size_t child = 0; child < 9; ++child) {
      if (child > 0) {
        children += ",";
      }
      // Child ids run on across the blocks: child 3 of block 2 is c21 with the parent b2, and the
      // last one is c8999. Together with the 1,000 blocks that makes 10,000 nodes.
      children += R"({"id":"c)" + std::to_string(block * 9 + child) +
                  R"(","type":"urn:qd:node:text","parentId":"b)" + std::to_string(block) +
                  R"(","contextId":"w","contextType":"wiki","content":{"marks":["bold"],)"
                  R"("text":"A line of text in the page"},"position":)" +
                  std::to_string(child) +
                  R"(,"createdAt":"2024-01-01T00:00:00Z","updatedAt":"2024-01-01T00:00:00Z"})";
    }
    if (block > 0) {
      nodes += ",";
    }
    // The children are nested in their block and also name it in parentId. The block itself has no
    // parentId and a null content, so the reader meets both shapes of node.
    nodes += R"({"id":"b)" + std::to_string(block) +
             R"(","type":"urn:qd:node:list","contextId":"w","contextType":"wiki",)"
             R"("content":null,"position":)" +
             std::to_string(block) +
             R"(,"createdAt":"2024-01-01T00:00:00Z","updatedAt":"2024-01-01T00:00:00Z",)"
             R"("children":[)" +
             children + "]}";
  }
  // The text above is compact; parsing it and writing it again gives the indented form of a stored
  // file, which is what the page benchmarks then read. A parse or a write that fails ends in an
  // empty string, and BM_ReadAndWritePageOf10000Nodes checks for that before it starts timing.
  auto parsed = store::codec::wiki_page::parse(
      R"({"id":"w","projectId":"p","title":"Big page","position":0,)"
      R"("createdAt":"2024-01-01T00:00:00Z","updatedAt":"2024-01-01T00:00:00Z","nodes":[)" +
      nodes + "]}");
  if (!parsed) {
    return {};
  }
  auto text = store::codec::to_indented_json(*parsed);
  return text ? *text : std::string();
}

void BM_ReadAndWrite10000Tasks(benchmark::State& state) {
  const auto files = task_files();
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& file : files) {
      auto task = store::codec::task::parse(file);
      if (!task) {
        // SkipWithError marks the run as failed but does not leave the function; the return is
        // what ends both loops.
        state.SkipWithError("a task did not read");
        return;
      }
      auto text = store::codec::to_indented_json(*task);
      benchmark::DoNotOptimize(text);
      // Counts the text read, not the text written, so the rate can be set beside that of
      // BM_Read10000Tasks.
      bytes += file.size();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ReadAndWrite10000Tasks)->Unit(benchmark::kMillisecond);

// Takes the same texts through the same parse as BM_ReadAndWrite10000Tasks, so the time between
// the two is roughly the share of the encoding.
void BM_Read10000Tasks(benchmark::State& state) {
  const auto files = task_files();
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& file : files) {
      auto task = store::codec::task::parse(file);
      benchmark::DoNotOptimize(task);
      bytes += file.size();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Read10000Tasks)->Unit(benchmark::kMillisecond);

void BM_ReadAndWritePageOf10000Nodes(benchmark::State& state) {
  const std::string file = page_file();
  if (file.empty()) {
    state.SkipWithError("the page did not build");
    return;
  }
  for (auto _ : state) {
    auto page = store::codec::wiki_page::parse(file);
    if (!page) {
      state.SkipWithError("the page did not read");
      return;
    }
    auto text = store::codec::to_indented_json(*page);
    benchmark::DoNotOptimize(text);
  }
  // Each iteration reads the same single text, so the total is a plain product and needs no
  // running sum.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadAndWritePageOf10000Nodes)->Unit(benchmark::kMillisecond);

// Building the page runs the parser and the writer once as well, but before the loop, so the timed
// part is the parse alone.
void BM_ReadPageOf10000Nodes(benchmark::State& state) {
  const std::string file = page_file();
  for (auto _ : state) {
    auto page = store::codec::wiki_page::parse(file);
    benchmark::DoNotOptimize(page);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadPageOf10000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace
