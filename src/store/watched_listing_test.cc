#include "store/watched_listing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/fs.h"
#include "store/test_support.h"

namespace store {
namespace {

using testing::put_file;
using testing::put_folder;
using testing::TempFolder;

// What the plain listing gives, and the kept one, must be the same, path by path and stamp by
// stamp (an error stamp included).
void expect_same_listing(WatchedListings& listings, const std::string& folder) {
  auto kept = listings.list(folder);
  auto plain = fs::list_json_stamped(folder);
  ASSERT_EQ(kept.has_value(), plain.has_value());
  if (!kept)
    return;
  ASSERT_EQ(kept->has_value(), plain->has_value());
  if (!kept->has_value())
    return;
  ASSERT_EQ((*kept)->size(), (*plain)->size());
  for (std::size_t i = 0; i < (*kept)->size(); ++i) {
    EXPECT_EQ((**kept)[i].path, (**plain)[i].path);
    EXPECT_EQ((**kept)[i].stamp, (**plain)[i].stamp) << (**kept)[i].path;
  }
}

// A caller that keeps its own copy of the listing from `changes_since`: brought up to date from
// the changes alone, it must hold what the plain listing gives.
struct FollowedListing {
  std::uint64_t version = 0;
  std::map<std::string, fs::StampedPath> files;
  bool last_whole = true;

  void follow(WatchedListings& listings, const std::string& folder) {
    auto changes = listings.changes_since(folder, version);
    ASSERT_TRUE(changes && changes->has_value());
    const WatchedListings::Changes& got = **changes;
    EXPECT_NE(got.version, 0u);
    last_whole = got.whole;
    if (got.whole)
      files.clear();
    for (const std::string& path : got.gone)
      files.erase(path);
    for (const fs::StampedPath& one : got.files)
      files.insert_or_assign(one.path, one);
    version = got.version;
    auto plain = fs::list_json_stamped(folder);
    ASSERT_TRUE(plain && plain->has_value());
    ASSERT_EQ(files.size(), (*plain)->size());
    for (const fs::StampedPath& one : **plain) {
      auto kept = files.find(one.path);
      ASSERT_NE(kept, files.end()) << one.path;
      EXPECT_EQ(kept->second.stamp, one.stamp) << one.path;
    }
  }
};

struct Change {
  const char* what;
  std::function<void(const std::string& folder)> make;
  bool still_kept;
};

// Each change another program may make to a record folder shows at the next read exactly as a
// listing of the whole folder shows it, while the listing stays kept between reads (so the
// reports, not a query of every file, carried the change).
TEST(WatchedListings, EveryChangeMadeOutsideShowsAtTheNextRead) {
  const std::vector<Change> changes = {
      {"rewritten in place, same size",
       [](const std::string& f) { put_file(f + "/b.json", "{\"v\":2}"); }, true},
      {"grown", [](const std::string& f) { put_file(f + "/b.json", "{\"v\":22222}"); }, true},
      {"truncated", [](const std::string& f) { ::truncate((f + "/a.json").c_str(), 0); }, true},
      {"its times set",
       [](const std::string& f) {
         const timespec times[2] = {{1, 0}, {2, 0}};
         ::utimensat(AT_FDCWD, (f + "/a.json").c_str(), times, 0);
       },
       true},
      {"made unreadable", [](const std::string& f) { ::chmod((f + "/a.json").c_str(), 0); }, true},
      {"a new file", [](const std::string& f) { put_file(f + "/c.json", "{}"); }, true},
      {"a file renamed in over another",
       [](const std::string& f) {
         put_file(f + "/.incoming", "{\"v\":3}");
         ::rename((f + "/.incoming").c_str(), (f + "/b.json").c_str());
       },
       true},
      {"a file renamed away",
       [](const std::string& f) { ::rename((f + "/c.json").c_str(), (f + "/c.txt").c_str()); },
       true},
      {"a file removed", [](const std::string& f) { ::unlink((f + "/b.json").c_str()); }, true},
      {"a folder under a record's name",
       [](const std::string& f) { ::mkdir((f + "/d.json").c_str(), 0700); }, true},
      {"a file that is not a record", [](const std::string& f) { put_file(f + "/notes.txt", "x"); },
       true},
      {"a link to a file elsewhere",
       [](const std::string& f) {
         put_file(f + "/../outside.json", "{}");
         ::symlink("../outside.json", (f + "/e.json").c_str());
       },
       false},
  };

  TempFolder root;
  const std::string folder = root / "tasks";
  put_file(folder + "/a.json", "{\"v\":1}");
  put_file(folder + "/b.json", "{\"v\":1}");
  WatchedListings listings;
  FollowedListing followed;
  followed.follow(listings, folder);
  expect_same_listing(listings, folder);
  ASSERT_EQ(listings.kept(), 1u) << "the test folder's file system reports no changes";
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make(folder);
    // The plain reader first on every other change: its read takes in the reports either way.
    if ((&change - changes.data()) % 2 == 0)
      expect_same_listing(listings, folder);
    followed.follow(listings, folder);
    EXPECT_EQ(followed.last_whole, !change.still_kept);
    expect_same_listing(listings, folder);
    EXPECT_EQ(listings.kept(), change.still_kept ? 1u : 0u);
  }
  // Once the link is gone the folder is kept again.
  ::unlink((folder + "/e.json").c_str());
  expect_same_listing(listings, folder);
  EXPECT_EQ(listings.kept(), 1u);
}

// A record file with a second name can change from another folder, unreported here: such a
// folder is listed whole at every read.
TEST(WatchedListings, AFileWithASecondNameElsewhereIsQueriedAtEveryRead) {
  TempFolder root;
  const std::string folder = root / "tasks";
  put_file(folder + "/a.json", "{\"v\":1}");
  put_folder(root / "elsewhere");
  ASSERT_EQ(::link((folder + "/a.json").c_str(), (root / "elsewhere/a.json").c_str()), 0);
  WatchedListings listings;
  expect_same_listing(listings, folder);
  EXPECT_EQ(listings.kept(), 0u);
  put_file(root / "elsewhere/a.json", "{\"v\":22}");
  expect_same_listing(listings, folder);
}

// The folder moved away and another put at its path, the folder removed, and a folder that comes
// to be: each read answers for what the path names at that moment.
TEST(WatchedListings, FollowsWhatThePathNames) {
  TempFolder root;
  const std::string folder = root / "tasks";
  WatchedListings listings;
  auto absent = listings.list(folder);
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->has_value());

  put_file(folder + "/a.json", "{}");
  expect_same_listing(listings, folder);
  EXPECT_EQ(listings.kept(), 1u);

  // The parent renamed: the watched folder moves with it and reports nothing about its path.
  ASSERT_EQ(::rename(root.path().c_str(), (root.path() + "-moved").c_str()), 0);
  put_file(folder + "/b.json", "{}");
  expect_same_listing(listings, folder);
  auto listed = listings.list(folder);
  ASSERT_TRUE(listed && listed->has_value());
  ASSERT_EQ((*listed)->size(), 1u);
  EXPECT_EQ((**listed)[0].path, folder + "/b.json");
  std::filesystem::remove_all(root.path() + "-moved");

  std::filesystem::remove_all(folder);
  auto gone = listings.list(folder);
  ASSERT_TRUE(gone);
  EXPECT_FALSE(gone->has_value());
}

// The program's own batch of writes, read back at once: the reports of its temporaries and
// renames leave the listing as the folder holds it.
TEST(WatchedListings, OwnBatchWritesShowAtTheNextRead) {
  TempFolder root;
  const std::string folder = root / "tasks";
  put_folder(folder);
  WatchedListings listings;
  expect_same_listing(listings, folder);
  std::vector<std::string> paths;
  std::vector<fs::BatchFile> batch;
  for (int i = 0; i < 50; ++i)
    paths.push_back(folder + "/t" + std::to_string(i) + ".json");
  for (const std::string& path : paths)
    batch.push_back({path, "{\"id\":1}"});
  ASSERT_TRUE(fs::write_atomic_batch(batch));
  expect_same_listing(listings, folder);
  for (fs::BatchFile& file : batch)
    file.bytes = "{\"id\":22}";
  ASSERT_TRUE(fs::write_atomic_batch(batch));
  expect_same_listing(listings, folder);
  EXPECT_EQ(listings.kept(), 1u);
}

}  // namespace
}  // namespace store
