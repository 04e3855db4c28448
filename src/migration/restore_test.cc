#include "migration/restore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "migration/archive.h"
#include "migration/archive_test_support.h"
#include "migration/test_fixtures.h"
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

const Files kBefore = {
    {"settings.json", "{\"dataVersion\": 12}"},
    {"tasks/t1.json", "{\"id\": \"t1\"}"},
    {"_backup/backup-1.zip", "kept"},
    {"mine/user.zip", "kept"},
};

constexpr char kManifest[] = "{\"createdAt\": \"2026-03-04T05:06:07+01:00\", \"dataVersion\": 7}";

class Restore : public ::testing::Test {
 protected:
  void SetUp() override { lay_out(data, kBefore); }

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

TEST_F(Restore, RefusedArchivesChangeNothing) {
  struct Case {
    std::vector<RawEntry> entries;
    std::string cause;
  };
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
  }
}

TEST_F(Restore, ScanRefusesWhatIsNoZipArchive) {
  const std::string zip = raw_zip({{"a", "1"}});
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
  EXPECT_EQ(*entries, (std::vector<archive::CentralEntry>{{"a", false}}));
}

// Anything but a regular file at the archive's path is refused at once by the inspection and by
// the restore: a FIFO without a writer does not block them.
TEST_F(Restore, WhatIsNoRegularFileAtTheArchivePathFailsAtOnce) {
  std::filesystem::create_directories(dir / "folder.zip");
  ASSERT_EQ(::mkfifo((dir / "fifo.zip").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir / "device.zip").c_str()), 0);
  struct Case {
    const char* name;
    const char* cause;
  };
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
  std::filesystem::remove(data + "/tasks/t1.json");
  for (const std::string& link : links)
    ASSERT_EQ(::symlink(decoy.c_str(), (data + "/" + link).c_str()), 0);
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
  EXPECT_EQ(quote_entry_name(std::string("\x01\x7f\u200b", 5)), "\"\\u{1}\\u{7f}\\u{200b}\"");
  EXPECT_EQ(quote_entry_name("caf\xc3\xa9\xff"), "\"caf\xc3\xa9\xef\xbf\xbd\"");
}

TEST_F(Restore, RoundTripReplacesTheDataAndKeepsWhatARestoreKeeps) {
  lay_out(data, {{"reminders/r.json", "{\"id\": \"r\"}"}, {"tasks/t2.json", "second"}});
  TestClock clock{sample_instant()};
  auto archive =
      create_backup(paths, dir / "out", new_manifest(sample_instant(), 12), clock, backups);
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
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
  EXPECT_EQ(manifest_data_version(**restored), 12);

  Files expected = archived;
  expected["settings.json"] = "{\"dataVersion\": 13}";
  expected["_backup/backup-2.zip"] = "kept too";
  expected["mine/user-2.zip"] = "kept too";
  EXPECT_EQ(files_below(data), expected);
  EXPECT_FALSE(store::testing::path_exists(data + "/empty"));
  EXPECT_FALSE(store::testing::path_exists(data + "/linked"));
  EXPECT_EQ(store::testing::file_text(dir / "outside/precious.json"), "must stay");
}

TEST_F(Restore, PreparingChangesNothingAndGivesTheManifestFirst) {
  const std::string archive = archive_of(
      {{"tasks/t9.json", "restored"}, {"settings.json", "skipped"}, {"manifest.json", kManifest}});
  auto prepared = prepare_restore(paths, archive, backups);
  ASSERT_TRUE(prepared.has_value()) << prepared.error().display();
  ASSERT_TRUE(prepared->manifest().has_value());
  EXPECT_EQ(manifest_data_version(*prepared->manifest()), 7);
  EXPECT_EQ(files_below(data), kBefore);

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

}  // namespace
}  // namespace migration::backup
