/*
 * Tests the decision from the stored version alone and then, for version 0, the walk over real
 * temporary folders. The cases sit on the borders of what counts as data: names that almost match
 * an exemption, links, and folders that cannot be listed. Each expected state depends on the
 * sorted order of the walk where a data file and a failure compete.
 */
#include "migration/detect.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "migration/test_fixtures.h"

namespace migration::detect {
namespace {

using store::testing::TempFolder;
using testing::Files;

TEST(DetectDataState, StoredVersionDecidesWithoutLookingAtTheFolder) {
  // The folder does not exist: any look at it would say Fresh.
  DataPaths paths{"/nonexistent/ordelin-data", std::nullopt};
  struct Case {
    std::int64_t version;
    DataState expected;
  };
  // 12 and 13 lie on either side of LATEST_DATA_VERSION, so these two cases change when that
  // constant does.
  const Case cases[] = {{1, DataState::Outdated},
                        {12, DataState::Outdated},
                        {13, DataState::Current},
                        {4000, DataState::Current}};
  for (const Case& c : cases)
    EXPECT_EQ(detect_data_state(c.version, paths), c.expected) << c.version;

  auto invalid = detect_data_state(-3, paths);
  ASSERT_FALSE(invalid.has_value());
  EXPECT_EQ(invalid.error().display(), "data version -3 is not one any version writes");
}

TEST(DetectDataState, VersionZeroLooksAtTheFolder) {
  struct Case {
    std::string name;
    Files files;
    std::vector<std::string> folders;
    bool settings_in_data_folder;
    DataState expected;
  };
  // The exemptions are narrow: the settings file counts only at the path given for it, and
  // "_backup" only as a top-level folder in exactly this spelling. The near misses below therefore
  // all expect Outdated.
  const std::vector<Case> cases = {
      {"only the store's empty folders",
       {},
       {"tasks", "reminders", "statuses", "task_groups"},
       true,
       DataState::Fresh},
      {"settings file and safety backups",
       {{"settings.json", "{}"}, {"_backup/a.zip", "PK"}},
       {"tasks"},
       true,
       DataState::Fresh},
      {"a task file",
       {{"settings.json", "{}"}, {"tasks/a.json", "{}"}},
       {},
       true,
       DataState::Outdated},
      {"a stray text file", {{"notes.txt", "x"}}, {}, true, DataState::Outdated},
      {"a leftover temporary file", {{"tasks/a.json.tmp", "{"}}, {}, true, DataState::Outdated},
      {"settings name in a subfolder", {{"p/settings.json", "{}"}}, {}, true, DataState::Outdated},
      {"settings name when the settings live elsewhere",
       {{"settings.json", "{}"}},
       {},
       false,
       DataState::Outdated},
      {"backup folder in other letter case",
       {{"_Backup/a.zip", "PK"}},
       {},
       true,
       DataState::Outdated},
      {"backup folder deeper down", {{"p/_backup/a.zip", "PK"}}, {}, true, DataState::Outdated},
      {"a file named _backup", {{"_backup", "x"}}, {}, true, DataState::Outdated},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    testing::lay_out(dir.path(), c.files);
    for (const std::string& folder : c.folders)
      store::testing::put_folder(dir / folder);
    // With the settings elsewhere, a settings.json inside the data folder is an ordinary file and
    // so counts as data.
    DataPaths paths{dir.path(), c.settings_in_data_folder
                                    ? dir / "settings.json"
                                    : std::string("/elsewhere/settings.json")};
    EXPECT_EQ(detect_data_state(0, paths), c.expected) << c.name;
  }
}

TEST(DetectDataState, MissingDataFolderIsFresh) {
  TempFolder dir;
  EXPECT_EQ(detect_data_state(0, DataPaths{dir / "never-made", std::nullopt}), DataState::Fresh);
}

TEST(DetectDataState, SymbolicLinkIsDataWhateverItPointsTo) {
  TempFolder dir;
  // The target is an empty folder, which alone would give Fresh, so the result can come only from
  // the link itself being listed as something other than a folder.
  store::testing::put_folder(dir / "empty");
  ASSERT_EQ(::symlink((dir / "empty").c_str(), (dir / "link").c_str()), 0);
  EXPECT_EQ(detect_data_state(0, DataPaths{dir.path(), std::nullopt}), DataState::Outdated);
}

// A chain of folders too deep to be named by one path: listing its end fails even for root.
class UnlistableChain {
 public:
  // Twenty names of 250 characters come to over 5000 characters, more than the 4096 that Linux
  // allows for one path. Each folder is made relative to its parent's descriptor, so no long path
  // is needed to build the chain.
  explicit UnlistableChain(const std::string& parent) {
    const std::string name(250, 'd');
    fds_.push_back(::open(parent.c_str(), O_RDONLY | O_DIRECTORY));
    for (int i = 0; i < 20; ++i) {
      if (::mkdirat(fds_.back(), name.c_str(), 0755) != 0)
        std::abort();
      fds_.push_back(::openat(fds_.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
    }
  }
  // Removes from the deepest folder upwards, since a folder must be empty to be removed, and
  // through descriptors, since no single path reaches the end. The folder given to the constructor
  // stays.
  ~UnlistableChain() {
    const std::string name(250, 'd');
    for (std::size_t i = fds_.size() - 1; i > 0; --i) {
      ::close(fds_[i]);
      ::unlinkat(fds_[i - 1], name.c_str(), AT_REMOVEDIR);
    }
    ::close(fds_[0]);
  }
  // A copy would close the same descriptors a second time.
  UnlistableChain(const UnlistableChain&) = delete;
  UnlistableChain& operator=(const UnlistableChain&) = delete;

 private:
  // Entry 0 is the given parent; entry i is the folder i levels below it, so there is always one
  // descriptor more than folders made.
  std::vector<int> fds_;
};

TEST(DetectDataState, UnlistableSubfolderUnlessDataCameFirst) {
  TempFolder dir;
  store::testing::put_folder(dir / "m");
  // Declared after `dir` so that it is destroyed first and the temporary folder can then be
  // deleted by ordinary paths.
  UnlistableChain chain(dir / "m");

  auto unreadable = detect_data_state(0, DataPaths{dir.path(), std::nullopt});
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_EQ(unreadable.error().display(), "cannot read the data folder to tell its version");
  const auto* inner = std::get_if<DetectError::FolderUnreadable>(&unreadable.error().value);
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->error.is<MigrationError::Io>());
  // The error names the folder deep in the chain whose listing failed, not the data folder.
  EXPECT_TRUE(inner->error.path.starts_with(dir / "m/ddd"));

  // A data file listed before the unlistable folder ends the walk first.
  store::testing::put_file(dir / "a.json", "{}");
  // "a.json" sorts before "m", so the walk returns before it enters the chain.
  EXPECT_EQ(detect_data_state(0, DataPaths{dir.path(), std::nullopt}), DataState::Outdated);
}

TEST(DetectDataState, DataFolderThatIsAFileIsUnreadable) {
  TempFolder dir;
  // The path exists but is no folder, so its listing fails with something other than "not found"
  // and must not pass for Fresh.
  store::testing::put_file(dir / "file", "x");
  auto state = detect_data_state(0, DataPaths{dir / "file", std::nullopt});
  ASSERT_FALSE(state.has_value());
  EXPECT_TRUE(std::holds_alternative<DetectError::FolderUnreadable>(state.error().value));
}

}  // namespace
}  // namespace migration::detect
