/*
 * Checks that task records kept in memory never hide what is on disk. The first test changes files
 * behind the store's back and reads them again, the second follows the number of kept records
 * through writes, deletions and a folder load, and the third runs readers against a writer under
 * the kind's lock.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "store/fs.h"
#include "store/kind_repository_support.h"
#include "store/kind_repository_test_support.h"
#include "store/records.h"

namespace store {
namespace {

using testing::DataFolder;
using testing::put_file;

// Only the id and title vary, so two tasks with ids and titles of equal length encode to the same
// number of bytes.
domain::Task task(const std::string& id, const std::string& title) {
  domain::Task t;
  t.id = id;
  t.project_id = "p";
  t.priority = "none";
  t.title = title;
  t.position = 1024;
  return t;
}

std::string encoded(const domain::Task& t) {
  auto bytes = kinds::encode_record(std::string("x"), t);
  return bytes.value_or("");
}

// Edits another program makes to a file the store has read and kept; each is
// seen at the next read.
struct ForeignEdit {
  const char* name;
  std::function<void(const std::string& path)> edit;
  const char* title;  // the title read after it; empty when the read fails
  bool decode_error = false;
  bool not_found = false;
};

TEST(RecordCacheTest, AnotherProgramsEditIsSeenAtTheNextRead) {
  DataFolder folder;
  const std::string tasks = folder.at("tasks");
  testing::put_folder(tasks);
  // "alpha" and "omega" encode to the same size.
  const std::vector<ForeignEdit> edits = {
      {"same size in place",
       [](const std::string& p) {
         // Mode "r+" overwrites without truncating or replacing the file, so with text of equal
         // length neither the size nor the inode changes.
         std::FILE* f = std::fopen(p.c_str(), "r+");
         // Takes the id from the path, "t0" out of ".../t0.json"; this holds while ids have two
         // characters, so for at most ten edits.
         std::string text = encoded(task(p.substr(p.rfind('/') + 1, 2), "omega"));
         std::fwrite(text.data(), 1, text.size(), f);
         std::fclose(f);
       },
       "omega"},
      {"same size, old mtime put back",
       [](const std::string& p) {
         // The times must be taken before the write below, which changes them.
         struct stat st;
         ::stat(p.c_str(), &st);
         put_file(p, encoded(task(p.substr(p.rfind('/') + 1, 2), "omega")));
         // Restores the modification time, but the inode change time cannot be set this way and
         // moves on, so a check of size and mtime alone would miss this edit.
         timespec times[2] = {st.st_atim, st.st_mtim};
         ::utimensat(AT_FDCWD, p.c_str(), times, 0);
       },
       "omega"},
      {"replaced by rename",
       [](const std::string& p) {
         // The new text is written beside the target, then renamed over it, so the path leads to a
         // different file at once.
         put_file(p + ".new", encoded(task(p.substr(p.rfind('/') + 1, 2), "replaced")));
         std::rename((p + ".new").c_str(), p.c_str());
       },
       "replaced"},
      {"deleted", [](const std::string& p) { std::remove(p.c_str()); }, "", false, true},
      {"no longer decodes", [](const std::string& p) { put_file(p, "{\"id\": 7"); }, "", true},
  };
  // All files are written before the single wait, so one sleep ages every one of them.
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const std::string id = "t" + std::to_string(i);
    paths.push_back(tasks + "/" + id + ".json");
    put_file(paths.back(), encoded(task(id, "alpha")));
  }
  // Past the racy window, so that the kept records answer from their stamps.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  for (const auto& path : paths) {
    // The first read may fill the memory; the second checks the answer once the record is kept.
    for (int twice = 0; twice < 2; ++twice) {
      auto read = kinds::read_record<domain::Task>(path);
      ASSERT_TRUE(read.has_value()) << path;
      EXPECT_EQ(read->title, "alpha");
    }
  }
  for (std::size_t i = 0; i < edits.size(); ++i) {
    SCOPED_TRACE(edits[i].name);
    edits[i].edit(paths[i]);
    // Reading twice also shows that a failed read does not bring back the old "alpha" on the next
    // try.
    for (int twice = 0; twice < 2; ++twice) {
      auto read = kinds::read_record<domain::Task>(paths[i]);
      if (edits[i].decode_error) {
        ASSERT_FALSE(read.has_value());
        auto* decode = std::get_if<StoreError::Decode>(&read.error().value);
        ASSERT_NE(decode, nullptr) << read.error().display();
        EXPECT_EQ(decode->path, paths[i]);
      } else if (edits[i].not_found) {
        ASSERT_FALSE(read.has_value());
        EXPECT_TRUE(std::holds_alternative<StoreError::NotFound>(read.error().value));
      } else {
        ASSERT_TRUE(read.has_value()) << read.error().display();
        EXPECT_EQ(read->title, edits[i].title);
      }
    }
  }
}

TEST(RecordCacheTest, OwnWritesAreSeenAtOnceAndGoneFilesLeaveTheMemory) {
  DataFolder folder;
  const std::string tasks = folder.at("tasks");
  testing::put_folder(tasks);
  // The count takes no folder, so records kept by other tests may be in it; the checks below
  // compare against this start.
  const std::size_t before = kinds::cached_record_count<domain::Task>();
  for (const char* id : {"a", "b", "c"})
    ASSERT_TRUE(kinds::write_record(tasks + "/" + id + ".json", task(id, "first")));
  ASSERT_TRUE(kinds::write_record(tasks + "/b.json", task("b", "second")));
  auto read = kinds::read_record<domain::Task>(tasks + "/b.json");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->title, "second");
  // Only "b" has been read, yet the count rose by three: a write keeps its record, and the second
  // write of "b" reuses its entry.
  EXPECT_EQ(kinds::cached_record_count<domain::Task>(), before + 3);
  // "a" goes without the store knowing and "c" through the store; after the folder load neither
  // may still be counted, leaving one of the three.
  std::remove((tasks + "/a.json").c_str());
  ASSERT_TRUE(kinds::remove_record_file(tasks + "/c.json"));
  auto listed = kinds::load_folder<domain::Task>(tasks, kinds::LoadPolicy::kFolderRequired);
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().title, "second");
  EXPECT_EQ(kinds::cached_record_count<domain::Task>(), before + 1);
}

TEST(RecordCacheTest, ReadersUnderTheSharedLockAndAWriterAgree) {
  DataFolder folder;
  auto kind = folder.kind("tasks");
  const std::string path = kind->folder() + "/t.json";
  // Written before any thread starts, so the earliest reader finds a record, with the title 0 that
  // its `last` starts from.
  ASSERT_TRUE(kinds::write_record(path, task("t", "0")));
  std::vector<std::thread> threads;
  std::atomic<bool> wrong{false};
  threads.emplace_back([&] {
    for (int i = 1; i <= 200; ++i) {
      // Taken anew in each round, so readers can get in between two writes.
      auto guard = lock::write(*kind);
      if (!kinds::write_record(path, task("t", std::to_string(i))))
        wrong = true;
    }
  });
  for (int r = 0; r < 4; ++r) {
    threads.emplace_back([&] {
      int last = 0;
      for (int i = 0; i < 400; ++i) {
        auto guard = lock::read(*kind);
        auto read = kinds::read_record<domain::Task>(path);
        // Titles only grow, so a smaller number than the one this reader saw before means an
        // outdated record was served. A failed read is caught first, before its title is used.
        if (!read || std::stoi(read->title) < last)
          wrong = true;
        else
          last = std::stoi(read->title);
      }
    });
  }
  for (auto& t : threads)
    t.join();
  EXPECT_FALSE(wrong);
  // With all threads joined, the last write must be the one that is read.
  auto read = kinds::read_record<domain::Task>(path);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->title, "200");
}

}  // namespace
}  // namespace store
