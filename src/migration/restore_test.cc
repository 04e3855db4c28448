/*
 * Checks that a restore from a zip archive leaves the data folder either as it was or wholly
 * replaced, apart from the paths a restore keeps. The tests build an archive byte by byte or
 * through create_backup, run the restore on a real temporary folder, and compare the resulting
 * files and contents with an expected map. Where it matters, they also list the folder around the
 * data folder, since the staged files, the old entries and the journal normally stand there during
 * a swap. Some tests block a move or a removal, and the last kills restores midway and lets
 * finish_interrupted_restore complete them before it compares. The remaining tests cover archive
 * inspection, manifest fields and the quoting of entry names.
 */
#include "migration/restore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "migration/archive.h"
#include "migration/archive_test_support.h"
#include "migration/restore_swap.h"
#include "migration/test_fixtures.h"
#include "store/kill_test_support.h"
#include "store/test_support.h"
#include "store/testing/test_clock.h"

namespace migration::backup {
namespace {

using migration::testing::Files;
using migration::testing::files_below;
using migration::testing::lay_out;
using migration::testing::raw_zip;
using migration::testing::RawEntry;
using migration::testing::sample_instant;
using migration::testing::write_bytes;
using store::testing::TempFolder;
using store::testing::TestClock;

// The settings file, _backup and mine (passed as the backups folder) survive a restore, so a
// successful one may replace just tasks/t1.json of these four.
const Files kBefore = {
    {"settings.json", "{\"dataVersion\": 12}"},
    {"tasks/t1.json", "{\"id\": \"t1\"}"},
    {"_backup/backup-1.zip", "kept"},
    {"mine/user.zip", "kept"},
};

// Its data version 7 differs from the 12 in kBefore's settings file, so a test can tell which of
// the two a value came from.
constexpr char kManifest[] = "{\"createdAt\": \"2026-03-04T05:06:07+01:00\", \"dataVersion\": 7}";

// Lists one level, hidden names included, so a leftover such as ".data.restore-new",
// ".data.restore-old" or ".data.restore-journal" beside the data folder makes a comparison fail.
std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The data folder lies one level below the temporary folder, which gives the swap a writable
// parent on the same file system: its staging places go into `dir`, where names_in can see them.
// Members are initialized in the order they are declared, so `dir` must come before `data`, and
// `data` before the two members built from it.
class Restore : public ::testing::Test {
 protected:
  void SetUp() override { lay_out(data, kBefore); }

  // Each call writes to the same path, so a test has to be done with one archive before it asks
  // for the next.
  std::string archive_of(const std::vector<RawEntry>& entries) {
    const std::string path = dir / "archive.zip";
    write_bytes(path, raw_zip(entries));
    return path;
  }

  TempFolder dir;
  std::string data = dir / "data";
  DataPaths paths{data, data + "/settings.json"};
  std::optional<std::string> backups = data + "/mine";
};

// All cases run against the same data folder without laying it out again. That works because each
// must leave it equal to kBefore, and it means a case that did change something would also fail
// those after it.
TEST_F(Restore, RefusedArchivesChangeNothing) {
  struct Case {
    std::vector<RawEntry> entries;
    std::string cause;
  };
  // The name with a NUL is built with an explicit length of 3, as a plain literal would end at the
  // NUL and give "a". Mode 0120777 marks an entry as a symbolic link and 0100644 as a regular
  // file. Pairs such as "Tasks/a.json" and "tasks/a.json", or "_BACKUP/x" against the kept
  // _backup, show that names are compared without regard to case.
  const Case cases[] = {
      {{{"../evil.json", "x"}}, "cannot restore the entry \"../evil.json\": it has a . or .. part"},
      {{{"tasks/../../b", "x"}},
       "cannot restore the entry \"tasks/../../b\": it has a . or .. part"},
      {{{"/etc/evil", "x"}},
       "cannot restore the entry \"/etc/evil\": it is absolute, a folder, or has an empty part"},
      {{{"tasks/", ""}},
       "cannot restore the entry \"tasks/\": it is absolute, a folder, or has an empty part"},
      {{{"tasks\\x.json", "x"}},
       "cannot restore the entry \"tasks\\\\x.json\": a name in it is not allowed here"},
      {{{"C:/x", "x"}}, "cannot restore the entry \"C:/x\": a name in it is not allowed here"},
      {{{"tasks/CON.json", "x"}},
       "cannot restore the entry \"tasks/CON.json\": a name in it is not allowed here"},
      {{{"tasks/x.", "x"}},
       "cannot restore the entry \"tasks/x.\": a name in it is not allowed here"},
      {{{std::string("a\0b", 3), "x"}}, "cannot restore the entry \"a\\0b\": its name holds a NUL"},
      {{{"bad\xff", "x"}}, "cannot restore the entry \"bad\xEF\xBF\xBD\": its name is not UTF-8"},
      {{{"tasks/a.json", "1"}, {"tasks/a.json", "2"}},
       "the zip reader lists other entries than the central directory"},
      {{{"Tasks/a.json", "1"}, {"tasks/a.json", "2"}},
       "cannot restore the entry \"tasks/a.json\": another entry has the same name here"},
      {{{"_backup", "x"}},
       "cannot restore the entry \"_backup\": it would replace the folder a "
       "restore keeps"},
      {{{"_backup/backup-1.zip", "x"}},
       "cannot restore the entry \"_backup/backup-1.zip\": it would reach the folder a restore "
       "keeps"},
      {{{"_BACKUP/x", "x"}},
       "cannot restore the entry \"_BACKUP/x\": it would reach the folder a restore keeps"},
      {{{"Mine/user.zip", "x"}},
       "cannot restore the entry \"Mine/user.zip\": it would reach the folder a restore keeps"},
      {{{"mine", "x"}},
       "cannot restore the entry \"mine\": it would replace the folder a restore keeps"},
      {{{"a", "1"}, {"a/b", "2"}},
       "cannot restore the entry \"a\": it is a file and also a folder of another entry"},
      {{{"settings.json/x", "x"}},
       "cannot restore the entry \"settings.json\": it would put a folder where the settings file "
       "is"},
      {{{"tasks/link", "/etc/passwd", 0120777}},
       "cannot restore the entry \"tasks/link\": it is a link"},
      {{{"tasks/t1.json", "{}", 0100644, true}}, "CRC error"},
      {{{"manifest.json", "[1]"}}, "cannot read array into map"},
  };
  for (const Case& c : cases) {
    const std::string archive = archive_of(c.entries);
    auto restored = restore_backup(paths, archive, backups);
    ASSERT_FALSE(restored.has_value()) << c.cause;
    EXPECT_EQ(restored.error().display(), archive + ": " + c.cause);
    EXPECT_EQ(files_below(data), kBefore) << c.cause;
    // The archive itself must remain and no staging place may stand beside the data folder, even
    // for a cause that shows up only when an entry's bytes are read, such as the CRC error.
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"archive.zip", "data"})) << c.cause;
  }
}

// Makes the file at `path` one that can be neither removed nor renamed: immutable where the
// system lets us, else (without the privilege for it) in a folder that cannot be written.
// Every file and folder below the test folder is released again at its end.
int make_unremovable(const std::string& path) {
  // A read-only descriptor is enough for the flag calls, and the flag belongs to the file, so it
  // outlasts the close. The returned number is the error that a later rename or removal is
  // expected to meet, which lets the caller build the exact message.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    // Added to the flags just read, because FS_IOC_SETFLAGS replaces the whole set and would
    // otherwise clear the others.
    flags |= FS_IMMUTABLE_FL;
    if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) {
      ::close(fd);
      // Linux answers a rename or an unlink of an immutable file with EPERM.
      return EPERM;
    }
  }
  if (fd >= 0)
    ::close(fd);
  // Root passes over folder permissions, so the fallback below would hold nothing back and the
  // test would prove nothing.
  EXPECT_NE(::geteuid(), 0u) << "no way here to make a file unremovable";
  const std::string folder = std::filesystem::path(path).parent_path().string();
  // Renaming or removing an entry needs write permission on its folder, not on the file. This
  // therefore blocks every entry of that folder, not just `path`.
  EXPECT_EQ(::chmod(folder.c_str(), 0555), 0);
  return EACCES;
}

// Undoes both ways of make_unremovable, without which the temporary folder could not be deleted at
// the end of the test. The iterator does not yield `root` itself, so that folder gets its own
// chmod after the loop.
void release_all(const std::string& root) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    if (entry.is_directory()) {
      ::chmod(path.c_str(), 0755);
      // The permission change comes before the iterator steps into the folder, which happens on
      // its next increment.
      continue;
    }
    // With O_NOFOLLOW a link fails to open, so the flags of a file it points to are left alone.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    int flags = 0;
    // Files without the flag, and file systems that do not know these calls, are passed over.
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL) != 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0)
      ::close(fd);
  }
  ::chmod(root.c_str(), 0755);
}

TEST_F(Restore, ARestoreThatCannotFinishLeavesTheOldDataByteForByte) {
  // 300 characters exceed the 255 bytes that a file name may have on Linux, so this entry passes
  // as a name but fails when it is written.
  const std::string long_name = "tasks/" + std::string(300, 'n') + ".json";
  struct Case {
    const char* what;
    std::vector<RawEntry> entries;
    std::string unremovable;  // below the data folder
    std::string failing;      // the path the answer names, below the data folder
    int error = 0;            // when not told by make_unremovable
  };
  // The first case fails during staging, after tasks/a.json was written there. The second fails
  // during the swap: entries move aside in sorted order, so tasks has gone when zstuck.json
  // refuses, and swap_in has to move tasks back.
  const Case cases[] = {
      {"a name too long to be written",
       {{"tasks/a.json", "a"}, {long_name, "x"}, {"tasks/z.json", "z"}},
       "",
       long_name,
       ENAMETOOLONG},
      {"an old entry that cannot be moved, after another was",
       {{"tasks/a.json", "a"}, {"zz.json", "z"}},
       "zstuck.json",
       "zstuck.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files before = kBefore;
    if (!c.unremovable.empty()) {
      // The extra file is part of the old data, so it must be there afterwards too.
      before[c.unremovable] = "old";
      lay_out(data, {{c.unremovable, "old"}});
    }
    int error = c.error;
    std::string failing = c.failing;
    if (!c.unremovable.empty())
      error = make_unremovable(data + "/" + c.unremovable);
    // Here the data folder itself is the one that cannot be written. In sorted order _backup, mine
    // and settings.json are kept, which makes tasks the first entry the swap tries to move.
    if (error == EACCES)
      failing = "tasks";  // a folder that cannot be written keeps its first entry already
    const std::string archive = archive_of(c.entries);
    auto restored = restore_backup(paths, archive, backups);
    ASSERT_FALSE(restored.has_value());
    EXPECT_EQ(restored.error().display(),
              data + "/" + failing + ": " +
                  std::error_code(error, std::system_category()).message() + " (os error " +
                  std::to_string(error) + ")");
    // The restore has already answered, so lifting the blocks cannot change its outcome; it makes
    // the folders and files ordinary again for the checks and the removal below.
    release_all(dir.path());
    EXPECT_EQ(files_below(data), before);
    // No journal may stand: the old data is back because the restore undid its moves, not because
    // a later start would still have to act.
    EXPECT_FALSE(restore_swap_pending(data));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"archive.zip", "data"}));
    if (!c.unremovable.empty())
      std::filesystem::remove(data + "/" + c.unremovable);
  }
}

// Which outcome occurs depends on how make_unremovable worked. An immutable file does not stop its
// folder from being renamed, so tasks moves aside and only the later removal fails, which
// clear_places answers by renaming the leftover. A folder without write permission cannot be moved
// to another parent on Linux, so there the swap fails and is undone. The names beside the data
// folder are not compared, since such a leftover may remain.
TEST_F(Restore, AnOldFileThatCannotBeRemovedCostsNoData) {
  lay_out(data, {{"tasks/stuck.json", "old"}});
  const Files before = files_below(data);
  make_unremovable(data + "/tasks/stuck.json");
  const std::string archive = archive_of({{"tasks/t5.json", "restored"}});
  auto restored = restore_backup(paths, archive, backups);
  release_all(dir.path());
  // Either the restore is refused and changed nothing, or it is done and the old file is out
  // of the data folder; never a mix.
  if (restored.has_value()) {
    // tasks/t1.json is missing from this map as well: tasks is replaced as a whole and not merged
    // with the archive's entries.
    EXPECT_EQ(files_below(data), (Files{{"settings.json", "{\"dataVersion\": 12}"},
                                        {"tasks/t5.json", "restored"},
                                        {"_backup/backup-1.zip", "kept"},
                                        {"mine/user.zip", "kept"}}));
  } else {
    EXPECT_EQ(files_below(data), before) << restored.error().display();
  }
  // Both outcomes end without a journal, so the next start has no swap to complete.
  EXPECT_FALSE(restore_swap_pending(data));
}

TEST_F(Restore, ScanRefusesWhatIsNoZipArchive) {
  const std::string zip = raw_zip({{"a", "1"}});
  // The first case has the end record's signature without the rest of its 22 bytes. In the second,
  // the record declares an empty comment but four more bytes follow. The third overwrites the last
  // six bytes of the archive, the directory's offset and the comment length, with offset 65535 and
  // length 0, which points far past the end of this tiny file.
  struct Case {
    std::string name;
    std::string bytes;
    std::string cause;
  } cases[] = {
      {"shorter than an end record", "PK\x05\x06",
       "not a zip archive: no end of central directory"},
      {"comment runs short of the end", zip + "tail",
       "not a zip archive: no end of central directory"},
      {"directory beyond the file",
       zip.substr(0, zip.size() - 6) + std::string("\xff\xff\0\0\0\0", 6),
       "not a zip archive: a record runs past its end"},
  };
  for (const Case& c : cases) {
    const std::string path = dir / "bad.zip";
    write_bytes(path, c.bytes);
    auto inspected = inspect_backup(path);
    ASSERT_FALSE(inspected.has_value()) << c.name;
    EXPECT_EQ(inspected.error().display(), path + ": " + c.cause) << c.name;
    auto restored = restore_backup(paths, path, backups);
    ASSERT_FALSE(restored.has_value()) << c.name;
    EXPECT_EQ(files_below(data), kBefore) << c.name;
  }
  // A comment that runs exactly to the end is fine.
  write_bytes(dir / "commented.zip", raw_zip({{"a", "1"}}, "a comment"));
  auto entries = archive::read_central_directory(dir / "commented.zip");
  ASSERT_TRUE(entries.has_value()) << entries.error().display();
  // Compares the entry that was read, as a reader that lost it behind the comment could still
  // return success.
  EXPECT_EQ(*entries, (std::vector<archive::CentralEntry>{{"a", false}}));
}

// Anything but a regular file at the archive's path is refused at once by the inspection and by
// the restore: a FIFO without a writer does not block them.
TEST_F(Restore, WhatIsNoRegularFileAtTheArchivePathFailsAtOnce) {
  std::filesystem::create_directories(dir / "folder.zip");
  ASSERT_EQ(::mkfifo((dir / "fifo.zip").c_str(), 0600), 0);
  // The link is followed and its target decides: /dev/zero would deliver bytes without end if it
  // were read as an archive.
  ASSERT_EQ(::symlink("/dev/zero", (dir / "device.zip").c_str()), 0);
  struct Case {
    const char* name;
    const char* cause;
  };
  // A folder fails with the system's own error, EISDIR, which is 21 on Linux, while the other two
  // get a message of the program's own.
  for (const Case& c :
       {Case{"fifo.zip", "not a regular file"}, Case{"device.zip", "not a regular file"},
        Case{"folder.zip", "Is a directory (os error 21)"}}) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    auto inspected = inspect_backup(path);
    ASSERT_FALSE(inspected.has_value());
    EXPECT_EQ(inspected.error().display(), path + ": " + c.cause);
    auto restored = restore_backup(paths, path, backups);
    ASSERT_FALSE(restored.has_value());
    EXPECT_EQ(restored.error().display(), path + ": " + c.cause);
    EXPECT_EQ(files_below(data), kBefore);
  }
}

// Links in the data folder, at the entries' names, at the names of their temporaries and in place
// of their folders, are removed or replaced: every restored file is a new one in the data
// folder, and the files the links point to stay as they were.
TEST_F(Restore, WritesOverPlantedLinksNeverThroughThem) {
  lay_out(dir.path(), {{"outside/decoy", "outside"}, {"outside/t1.json", "outside"}});
  const std::string decoy = dir / "outside/decoy";
  std::vector<std::string> links = {"tasks/t1.json", "tasks/.t1.json.0.tmp", "tasks/t1.json.tmp",
                                    "notes.json", ".notes.json.0.tmp"};
  // symlink fails with EEXIST when the name is taken, so the real file makes room for the link.
  std::filesystem::remove(data + "/tasks/t1.json");
  for (const std::string& link : links)
    ASSERT_EQ(::symlink(decoy.c_str(), (data + "/" + link).c_str()), 0);
  // The link's target holds a t1.json too. If the restore wrote reminders/t1.json through the
  // link, outside/t1.json would change and the comparison below would show it.
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (data + "/reminders").c_str()), 0);

  const std::string archive = archive_of(
      {{"tasks/t1.json", "restored"}, {"notes.json", "notes"}, {"reminders/t1.json", "reminder"}});
  auto restored = restore_backup(paths, archive, backups);
  ASSERT_TRUE(restored.has_value()) << restored.error().display();
  EXPECT_EQ(files_below(dir / "outside"), (Files{{"decoy", "outside"}, {"t1.json", "outside"}}));
  for (const char* written : {"tasks/t1.json", "notes.json", "reminders"})
    EXPECT_FALSE(std::filesystem::is_symlink(data + "/" + written)) << written;
  EXPECT_EQ(files_below(data), (Files{{"settings.json", "{\"dataVersion\": 12}"},
                                      {"tasks/t1.json", "restored"},
                                      {"notes.json", "notes"},
                                      {"reminders/t1.json", "reminder"},
                                      {"_backup/backup-1.zip", "kept"},
                                      {"mine/user.zip", "kept"}}));
}

// Inspection gives a result that may hold no manifest: an archive without one, or with a JSON null
// in its place, is a success with an empty value and not an error.
TEST_F(Restore, InspectionGivesTheManifestOrNone) {
  auto with = inspect_backup(archive_of({{"tasks/a.json", "{}"}, {"manifest.json", kManifest}}));
  ASSERT_TRUE(with.has_value()) << with.error().display();
  ASSERT_TRUE(with->has_value());
  EXPECT_EQ(manifest_data_version(**with), 7);
  EXPECT_EQ(manifest_created_at(**with), "2026-03-04T05:06:07+01:00");

  auto without = inspect_backup(archive_of({{"tasks/a.json", "{}"}}));
  ASSERT_TRUE(without.has_value());
  EXPECT_FALSE(without->has_value());
  auto null = inspect_backup(archive_of({{"manifest.json", "null"}}));
  ASSERT_TRUE(null.has_value());
  EXPECT_FALSE(null->has_value());
}

// Fractions are cut toward zero (12.9 gives 12, -2.5 gives -2) and numbers beyond 64 bits stop at
// the nearest limit. A value of the wrong type, even the string "13", counts as missing, and so
// does an empty createdAt.
TEST(ManifestFields, DataVersionAndCreatedAt) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> version;
    std::optional<std::string> created_at;
  } cases[] = {
      {"{\"dataVersion\": 13, \"createdAt\": \"x\"}", 13, "x"},
      {"{\"dataVersion\": 12.9}", 12, std::nullopt},
      {"{\"dataVersion\": -2.5, \"createdAt\": \"\"}", -2, std::nullopt},
      {"{\"dataVersion\": 1e300}", INT64_MAX, std::nullopt},
      {"{\"dataVersion\": -1e300}", INT64_MIN, std::nullopt},
      {"{\"dataVersion\": \"13\", \"createdAt\": 5}", std::nullopt, std::nullopt},
      {"{}", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto manifest = codec::read_object(c.text);
    ASSERT_TRUE(manifest.has_value() && manifest->has_value()) << c.text;
    EXPECT_EQ(manifest_data_version(**manifest), c.version) << c.text;
    EXPECT_EQ(manifest_created_at(**manifest), c.created_at) << c.text;
  }
}

TEST(EntryNames, QuotedForMessages) {
  EXPECT_EQ(quote_entry_name("tasks/a.json"), "\"tasks/a.json\"");
  EXPECT_EQ(quote_entry_name("a\"b\\c\td\re\nf"), "\"a\\\"b\\\\c\\td\\re\\nf\"");
  // The length 5 is one byte each for U+0001 and U+007F and three for U+200B in UTF-8. Such
  // invisible characters appear as hexadecimal code points without leading zeros.
  EXPECT_EQ(quote_entry_name(std::string("\x01\x7f\u200b", 5)), "\"\\u{1}\\u{7f}\\u{200b}\"");
  // The valid two-byte é passes unchanged, while the stray byte 0xFF becomes U+FFFD, so the
  // message stays valid UTF-8.
  EXPECT_EQ(quote_entry_name("caf\xc3\xa9\xff"), "\"caf\xc3\xa9\xef\xbf\xbd\"");
}

TEST_F(Restore, RoundTripReplacesTheDataAndKeepsWhatARestoreKeeps) {
  lay_out(data, {{"reminders/r.json", "{\"id\": \"r\"}"}, {"tasks/t2.json", "second"}});
  TestClock clock{sample_instant()};
  auto archive =
      create_backup(paths, dir / "out", new_manifest(sample_instant(), 12), clock, backups);
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  // Taken before the changes below, so it is the state that the replaced part of the folder must
  // return to.
  const Files archived = files_below(data);

  // Changes since the backup: a changed file, a new one, a new empty folder, a link whose target
  // lies outside the data folder, and a replaced settings file and kept folders.
  lay_out(data, {{"tasks/t1.json", "changed"},
                 {"tasks/new.json", "added"},
                 {"settings.json", "{\"dataVersion\": 13}"},
                 {"_backup/backup-2.zip", "kept too"},
                 {"mine/user-2.zip", "kept too"}});
  store::testing::put_folder(data + "/empty");
  lay_out(dir.path(), {{"outside/precious.json", "must stay"}});
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (data + "/linked").c_str()), 0);

  auto restored = restore_backup(paths, *archive, backups);
  ASSERT_TRUE(restored.has_value()) << restored.error().display();
  ASSERT_TRUE(restored->has_value());
  // The manifest gives the archive's version, 12, although the settings file keeps its 13. A
  // caller that needs the version of the restored data has to take it from this result.
  EXPECT_EQ(manifest_data_version(**restored), 12);

  // Starts from the archived state and adds just the changes made to kept paths. The changed
  // t1.json, the added new.json and whatever else was put outside those paths must be gone.
  Files expected = archived;
  expected["settings.json"] = "{\"dataVersion\": 13}";
  expected["_backup/backup-2.zip"] = "kept too";
  expected["mine/user-2.zip"] = "kept too";
  EXPECT_EQ(files_below(data), expected);
  // Looked up by path, because a map of files and their contents has no place for an empty folder.
  EXPECT_FALSE(store::testing::path_exists(data + "/empty"));
  EXPECT_FALSE(store::testing::path_exists(data + "/linked"));
  // The link was removed as a link, without touching the folder it pointed to.
  EXPECT_EQ(store::testing::file_text(dir / "outside/precious.json"), "must stay");
}

// The restore is split in two so that a caller can look at the manifest before anything changes.
// The archive's settings.json does not replace the existing one, and its manifest.json does not
// become a file of the data folder.
TEST_F(Restore, PreparingChangesNothingAndGivesTheManifestFirst) {
  const std::string archive = archive_of(
      {{"tasks/t9.json", "restored"}, {"settings.json", "skipped"}, {"manifest.json", kManifest}});
  auto prepared = prepare_restore(paths, archive, backups);
  ASSERT_TRUE(prepared.has_value()) << prepared.error().display();
  ASSERT_TRUE(prepared->manifest().has_value());
  EXPECT_EQ(manifest_data_version(*prepared->manifest()), 7);
  EXPECT_EQ(files_below(data), kBefore);

  // The prepared restore is handed over by move, so it cannot be applied a second time.
  auto applied = apply_restore(std::move(*prepared));
  ASSERT_TRUE(applied.has_value()) << applied.error().display();
  EXPECT_EQ(files_below(data), (Files{{"settings.json", "{\"dataVersion\": 12}"},
                                      {"tasks/t9.json", "restored"},
                                      {"_backup/backup-1.zip", "kept"},
                                      {"mine/user.zip", "kept"}}));
}

TEST_F(Restore, AnEntryNamedLikeAnotherEntrysTemporaryIsKept) {
  // Every entry is written through a temporary of its own: entries whose names look like
  // temporaries survive the entries written after them.
  const std::string archive = archive_of({{"tasks/a.json.tmp", "first"},
                                          {"tasks/a.json", "second"},
                                          {"tasks/.restore-1-0.tmp", "third"},
                                          {"tasks/b.json", "fourth"}});
  auto restored = restore_backup(paths, archive, backups);
  ASSERT_TRUE(restored.has_value()) << restored.error().display();
  const Files after = files_below(data + "/tasks");
  EXPECT_EQ(after, (Files{{"a.json.tmp", "first"},
                          {"a.json", "second"},
                          {".restore-1-0.tmp", "third"},
                          {"b.json", "fourth"}}));
}

// Restores of two archives in turn, each killed at a random moment (or as soon as the data folder's
// first entry was moved, amid the swap): once the next start has done its part, the data folder
// holds one archive's data whole, and nothing is left beside it.
TEST(KilledRestore, LeavesOneArchivesDataWhole) {
  // In memory where the machine has it: a kill, unlike a power loss, needs nothing on the disk,
  // and each restore's flush of its file system would wait for all of the machine's writes.
  struct Folder {
    Folder() {
      std::string pattern =
          (std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path()) /
          "ordelin-restore-XXXXXX";
      // mkdtemp replaces the X characters in the string it is given, so `pattern` holds the real
      // path afterwards.
      if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
      root = pattern;
    }
    ~Folder() { std::filesystem::remove_all(root); }
    const std::string& path() const { return root; }
    std::string operator/(const std::string& name) const { return root + "/" + name; }
    std::string root;
  } dir;
  const std::string data = dir / "data";
  const std::string archives = dir / "archives";
  const DataPaths paths{data, data + "/settings.json"};
  // Both archives' expected states share these kept files, which lets the whole folder be compared
  // with one map or the other after any number of restores.
  const Files kept = {{"settings.json", "{\"dataVersion\": 13}"}, {"_backup/b.zip", "kept"}};
  Files first = kept;
  Files second = kept;
  // The first set has tasks 0 to 1499 and the second 700 to 2199, so 800 names occur in both with
  // different contents: task-700 reads "first 700" in one and "second 0" in the other. A mix shows
  // up either in the set of names or in a shared file's text.
  for (int i = 0; i < 1500; ++i) {
    first["tasks/task-" + std::to_string(i) + ".json"] =
        "{\"id\": \"first " + std::to_string(i) + "\"}";
    second["tasks/task-" + std::to_string(i + 700) + ".json"] =
        "{\"id\": \"second " + std::to_string(i) + "\"}";
  }
  // A top-level folder that only the second set has, so switching archives must also add and
  // remove whole entries.
  second["reminders/r.json"] = "{\"id\": \"r\"}";
  TestClock clock{sample_instant()};
  const auto archive_of = [&](const Files& files, const std::string& name) {
    std::filesystem::remove_all(data);
    lay_out(data, files);
    auto made = create_backup(paths, archives, new_manifest(sample_instant(), 13), clock);
    EXPECT_TRUE(made.has_value()) << made.error().display();
    std::filesystem::rename(*made, archives + "/" + name);
    return archives + "/" + name;
  };
  // The elements of a braced list are evaluated in order, so the data folder is left with the
  // second set.
  const std::string archive[2] = {archive_of(first, "first.zip"), archive_of(second, "second.zip")};

  // The data folder holds the second now; a restore of the first, timed, sets the pauses.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(restore_backup(paths, archive[0]).has_value());
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(files_below(data), first);

  int holds = 0;  // which archive's data the folder holds
  std::set<int> seen;
  store::testing::KillRounds rounds;
  rounds.at_least = std::chrono::milliseconds(500);
  rounds.min_rounds = 9;
  // A quarter more than one full restore took, so that some kills can fall after a finished swap:
  // if it took 200 ms, pauses reach 250000 microseconds.
  rounds.max_pause_us =
      static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 5 / 4);
  // Calling this notes the inode of the tasks folder at that moment. The function it returns
  // reports true once the folder is missing or is another one, which means that the swap has moved
  // the old one aside.
  rounds.watch = [&] {
    const std::string tasks = data + "/tasks";
    struct stat st {};
    ::stat(tasks.c_str(), &st);
    return [tasks, before = st.st_ino] {
      struct stat now {};
      return ::stat(tasks.c_str(), &now) != 0 || now.st_ino != before;
    };
  };
  // The writer's passes alternate between the archives, starting from the one the folder holds:
  // while `holds` is 1, even passes restore the second archive and odd ones the first.
  store::testing::kill_writer_at_random(
      [&](int pass) { return restore_backup(paths, archive[(holds + pass) % 2]).has_value(); },
      [&] {
        // Must run before the files are compared, as the program does at its start. After a kill
        // amid the swap the folder may lack entries until the journal has been followed; a staging
        // folder without a journal is simply dropped.
        ASSERT_TRUE(finish_interrupted_restore(data).has_value());
        const Files now = files_below(data);
        ASSERT_TRUE(now == first || now == second) << now.size() << " files";
        holds = now == first ? 0 : 1;
        seen.insert(holds);
        // Staged files, old entries and journal must all be gone from beside the data folder,
        // whichever step the kill hit.
        EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"archives", "data"}));
      },
      rounds);
  // Had the folder held the same archive's data after every round, the rounds would not have
  // covered both a restore that took effect and one that did not.
  EXPECT_EQ(seen.size(), 2u) << "no kill let a restore finish, or every kill did";
}

}  // namespace
}  // namespace migration::backup
