/*
 * Exercises backup creation by building small data folders on disk, calling create_backup on them
 * and reading the resulting ZIP with the external tools zipinfo and unzip, so the archives are
 * judged by a reader other than the code that wrote them. Helpers turn the tools' text output into
 * names, per-entry facts and contents for the assertions. The BackupCreation tests get a temporary
 * folder and a clock that stands still from their fixture, which makes the archive name
 * predictable. The BackupNames tests touch no files and check names, manifest text and size
 * arithmetic alone.
 */
#include "migration/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "migration/archive_test_support.h"
#include "migration/test_fixtures.h"
#include "store/test_support.h"
#include "store/testing/test_clock.h"

namespace migration::backup {
namespace {

using migration::testing::command_output;
using migration::testing::Files;
using migration::testing::sample_instant;
using migration::testing::shell_quoted;
using store::testing::TempFolder;
using store::testing::TestClock;

// Gives one name per output line in the order zipinfo lists them, so comparing the whole vector
// checks order as well as membership. Error output is merged in, so a failing zipinfo shows its
// message in the mismatch instead of an empty list.
std::vector<std::string> entry_names(const std::string& archive) {
  std::vector<std::string> names;
  std::istringstream lines(command_output("zipinfo -1 " + shell_quoted(archive) + " 2>&1"));
  for (std::string line; std::getline(lines, line);)
    names.push_back(line);
  return names;
}

// What zipinfo -v says of each entry: its compression, deflate level, DOS time and Unix mode.
struct EntryFacts {
  std::string method;
  std::string level;
  std::string modified;
  std::string mode;
  bool operator==(const EntryFacts&) const = default;
};

// Cuts at the first colon, which suits lines whose label holds none. Without a colon, npos + 1
// wraps to 0 and the whole line is kept; a value of spaces alone becomes empty.
std::string after_colon(const std::string& line) {
  const auto colon = line.find(':');
  std::string value = line.substr(colon + 1);
  value.erase(0, value.find_first_not_of(' '));
  return value;
}

// Parses the verbose listing as a small state machine: each "Central directory entry #" heading
// starts a new element, and the lines after it fill that element. Facts therefore stand in archive
// order and can be matched by index with the names from entry_names.
std::vector<EntryFacts> entry_facts(const std::string& archive) {
  std::vector<EntryFacts> facts;
  std::istringstream lines(command_output("zipinfo -v " + shell_quoted(archive) + " 2>&1"));
  for (std::string line; std::getline(lines, line);) {
    // The heading test has to come first, and the empty check second: text printed before the
    // first heading belongs to no entry, and calling back() on an empty vector would be undefined.
    if (line.starts_with("Central directory entry #"))
      facts.emplace_back();
    else if (facts.empty())
      continue;
    else if (line.find("compression method:") != std::string::npos)
      facts.back().method = after_colon(line);
    else if (line.find("compression sub-type (deflation):") != std::string::npos)
      facts.back().level = after_colon(line);
    else if (line.find("file last modified on (DOS date/time):") != std::string::npos)
      facts.back().modified = line.substr(line.rfind("):") + 2);
    else if (line.find("Unix file attributes") != std::string::npos)
      facts.back().mode = line.substr(line.find('(') + 1, 6);
  }
  // The date is cut right behind "):" and still carries the listing's padding, which goes here so
  // that the text compares equal to "1980 Jan 1 00:00:00".
  for (EntryFacts& f : facts)
    f.modified.erase(0, f.modified.find_first_not_of(' '));
  return facts;
}

// Error output is not merged here, unlike in the listing helpers: the result is compared with the
// entry's exact bytes, where a warning would be mistaken for content.
std::string entry_text(const std::string& archive, const std::string& name) {
  return command_output("unzip -p " + shell_quoted(archive) + " " + shell_quoted(name));
}

// Each test gets a new instance, hence its own empty folder and its own clock. A failed assertion
// in SetUp keeps the test body from running, so missing tools are reported once per test instead
// of as confusing parse mismatches.
class BackupCreation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(migration::testing::have_unzip_tools())
        << "zipinfo and unzip (Debian package unzip, installed by scripts/setup) read the archives";
  }
  TempFolder dir;
  // No test moves the clock on, so each archive made through this fixture is called
  // backup-20260304-050607.zip, and a second one in the same folder collides by design.
  TestClock clock{sample_instant()};
};

TEST(BackupNames, ManifestFileNameAndSafetyFolder) {
  // 1772597167 is 04:06:07 UTC; the offset of 3600 seconds makes it 05:06:07+01:00. The 999 must
  // leave no trace, since createdAt carries no fraction.
  const BackupManifest manifest = new_manifest(gocompat::json::GoTime{1772597167, 999, 3600}, 9);
  EXPECT_EQ(codec::encode_object(manifest).value(),
            "{\n  \"createdAt\": \"2026-03-04T05:06:07+01:00\",\n  \"dataVersion\": 9\n}");
  EXPECT_EQ(archive_file_name(sample_instant()), "backup-20260304-050607.zip");
  // The same second with offset 0 gives 040607 instead of 050607, which shows that the name
  // follows the time's own offset and not the machine's time zone.
  EXPECT_EQ(archive_file_name(gocompat::json::GoTime{1772597167, 0, 0}),
            "backup-20260304-040607.zip");
  EXPECT_EQ(safety_backup_dir("/data"), "/data/_backup");
}

// The two middle sizes sit on either side of the switch. For 4293656834 the bound adds 1048256
// (size / 4096), 262064 (size / 16384), 127 (size / 33554432) and 13, giving 4294967294, one below
// 2^32 - 1. One byte more reaches the limit, although the file itself is still smaller than that.
TEST(BackupNames, LargeFileFormFromTheDeflateBound) {
  struct Case {
    std::uint64_t size;
    bool large;
  } cases[] = {{0, false},
               {1000, false},
               {4293656834ull, false},
               {4293656835ull, true},
               {4294967295ull, true},
               {1ull << 40, true}};
  for (const Case& c : cases)
    EXPECT_EQ(needs_large_file(c.size), c.large) << c.size;
  EXPECT_EQ(deflate_bound(0), 13u);
  // 33554432 is 2^25, the smallest size at which each of the three shifted terms contributes: 8192
  // is size >> 12, 2048 is size >> 14 and 1 is size >> 25.
  EXPECT_EQ(deflate_bound(33554432), 33554432u + 8192 + 2048 + 1 + 13);
}

TEST_F(BackupCreation, ArchivesDataFilesInWalkOrderThenTheManifest) {
  // Pairs of lookalikes show how narrow the exclusions are: the top-level settings.json and
  // _backup go, while the same names under proj and the differently cased _Backup stay. The tasks
  // files are laid out in reverse to show that creation order does not matter.
  migration::testing::lay_out(dir.path(), {
                                              {"settings.json", "{\"dataVersion\": 4}"},
                                              {"tasks/b.json", "{\"id\": \"b\"}"},
                                              {"tasks/a.json", "{\"id\": \"a\"}"},
                                              {"reminders/r.json", "{}"},
                                              {"proj/settings.json", "not the settings"},
                                              {"proj/_backup/kept.json", "nested safety name"},
                                              {"_Backup/other.json", "other letter case"},
                                              {"_backup/old.zip", "an earlier safety backup"},
                                              {"empty.txt", ""},
                                          });
  // An empty folder must leave no entry, as only files are archived. The 0600 given to a file next
  // is there to show that the entry's mode is fixed at 0644 and not copied from disk.
  store::testing::put_folder(dir / "empty-folder");
  ::chmod((dir / "tasks/a.json").c_str(), 0600);
  const DataPaths paths{dir.path(), dir / "settings.json"};
  const std::string target = dir / "_backup";

  auto archive = create_backup(paths, target, new_manifest(sample_instant(), 4), clock);
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_EQ(*archive, target + "/backup-20260304-050607.zip");

  // Byte order puts "_Backup" before "empty.txt", because '_' is 0x5F and 'e' is 0x65. The
  // manifest comes last by rule, not by sorting: it would otherwise stand before "proj".
  const std::vector<std::string> expected_names = {
      "_Backup/other.json", "empty.txt",    "proj/_backup/kept.json", "proj/settings.json",
      "reminders/r.json",   "tasks/a.json", "tasks/b.json",           "manifest.json"};
  EXPECT_EQ(entry_names(*archive), expected_names);
  const std::vector<EntryFacts> facts = entry_facts(*archive);
  // Fatal on purpose: the loop indexes expected_names by the position in facts, so the sizes must
  // agree before it runs.
  ASSERT_EQ(facts.size(), expected_names.size());
  for (std::size_t i = 0; i < facts.size(); ++i) {
    EXPECT_EQ(facts[i].method, "deflated") << expected_names[i];
    EXPECT_EQ(facts[i].level, "normal") << expected_names[i];
    EXPECT_EQ(facts[i].modified, "1980 Jan 1 00:00:00") << expected_names[i];
    EXPECT_EQ(facts[i].mode, "100644") << expected_names[i];
  }
  EXPECT_EQ(entry_text(*archive, "manifest.json"),
            "{\n  \"createdAt\": \"2026-03-04T05:06:07+01:00\",\n  \"dataVersion\": 4\n}");
  EXPECT_EQ(entry_text(*archive, "tasks/a.json"), "{\"id\": \"a\"}");
  EXPECT_EQ(entry_text(*archive, "empty.txt"), "");

  // Nothing but the archive is left in the target folder: no temporary of ours or the library's.
  const Files in_target = migration::testing::files_below(target);
  // The two files are the new archive and old.zip, which was laid out earlier and must survive.
  EXPECT_EQ(in_target.size(), 2u);
  EXPECT_TRUE(in_target.contains("backup-20260304-050607.zip"));
}

TEST_F(BackupCreation, MissingDataFolderGivesTheManifestAlone) {
  // The target folder does not exist either, so this also covers its creation.
  const DataPaths paths{dir / "never-made", std::nullopt};
  auto archive = create_backup(paths, dir / "out", new_manifest(sample_instant(), 0), clock);
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_EQ(entry_names(*archive), std::vector<std::string>{"manifest.json"});
}

TEST_F(BackupCreation, LeavesOutBackupsFolderSettingsAndTheArchiveWhereverTheyLie) {
  // The data folder holds the settings folder, the configured backups folder and the target.
  migration::testing::lay_out(dir.path(), {
                                              {"conf/settings.json", "{}"},
                                              {"conf/.settings-12-34-0.json", "{}"},
                                              {"conf/other.json", "kept"},
                                              {"mine/backup-1.zip", "user backup"},
                                              {"out/notes.txt", "kept"},
                                              {"out/.backup-20260304-050607.zip.tmp", "stale"},
                                          });
  // Everything excluded here lies in a subfolder, so matching has to go by the configured paths.
  // The target folder itself is not excluded: out/notes.txt is kept while the temporary beside it
  // goes.
  const DataPaths paths{dir.path(), dir / "conf/settings.json"};
  // The backups folder is spelled with a doubled and a trailing slash, so comparing it with the
  // walked paths as plain text would miss it and let mine/backup-1.zip in.
  auto archive = create_backup(paths, dir / "out", new_manifest(sample_instant(), 3), clock,
                               dir.path() + "//mine/");
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_EQ(entry_names(*archive),
            (std::vector<std::string>{"conf/other.json", "out/notes.txt", "manifest.json"}));
}

// Names are whole seconds: a second backup within one never takes the first one's place, and
// leaves nothing behind.
TEST_F(BackupCreation, SameSecondNeverReplacesTheEarlierArchive) {
  migration::testing::lay_out(dir.path(), {{"data/a.json", "1"}});
  const DataPaths paths{dir / "data", std::nullopt};
  auto first = create_backup(paths, dir / "out", new_manifest(sample_instant(), 1), clock);
  ASSERT_TRUE(first.has_value()) << first.error().display();
  const std::string first_bytes = store::testing::file_text(*first).value();
  // The data changes between the two calls so that a second archive would differ in bytes; a
  // silent replacement could otherwise pass the comparison with first_bytes.
  migration::testing::lay_out(dir.path(), {{"data/b.json", "2"}});
  auto second = create_backup(paths, dir / "out", new_manifest(sample_instant(), 1), clock);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().display(),
            *first +
                ": a backup of this name already exists, and backups are named by the second "
                "they are made: try again in a moment");
  EXPECT_EQ(migration::testing::files_below(dir / "out"),
            (Files{{"backup-20260304-050607.zip", first_bytes}}));
}

TEST_F(BackupCreation, FailureRemovesOnlyTheTemporary) {
  const DataPaths paths{dir / "data", std::nullopt};
  migration::testing::lay_out(dir.path(), {{"data/a.json", "1"}});
  // This archive already holds the name the failing calls would use. The errors expected below are
  // about the contents, not the taken name, so they show that creation stopped before its final
  // rename.
  auto earlier = create_backup(paths, dir / "out", new_manifest(sample_instant(), 1), clock);
  ASSERT_TRUE(earlier.has_value());
  const std::string earlier_bytes = store::testing::file_text(*earlier).value();

  struct Case {
    std::string name;
    std::string file;  // made in the data folder before the creation
    std::string error;
  } cases[] = {
      // An archive cannot hold two entries of one name: the manifest is refused.
      {"data file named like the manifest", "manifest.json",
       dir / "out/backup-20260304-050607.zip" + ": File already exists"},
      {"file name that is not UTF-8", "bad\xff.json",
       dir / "data/bad\xff.json" + ": a file name that is not UTF-8 cannot be archived"},
  };
  for (const Case& c : cases) {
    // Each case adds one offending file and unlinks it at the end of the round, so the next case
    // fails for its own reason only.
    migration::testing::lay_out(dir / "data", {{c.file, "x"}});
    auto failed = create_backup(paths, dir / "out", new_manifest(sample_instant(), 1), clock);
    ASSERT_FALSE(failed.has_value()) << c.name;
    EXPECT_EQ(failed.error().display(), c.error) << c.name;
    EXPECT_EQ(migration::testing::files_below(dir / "out"),
              (Files{{"backup-20260304-050607.zip", earlier_bytes}}))
        << c.name;
    ::unlink((dir / "data/" + c.file).c_str());
  }
}

// A FIFO without a writer in the data folder fails the backup at once with its path: nothing
// waits on it.
TEST_F(BackupCreation, AFifoInTheDataFolderFailsAtOnce) {
  const DataPaths paths{dir / "data", std::nullopt};
  migration::testing::lay_out(dir.path(), {{"data/a.json", "1"}});
  const std::string at = dir / "data/tasks/x.json";
  std::filesystem::create_directories(dir / "data/tasks");
  // Opening a FIFO for reading normally blocks until a writer appears, so a creation that simply
  // opened each file would hang this test rather than fail it.
  ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
  auto failed = create_backup(paths, dir / "out", new_manifest(sample_instant(), 1), clock);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().display(), at + ": not a regular file");
  // The target folder has been made but is empty; the iterator also counts hidden files, so a
  // leftover temporary would show.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 0);
}

// Links are left out, whatever they lead to or whether they lead anywhere: none is followed, so
// nothing from outside the data folder comes into the archive, and none fails the backup.
TEST_F(BackupCreation, LinksAreLeftOutAndNeverFollowed) {
  migration::testing::lay_out(dir.path(), {{"data/tasks/a.json", "1"},
                                           {"outside/secret.json", "outside"},
                                           {"outside/folder/inner.json", "outside"}});
  const std::string data = dir / "data";
  const std::string outside = dir / "outside";
  // One link for each way following could go wrong: a file and a folder outside the data, a device
  // that never ends, a target that does not exist, and a loop back to the data folder that would
  // recurse.
  const std::pair<const char*, std::string> links[] = {
      {"tasks/secret.json", outside + "/secret.json"},
      {"tasks/zero.json", "/dev/zero"},
      {"notes", outside + "/folder"},
      {"dangling", outside + "/gone"},
      {"tasks/self", data},
  };
  for (const auto& [name, target] : links)
    ASSERT_EQ(::symlink(target.c_str(), (data + "/" + name).c_str()), 0) << name;
  auto archive = create_backup(DataPaths{data, std::nullopt}, dir / "out",
                               new_manifest(sample_instant(), 1), clock);
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_EQ(entry_names(*archive), (std::vector<std::string>{"tasks/a.json", "manifest.json"}));
}

// With the data folder itself as the backups folder, its archives (and what backups are writing
// there) are backups, not data: no backup holds another.
TEST_F(BackupCreation, ArchivesOfABackupsFolderThatIsTheDataFolderAreLeftOut) {
  // The exclusion covers only what lies directly in the data folder and goes by extension, so
  // mine.zip is left out despite its name, while tasks/kept.zip one level down counts as data.
  migration::testing::lay_out(dir.path(), {{"data/a.json", "1"},
                                           {"data/backup-20260101-000000.zip", "earlier"},
                                           {"data/mine.zip", "renamed"},
                                           {"data/.backup-20260101-000000.zip.3.tmp", "cut"},
                                           {"data/tasks/kept.zip", "data"}});
  const std::string data = dir / "data";
  auto archive = create_backup(DataPaths{data, std::nullopt}, data,
                               new_manifest(sample_instant(), 1), clock, data + "/");
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_EQ(entry_names(*archive),
            (std::vector<std::string>{"a.json", "tasks/kept.zip", "manifest.json"}));
}

// The archive is a new file of ours renamed into place: a link standing at the names of its
// temporaries is passed over, one standing at its name is never replaced (nor written through),
// and the file they point to stays as it was.
TEST_F(BackupCreation, NeverWritesThroughAPlantedLink) {
  migration::testing::lay_out(dir.path(), {{"data/a.json", "1"}, {"outside/decoy", "outside"}});
  const std::string out = dir / "out";
  std::filesystem::create_directories(out);
  const std::string decoy = dir / "outside/decoy";
  const std::string name = "backup-20260304-050607.zip";
  // Index 0 is the final name and the rest are temporary names, with and without a number. The
  // order matters: the last loop starts at 1 because the archive replaces the first link once that
  // is unlinked.
  std::vector<std::string> planted = {name, "." + name + ".tmp"};
  for (int n = 0; n < 20; ++n)
    planted.push_back("." + name + "." + std::to_string(n) + ".tmp");
  for (const std::string& link : planted)
    ASSERT_EQ(::symlink(decoy.c_str(), (out + "/" + link).c_str()), 0);

  // The first attempt meets the link at the final name and must be refused just as for a real
  // archive. Only after that link is removed can the second attempt show that the links at the
  // temporary names do not stop a backup.
  auto refused = create_backup(DataPaths{dir / "data", std::nullopt}, out,
                               new_manifest(sample_instant(), 1), clock);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().display(),
            out + "/" + name +
                ": a backup of this name already exists, and backups are named by the second "
                "they are made: try again in a moment");
  ASSERT_EQ(::unlink((out + "/" + name).c_str()), 0);

  auto archive = create_backup(DataPaths{dir / "data", std::nullopt}, out,
                               new_manifest(sample_instant(), 1), clock);
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_EQ(store::testing::file_text(decoy), "outside");
  EXPECT_FALSE(std::filesystem::is_symlink(*archive));
  EXPECT_EQ(entry_names(*archive), (std::vector<std::string>{"a.json", "manifest.json"}));
  for (std::size_t i = 1; i < planted.size(); ++i)
    EXPECT_TRUE(std::filesystem::is_symlink(out + "/" + planted[i])) << planted[i];
  // The 21 remaining links plus the archive equal the 22 planted names, so neither attempt left a
  // temporary of its own.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}),
            static_cast<std::ptrdiff_t>(planted.size()));
}

TEST_F(BackupCreation, UnreadableTargetFolderIsAnError) {
  // A regular file stands where a parent folder is needed, so making the target fails with
  // ENOTDIR, 20 on Linux. The data folder is missing as well, but that alone is no error.
  migration::testing::lay_out(dir.path(), {{"blocker", "a file where the folder should be"}});
  auto failed = create_backup(DataPaths{dir / "data", std::nullopt}, dir / "blocker/out",
                              new_manifest(sample_instant(), 1), clock);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().display(), dir / "blocker/out" + ": Not a directory (os error 20)");
}

}  // namespace
}  // namespace migration::backup
