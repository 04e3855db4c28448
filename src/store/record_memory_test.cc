/*
 * Tests the record memory by itself with made-up stamps and times, then through stores working on
 * real files. The direct tests pass the moment in as a number, so they settle entries without
 * waiting. The store tests put task files in a temporary folder, let the store read them, change
 * them behind its back and check what the next reads give. The settled run of those has to sleep
 * past the settling time, because real files carry real times.
 */
#include "store/record_memory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/kind_repository_support.h"
#include "store/records.h"
#include "store/store.h"
#include "store/task_file_repository.h"
#include "store/test_support.h"
#include "store/testing/test_clock.h"
#include "store/testing/test_ids.h"

namespace store {
namespace {

using ::store::testing::put_file;
using ::store::testing::TempFolder;
using ::store::testing::TestClock;
using ::store::testing::TestIds;

// In nanoseconds. The stamps built below carry it as both their times, so a test's moments are
// offsets from it.
constexpr std::int64_t kChanged = 1'700'000'000'000'000'000;

// Size and inode are the parts a test varies; two calls with the same arguments give equal stamps.
fs::FileStamp stamp(std::int64_t size, std::uint64_t inode = 7) {
  return {1, inode, size, kChanged, kChanged};
}

// Tests compare the returned pointer itself, so a match shows that the memory handed back the very
// record it was given.
std::shared_ptr<const domain::Task> task_titled(std::string title) {
  auto task = std::make_shared<domain::Task>();
  task->title = std::move(title);
  return task;
}

TEST(RecordMemory, AnswersOnlyTheStampAndTypeItWasFilledUnder) {
  RecordMemory memory;
  const std::string path = "/d/tasks/a.json";
  auto kept = task_titled("a");
  // Kept exactly kSettleNs after the change, so the entry is settled from the start and `find` can
  // answer without bytes.
  memory.keep(path, stamp(3), kept, "abc", kChanged + RecordMemory::kSettleNs);
  EXPECT_EQ(memory.find<domain::Task>(path, stamp(3)), kept);
  EXPECT_EQ(memory.find<domain::Task>(path, stamp(4)), nullptr) << "other size";
  EXPECT_EQ(memory.find<domain::Task>(path, stamp(3, 8)), nullptr) << "other inode";
  fs::FileStamp touched = stamp(3);
  touched.changed_ns += 1;
  EXPECT_EQ(memory.find<domain::Task>(path, touched), nullptr) << "other change time";
  // Path and stamp both match here; only the type comparison turns the lookup down.
  EXPECT_EQ(memory.find<domain::Status>(path, stamp(3)), nullptr) << "other record type";
  EXPECT_EQ(memory.find<domain::Task>("/d/tasks/b.json", stamp(3)), nullptr);

  memory.forget(path);
  EXPECT_EQ(memory.find<domain::Task>(path, stamp(3)), nullptr);
  EXPECT_EQ(memory.size(), 0u);
}

// A file changed shortly before its entry was filled may change again in the
// same clock tick without its stamp moving: such an entry answers only the
// bytes it came from, until a read after the settling time finds them.
TEST(RecordMemory, AnUnsettledEntryAnswersOnlyItsOwnBytesUntilItSettles) {
  RecordMemory memory;
  const std::string path = "/d/tasks/a.json";
  auto kept = task_titled("a");
  // One millisecond after the change, far less than the 2.5 seconds an entry needs, so the entry
  // starts unsettled and keeps "abc".
  const std::int64_t soon = kChanged + 1'000'000;
  const std::int64_t later = kChanged + RecordMemory::kSettleNs;
  memory.keep(path, stamp(3), kept, "abc", soon);

  struct Case {
    const char* name;
    bool read;  // false: a stamp alone (find); true: the bytes read (find_read)
    const char* bytes;
    std::int64_t now;
    bool answers;
  };
  // The cases share one entry and depend on their order. The wrong bytes at `later` must not
  // settle it, the right bytes at `later` do, and only then does the last case get an answer from
  // the stamp alone. For the cases that go through `find`, the moment is not used.
  for (const Case& c : {
           Case{"stamp alone", false, "", soon, false},
           Case{"other bytes of the same size", true, "abd", soon, false},
           Case{"its own bytes", true, "abc", soon, true},
           Case{"still unsettled", false, "", soon, false},
           Case{"other bytes after the settling time", true, "xyz", later, false},
           Case{"its own bytes after the settling time", true, "abc", later, true},
           Case{"settled: the stamp alone answers", false, "", later, true},
       }) {
    SCOPED_TRACE(c.name);
    auto found = c.read ? memory.find_read<domain::Task>(path, stamp(3), c.bytes, c.now)
                        : memory.find<domain::Task>(path, stamp(3));
    EXPECT_EQ(found, c.answers ? kept : nullptr);
  }

  // A modification time in the future never settles.
  fs::FileStamp ahead = stamp(3);
  // The later of the two times counts, so at `later` the file's age is -1 ns and the entry stays
  // unsettled. It answers its own bytes but not the stamp alone.
  ahead.modified_ns = later + 1;
  memory.keep(path, ahead, kept, "abc", later);
  EXPECT_EQ(memory.find_read<domain::Task>(path, ahead, "abc", later), kept);
  EXPECT_EQ(memory.find<domain::Task>(path, ahead), nullptr);
}

TEST(RecordMemory, KeepOnlyDropsTheFilesGoneFromTheirFolderAlone) {
  RecordMemory memory;
  const std::int64_t settled = kChanged + RecordMemory::kSettleNs;
  // The file in "sub" shares the name a.json with one that gets dropped, but its folder part is
  // "/d/tasks/sub", so it is filed separately and must survive.
  for (const char* path : {"/d/tasks/a.json", "/d/tasks/b.json", "/d/tasks/c.json",
                           "/d/tasks/sub/a.json", "/d/other/a.json"})
    memory.keep(path, stamp(1), task_titled(path), "x", settled);
  const std::vector<std::string> listed = {"/d/tasks/b.json"};
  // A trailing slash names the same folder, as fs::join_native joins it.
  memory.keep_only("/d/tasks/", listed);
  EXPECT_EQ(memory.find<domain::Task>("/d/tasks/a.json", stamp(1)), nullptr);
  EXPECT_NE(memory.find<domain::Task>("/d/tasks/b.json", stamp(1)), nullptr);
  EXPECT_EQ(memory.find<domain::Task>("/d/tasks/c.json", stamp(1)), nullptr);
  EXPECT_NE(memory.find<domain::Task>("/d/tasks/sub/a.json", stamp(1)), nullptr);
  EXPECT_NE(memory.find<domain::Task>("/d/other/a.json", stamp(1)), nullptr);
  // An empty list drops the whole folder. What remains is b.json in "/d/tasks" and a.json in
  // "/d/tasks/sub", hence two entries.
  memory.keep_only("/d/other", {});
  EXPECT_EQ(memory.size(), 2u);
}

// Through the store: a task file that another program changes after the
// store has read (and kept) it.

domain::Task task(const std::string& id, const std::string& title) {
  // Everything but the id and title is fixed, so for one id the encoded size varies with the title
  // alone.
  domain::Task t;
  t.id = id;
  t.project_id = "p";
  t.priority = "none";
  t.title = title;
  t.position = 1024;
  return t;
}

std::string encoded(const domain::Task& t) {
  return kinds::encode_record(std::string("x"), t).value_or("");
}

// One change made to a file without the store, with the result expected afterwards. An empty title
// selects the failure checks, and the two flags then say which error must come back.
struct ForeignEdit {
  const char* name;
  std::function<void(const std::string& path, const std::string& id)> edit;
  const char* title;  // the title read after it; empty when the read fails
  bool decode_error = false;
  bool not_found = false;
};

// "alpha" and "omega" encode to the same size.
const std::vector<ForeignEdit>& foreign_edits() {
  // The edit that leaves an undecodable file has to stay last: the test below finds that file
  // through `ids.back()`.
  static const std::vector<ForeignEdit> edits = {
      {"same size, in place",
       [](const std::string& p, const std::string& id) {
         // Mode "r+" writes over the existing bytes without truncating or replacing the file, so
         // inode and size stay as they were.
         std::FILE* f = std::fopen(p.c_str(), "r+");
         const std::string text = encoded(task(id, "omega"));
         std::fwrite(text.data(), 1, text.size(), f);
         std::fclose(f);
       },
       "omega"},
      {"same size, the old modification time put back",
       [](const std::string& p, const std::string& id) {
         // Taken before the write, since the write moves the modification time that is to be put
         // back.
         struct stat st;
         ::stat(p.c_str(), &st);
         put_file(p, encoded(task(id, "omega")));
         // Putting the times back itself moves the change time, which the stamp also holds, so the
         // stamp still differs from the old one.
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ::utimensat(AT_FDCWD, p.c_str(), times, 0);
       },
       "omega"},
      {"replaced by a rename",
       [](const std::string& p, const std::string& id) {
         // The new text goes to a second file, and the rename then puts that file's inode under
         // the old path.
         put_file(p + ".new", encoded(task(id, "replaced")));
         std::rename((p + ".new").c_str(), p.c_str());
       },
       "replaced"},
      {"grown in place",
       [](const std::string& p, const std::string& id) {
         put_file(p, encoded(task(id, "a longer title")));
       },
       "a longer title"},
      {"removed", [](const std::string& p, const std::string&) { std::remove(p.c_str()); }, "",
       false, true},
      {"no longer decodes",
       [](const std::string& p, const std::string&) { put_file(p, "{\"id\": 7"); }, "", true},
  };
  return edits;
}

class ForeignEdits : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(FreshAndSettledEntries, ForeignEdits, ::testing::Values(false, true),
                         [](const auto& tested) { return tested.param ? "Settled" : "Fresh"; });

// Each edit is seen at the next read, by `get` and by the list, whether the
// entry is fresh (checked against its bytes) or settled (its stamp alone);
// a file that no longer decodes answers its error at every read.
TEST_P(ForeignEdits, AreSeenAtTheNextRead) {
  // Decides whether the edits meet entries that still hold their bytes or entries that answer by
  // stamp alone.
  const bool settled = GetParam();
  TempFolder dir;
  auto opened = Store::open(dir / "data", std::make_shared<TestClock>(),
                            std::make_shared<TestIds>("id", 0, TestIds::Counting::kNone));
  ASSERT_TRUE(opened.has_value());
  const Store& store = **opened;
  const TaskFileRepository& tasks = store.task_files();
  const auto& edits = foreign_edits();
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    ids.push_back("t" + std::to_string(i));
    // Written straight to disk rather than through the store, so it is the list below that first
    // reads these files.
    put_file(*tasks.file_path(ids.back()), encoded(task(ids.back(), "alpha")));
  }
  ASSERT_EQ(tasks.list_all()->size(), edits.size());
  if (settled) {
    // A real wait of 2.6 seconds: the 2.5 of kSettleNs and a tenth to spare.
    std::this_thread::sleep_for(std::chrono::nanoseconds(RecordMemory::kSettleNs + 100'000'000));
    ASSERT_EQ(tasks.list_all()->size(), edits.size());  // the reads that settle the entries
    const std::string first = *tasks.file_path(ids[0]);
    // `find` returns null for an unsettled entry, so a record here proves both that the list
    // filled the memory and that the second list settled it. Without this check the settled run
    // could pass while testing fresh entries.
    ASSERT_NE(store.kind(Kind::tasks).memory().find<domain::Task>(first, *fs::stamp_of(first)),
              nullptr)
        << "the list did not keep its records";
  }

  // All files are edited before any is read again, so each first read below meets an entry filled
  // before the edit.
  for (std::size_t i = 0; i < edits.size(); ++i)
    edits[i].edit(*tasks.file_path(ids[i]), ids[i]);
  // The second round reads after the first has already refreshed or dropped the entries, which
  // shows that new titles hold and that errors come back rather than an old record.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < edits.size(); ++i) {
      SCOPED_TRACE(std::string(edits[i].name) + ", read " + std::to_string(round + 1));
      auto got = tasks.get(ids[i]);
      if (*edits[i].title != '\0') {
        ASSERT_TRUE(got.has_value()) << got.error().display();
        EXPECT_EQ(got->title, edits[i].title);
      } else {
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().is<StoreError::Decode>(), edits[i].decode_error);
        EXPECT_EQ(got.error().is<StoreError::NotFound>(), edits[i].not_found);
      }
    }
    // The file that no longer decodes fails the list with its own error.
    auto listed = tasks.list_all();
    ASSERT_FALSE(listed.has_value());
    ASSERT_TRUE(listed.error().is<StoreError::Decode>());
    EXPECT_EQ(std::get<StoreError::Decode>(listed.error().value).path,
              *tasks.file_path(ids.back()));
  }
  // With the undecodable file gone the list can succeed again, and it leaves out both removed
  // files.
  std::remove(tasks.file_path(ids.back())->c_str());
  auto listed = tasks.list_all();
  ASSERT_TRUE(listed.has_value()) << listed.error().display();
  std::vector<std::string> titles;
  for (const domain::Task& t : *listed)
    titles.push_back(t.title);
  // Both same-size edits wrote "omega", so it appears twice. The order of the list is not under
  // test.
  EXPECT_THAT(titles,
              ::testing::UnorderedElementsAre("omega", "omega", "replaced", "a longer title"));
  // Six files were read at first; the removed one and the undecodable one must have left the
  // memory, which leaves four.
  EXPECT_EQ(store.kind(Kind::tasks).memory().size(), 4u) << "gone files stay in memory";
}

// Two stores over one folder keep memories of their own, and each sees the
// other's writes as it sees any other program's.
TEST(RecordMemoryOfStores, EachStoreSeesTheOthersWrites) {
  TempFolder dir;
  auto open = [&] {
    return *Store::open(dir / "data", std::make_shared<TestClock>(),
                        std::make_shared<TestIds>("id", 0, TestIds::Counting::kNone));
  };
  std::shared_ptr<Store> first = open();
  std::shared_ptr<Store> second = open();
  // Separate memories mean that what one store writes can reach the other only through the file.
  ASSERT_NE(&first->kind(Kind::tasks).memory(), &second->kind(Kind::tasks).memory());
  ASSERT_TRUE(first->tasks().create(task("a", "by the first")).has_value());
  // This read also has the second store meet the file before it writes its own change to it.
  EXPECT_EQ(second->tasks().get("a")->title, "by the first");
  domain::Task changed = task("a", "by the second");
  ASSERT_TRUE(second->tasks().update(changed).has_value());
  // The first store wrote this file itself, so an entry from that write must not answer now that
  // the file has changed.
  EXPECT_EQ(first->tasks().get("a")->title, "by the second");
  EXPECT_EQ(first->tasks().list_all()->front().title, "by the second");
}

}  // namespace
}  // namespace store
