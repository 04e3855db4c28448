// Attachment store: a large upload (digest before the lock, then the durable writes) and the
// same-content search through a project of 1,000 attachments.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "attachments/attachment_store.h"
#include "attachments/content_digest.h"
#include "attachments/testing_support.h"
#include "store/test_support.h"
#include "store/testing/test_clock.h"

namespace {

constexpr std::size_t kLargeFile = 100u * 1024u * 1024u;

std::shared_ptr<attachments::AttachmentStore> open_store(const std::string& root) {
  auto made = attachments::AttachmentStore::create(
      root,
      std::make_shared<store::testing::TestClock>(attachments::testing::local_upload_instant()),
      std::make_shared<store::RandomIds>());
  if (!made)
    std::abort();
  return *made;
}

std::string large_content() {
  std::string bytes(kLargeFile, '\0');
  std::uint32_t x = 2463534242u;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

// The digest alone: what an upload does before it takes the store's lock.
void BM_Digest100MB(benchmark::State& state) {
  const std::string bytes = large_content();
  for (auto _ : state)
    benchmark::DoNotOptimize(attachments::sha256_hex(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLargeFile));
}
BENCHMARK(BM_Digest100MB)->Unit(benchmark::kMillisecond);

// A whole upload into a fresh project each time: digest, empty listing, data file written and
// flushed, meta file written atomically.
void BM_Upload100MB(benchmark::State& state) {
  const std::string bytes = large_content();
  store::testing::TempFolder folder;
  auto attachments = open_store(folder.path());
  int project = 0;
  for (auto _ : state) {
    // Built by appending: g++ 12 at -O3 warns falsely on "p" + std::string.
    std::string project_id = "p";
    project_id.append(std::to_string(project++));
    auto record = attachments->upload(project_id, "big.bin", "", bytes);
    if (!record)
      state.SkipWithError(record.error().display().c_str());
    state.PauseTiming();
    std::filesystem::remove_all(folder / project_id);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLargeFile));
}
BENCHMARK(BM_Upload100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// An upload whose content the project already holds, matched by the last meta file in name
// order: every meta file of the folder is read and decoded, nothing is written.
void BM_SameContentIn1000(benchmark::State& state) {
  store::testing::TempFolder folder;
  auto attachments = open_store(folder.path());
  std::string last_name;
  std::string last_content;
  for (int i = 0; i < 1000; ++i) {
    const std::string content = "content of attachment " + std::to_string(i);
    auto record = attachments->upload("p1", "file.txt", "text/plain", content);
    if (!record)
      std::abort();
    if (record->id > last_name) {
      last_name = record->id;
      last_content = content;
    }
  }
  for (auto _ : state) {
    auto record = attachments->upload("p1", "again.txt", "text/plain", last_content);
    if (!record || record->id != last_name)
      state.SkipWithError("the last attachment was not found");
  }
}
BENCHMARK(BM_SameContentIn1000)->Unit(benchmark::kMillisecond);

// Counting the references of the last attachment of a 1,000-attachment project: the project
// look-up lists the root and the project's folder and reads one meta file, then refs.json.
void BM_CountReferencesIn1000(benchmark::State& state) {
  store::testing::TempFolder folder;
  auto attachments = open_store(folder.path());
  std::string last;
  for (int i = 0; i < 1000; ++i) {
    auto record = attachments->upload("p1", "f.txt", "", "bytes " + std::to_string(i));
    if (!record || !attachments->add_reference(record->id, "wiki", "w"))
      std::abort();
    last = std::max(last, record->id);
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(attachments->count_references(last));
}
BENCHMARK(BM_CountReferencesIn1000)->Unit(benchmark::kMillisecond);

}  // namespace
