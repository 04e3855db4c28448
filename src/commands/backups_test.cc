/*
 * Runs the backup commands on real files in the rig's folders and checks both the literal text
 * they answer and what is left on disk. Setup stores a backups folder outside the data folder. A
 * test then takes a real backup or plants raw files, calls a command and compares snapshots of the
 * folders and the settings text from before and after. Failed writes are provoked in a forked
 * child whose file size is limited; child and parent share the disk, so the parent inspects the
 * outcome once the child has ended.
 */
#include "commands/backups.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "commands/testing/command_rig.h"
#include "migration/archive.h"
#include "migration/archive_test_support.h"
#include "settings/settings_store.h"
#include "store/test_support.h"

namespace commands::backups {
namespace {

namespace fs = std::filesystem;
using store::testing::file_text;
using store::testing::path_exists;
using store::testing::put_file;
using store::testing::put_folder;

// Everything below `root` by relative path: a file's bytes, a link's target, or what else
// stands there.
std::map<std::string, std::string> tree(const std::string& root) {
  // A missing root leaves the error code set and gives an empty map. The error-code overloads are
  // used so that a failing walk ends the loop instead of throwing out of the test.
  std::map<std::string, std::string> out;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::end(it);
       it.increment(error)) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    // symlink_status describes the entry itself, where status would describe a link's target.
    // Contents are read for regular files only: opening a FIFO for reading would block until a
    // writer came.
    const fs::file_status status = it->symlink_status();
    if (fs::is_symlink(status))
      out[rel] = "link to " + fs::read_symlink(it->path()).string();
    else if (fs::is_directory(status))
      out[rel] = "folder";
    else if (fs::is_regular_file(status))
      out[rel] = "file " + file_text(it->path().string()).value_or("?");
    else
      out[rel] = "other";
  }
  return out;
}

// Flattens success and failure into one text, so that a single comparison checks the outcome and
// prints the real error when it differs.
std::string error_of(const CommandResult<void>& result) {
  return result ? std::string("ok") : result.error();
}

// Runs `body` in a child process whose files may grow to `limit` bytes at most (a write past it
// fails as on a full disk) and gives the child's exit status: `body`'s answer.
template <class Body>
int with_file_size_limit(rlim_t limit, Body body) {
  // The limit and the ignored signal hold for a whole process, so a fork keeps them out of the
  // test runner. SIGXFSZ would kill the child by default; ignored, the write returns an error that
  // the command has to handle. The child leaves by _exit, which runs no destructors or exit
  // handlers, so its copy of the fixture cleans up nothing that the parent still uses.
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The same value is the soft and the hard limit.
    const rlimit bound{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &bound);
    ::_exit(body());
  }
  int status = 0;
  // A failed fork or a child ended by a signal gives -1, which no exit status (0 to 255) can
  // equal.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  // Only the low eight bits of the body's answer arrive here, so bodies answer small numbers such
  // as 0 and 1. Expectations failing inside the child would not reach the parent's test result.
  return WEXITSTATUS(status);
}

class BackupCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Backups taken one after another are a second apart, so that their names differ.
    f.clock().step_each_reading(true);
    use_backups_folder(backups());
  }

  // Goes through the real command, so the folder must be one that save_backups_dir accepts. A
  // failed assertion leaves only this helper; called from SetUp, it also keeps the test body from
  // running.
  void use_backups_folder(const std::string& folder) {
    ASSERT_TRUE(save_backups_dir(f.state(), folder).has_value());
  }
  const ::settings::SettingsLocation& location() const { return f.state().settings_location; }
  // Names the folder stored by SetUp, even after a test has switched to another one; such a test
  // has to build its own paths.
  std::string backups() const { return f.outside("backups"); }
  std::string backup(std::string_view name) const { return backups() + "/" + std::string(name); }
  std::string data(std::string_view relative) const {
    return f.data() + "/" + std::string(relative);
  }
  std::string settings_text() const { return file_text(location().file).value_or("(none)"); }
  // Reads the settings file anew on each call. -999 marks settings that cannot be read and equals
  // none of the versions stored by these tests.
  std::int64_t stored_version() const {
    auto config = ::settings::read_config(location());
    return config ? config->data_version : -999;
  }

  // A backup of the data folder as it is now, under `name`.
  void make_backup(std::string_view name) {
    // The archive gets its clock-made name first and is then moved with a plain filesystem rename,
    // so that this helper does not depend on rename_backup. It works only while the backups folder
    // is the one from SetUp.
    auto made = create_backup(f.state());
    ASSERT_TRUE(made.has_value()) << made.error();
    fs::rename(backup(*made), backup(name));
  }

  testing::CommandRig f;
};

TEST_F(BackupCommandsTest, OnlyARegularFileEndingInZipIsABackupAnythingElseIsTouchedByNothing) {
  put_file(data("tasks/t.json"), "{}");
  make_backup("a.zip");
  put_file(backup("b.ZIP"), "upper case");
  put_file(backup("notes.txt"), "notes");
  put_folder(backup("folder.zip"));
  put_file(backup("folder.zip/inside"), "kept");
  fs::create_symlink(backup("a.zip"), backup("link.zip"));
  fs::create_symlink(data("tasks"), backup("folder-link.zip"));
  // Opening a FIFO that has no writer would hang, so the commands have to find out its file type
  // before they open it.
  ASSERT_EQ(::mkfifo(backup("fifo.zip").c_str(), 0600), 0);

  // The snapshots are taken once and compared after all 18 calls (six names, three commands), so a
  // change made by any one of them shows.
  const auto backups_before = tree(backups());
  const auto data_before = tree(f.data());
  const std::string settings_before = settings_text();
  for (const std::string name :
       {"b.ZIP", "notes.txt", "folder.zip", "link.zip", "folder-link.zip", "fifo.zip"}) {
    const std::string refused = "invalid backup filename: \"" + name + "\"";
    // A folder is the system's to refuse: removing a file is all that is asked of it.
    EXPECT_EQ(error_of(delete_backup(f.state(), name)),
              name == "folder.zip" ? "Is a directory (os error 21)" : refused);
    EXPECT_EQ(error_of(rename_backup(f.state(), name, "moved")), refused);
    EXPECT_EQ(error_of(restore_backup(f.state(), name)), refused);
  }
  EXPECT_EQ(tree(backups()), backups_before);
  EXPECT_EQ(tree(f.data()), data_before);
  EXPECT_EQ(settings_text(), settings_before);

  // The list shows exactly what the other commands take.
  auto listed = list_backups(f.state());
  ASSERT_TRUE(listed.has_value()) << listed.error();
  std::vector<std::string> names;
  for (const BackupInfoDto& info : *listed)
    names.push_back(info.filename);
  // The whole list is compared: "b.ZIP" must be absent too, as the ending is matched with its
  // case.
  EXPECT_EQ(names, std::vector<std::string>{"a.zip"});
}

TEST_F(BackupCommandsTest, WithTheSettingsFolderForBackupsTheSettingsFileIsNoBackup) {
  use_backups_folder(location().folder);
  // Read after the folder was switched, because storing the folder changes this file as well.
  const std::string before = settings_text();
  const std::string refused = "invalid backup filename: \"settings.json\"";
  EXPECT_EQ(error_of(delete_backup(f.state(), "settings.json")), refused);
  EXPECT_EQ(error_of(rename_backup(f.state(), "settings.json", "x")), refused);
  EXPECT_EQ(error_of(restore_backup(f.state(), "settings.json")), refused);
  EXPECT_EQ(settings_text(), before);
}

TEST_F(BackupCommandsTest, ARenameNeverReplacesAnotherBackup) {
  // These are not real archives. A rename does not need them to be, and the one-letter contents
  // tell later which file ended up under which name.
  put_file(backup("a.zip"), "a");
  put_file(backup("b.zip"), "b");
  const auto before = tree(backups());
  EXPECT_EQ(error_of(rename_backup(f.state(), "a.zip", "b")),
            "a backup named \"b.zip\" already exists");
  EXPECT_EQ(error_of(rename_backup(f.state(), "a.zip", "b.zip")),
            "a backup named \"b.zip\" already exists");
  // Its own name replaces nothing.
  EXPECT_EQ(error_of(rename_backup(f.state(), "a.zip", "a.zip")), "ok");
  // "a" becomes "a.zip", so old and new name are the same file and the check for an existing
  // target must not refuse it.
  EXPECT_EQ(error_of(rename_backup(f.state(), "a.zip", "a")), "ok");
  EXPECT_EQ(tree(backups()), before);

  // Two renames onto one name at once: one wins, the other changes nothing.
  for (int round = 0; round < 40; ++round) {
    // Each round has its own target, t0 to t39, because the winner's file of the round before
    // stays in the folder.
    const std::string target = "t" + std::to_string(round);
    put_file(backup("x.zip"), "x");
    put_file(backup("y.zip"), "y");
    // Each thread counts itself in and spins until both have arrived, so the two renames start
    // close together instead of one after the other.
    std::atomic<int> ready{0};
    std::string answers[2];
    const auto rename_from = [&](int i, std::string source) {
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      // Each thread writes only its own slot, and the slots are read after both joins, so they
      // need no lock.
      answers[i] = error_of(rename_backup(f.state(), source, target));
    };
    std::thread first(rename_from, 0, "x.zip");
    std::thread second(rename_from, 1, "y.zip");
    first.join();
    second.join();
    const std::string exists = "a backup named \"" + target + ".zip\" already exists";
    // Both bad outcomes fail below. If both renames succeeded, winner is 0 and answers[1] is "ok"
    // instead of the refusal; if both failed, winner is 1 and answers[1] is not "ok".
    const int winner = answers[0] == "ok" ? 0 : 1;
    ASSERT_EQ(answers[winner], "ok") << round;
    ASSERT_EQ(answers[1 - winner], exists) << round;
    const std::string won = winner == 0 ? "x" : "y";
    const std::string lost = winner == 0 ? "y" : "x";
    // The content proves whose file holds the target name; the loser must still stand under its
    // old name, unchanged.
    EXPECT_EQ(file_text(backup(target + ".zip")), won) << round;
    EXPECT_EQ(file_text(backup(lost + ".zip")), lost) << round;
    EXPECT_FALSE(path_exists(backup(won + ".zip"))) << round;
    fs::remove(backup(lost + ".zip"));
  }
}

TEST_F(BackupCommandsTest, ARestoreWhoseVersionCannotBeRecordedChangesNothing) {
  // Small enough to be written (into the staging folder) under the limit below.
  put_file(data("tasks/t.json"), std::string(20, 'o'));
  // The backup's manifest records 12 and the settings move on to 13 afterwards, so a restore that
  // recorded its version would visibly change the settings.
  ASSERT_TRUE(::settings::update_data_version(location(), 12).has_value());
  make_backup("old.zip");
  put_file(data("tasks/t.json"), "new");
  put_file(data("tasks/added.json"), "added");
  ASSERT_TRUE(::settings::update_data_version(location(), 13).has_value());
  const auto data_before = tree(f.data());
  const std::string settings_before = settings_text();
  // Guards the setup: a settings file of 64 bytes or fewer would fit under the limit, and the save
  // would not fail.
  ASSERT_GT(settings_before.size(), 64u);

  // Settings files of more than 64 bytes cannot be written now.
  const int status = with_file_size_limit(64, [&] {
    auto restored = restore_backup(f.state(), "old.zip");
    // The start and the end of the message are fixed; the system's reason between them is left
    // open.
    return !restored && restored.error().starts_with("failed to persist dataVersion: ") &&
                   restored.error().ends_with(". Nothing was changed.")
               ? 0
               : 1;
  });
  EXPECT_EQ(status, 0) << "the failed save was not answered as such";
  EXPECT_EQ(tree(f.data()), data_before);
  EXPECT_EQ(settings_text(), settings_before);
}

TEST_F(BackupCommandsTest, ARestoreThatFailsWhileWritingPutsTheEarlierVersionBack) {
  // 100000 bytes is far above the 4096 allowed in the child. The backup itself is made before the
  // limit applies.
  put_file(data("tasks/big.json"), std::string(100000, 'b'));
  ASSERT_TRUE(::settings::update_data_version(location(), 12).has_value());
  make_backup("old.zip");
  ASSERT_TRUE(::settings::update_data_version(location(), 13).has_value());

  // The settings file fits; the restored task file does not.
  const int status = with_file_size_limit(4096, [&] {
    auto restored = restore_backup(f.state(), "old.zip");
    return !restored &&
                   restored.error() == data("tasks/big.json") + ": File too large (os error 27)"
               ? 0
               : 1;
  });
  EXPECT_EQ(status, 0) << "the failed restore was not answered with the file's error";
  // The manifest holds 12, so 13 is the version from before the restore.
  EXPECT_EQ(stored_version(), 13);
}

TEST_F(BackupCommandsTest, ABackupsFolderInsideTheDataFolderIsNeitherArchivedNorEmptied) {
  const std::string inside = data("backups");
  use_backups_folder(inside);
  put_file(data("tasks/t.json"), "kept");
  // The first archive has to exist before the second is made; otherwise there would be no ZIP
  // inside the data folder for the second to leave out.
  auto first = create_backup(f.state());
  ASSERT_TRUE(first.has_value()) << first.error();
  auto second = create_backup(f.state());
  ASSERT_TRUE(second.has_value()) << second.error();
  // File names are exact to the second, so this relies on the clock stepping with each reading.
  ASSERT_NE(*first, *second);

  auto entries = ::migration::archive::read_central_directory(inside + "/" + *second);
  ASSERT_TRUE(entries.has_value()) << entries.error().display();
  std::vector<std::string> names;
  for (const auto& entry : *entries)
    names.push_back(entry.name);
  // The comparison includes the order: the data file comes first and the manifest last.
  EXPECT_EQ(names, (std::vector<std::string>{"tasks/t.json", "manifest.json"}));

  put_file(data("tasks/t.json"), "changed");
  put_file(data("tasks/added.json"), "added");
  // The archive being restored lies inside the folder being emptied, so sparing the backups folder
  // also preserves the source of the restore.
  const auto backups_before = tree(inside);
  EXPECT_EQ(error_of(restore_backup(f.state(), *second)), "ok");
  EXPECT_EQ(tree(inside), backups_before);
  EXPECT_EQ(file_text(data("tasks/t.json")), "kept");
  EXPECT_FALSE(path_exists(data("tasks/added.json")));
}

TEST_F(BackupCommandsTest, ArchivesThatCannotBeRestoredAreToldByTheirOwnFaults) {
  put_file(data("tasks/t.json"), "kept");
  const auto before = tree(f.data());
  // Storing the path in SetUp did not create the folder, and no backup is made here that would.
  put_folder(backups());
  // The manifest is acceptable, which leaves the entry's name as the reason for the refusal. The
  // explicit length of 14 keeps the text behind the NUL; built from the bare literal, the string
  // would stop at "tasks/a".
  const std::string manifest = "{\"createdAt\": \"2026-03-04T05:06:07Z\", \"dataVersion\": 13}";
  ::migration::testing::write_bytes(
      backup("zero.zip"), ::migration::testing::raw_zip({{std::string("tasks/a\0b.json", 14), "x"},
                                                         {"manifest.json", manifest}}));
  EXPECT_EQ(
      error_of(restore_backup(f.state(), "zero.zip")),
      backup("zero.zip") + ": cannot restore the entry \"tasks/a\\0b.json\": its name holds a NUL");
  // The name is well formed, so the answer is the system's error for the path and not the invalid
  // filename text.
  EXPECT_EQ(error_of(restore_backup(f.state(), "missing.zip")),
            backup("missing.zip") + ": No such file or directory (os error 2)");
  EXPECT_EQ(tree(f.data()), before);
}

TEST_F(BackupCommandsTest, TemporaryArchivesOfKilledBackupsGoAtTheNextListingOrBackup) {
  put_file(data("tasks/t.json"), "kept");
  make_backup("a.zip");
  const std::string abandoned = backup(".backup-20260304-050607.zip.0.tmp");
  const std::string written = backup(".backup-20260304-050608.zip.1.tmp");
  // It has the dot, the number and the ".tmp" ending of the others but lacks the "backup-" stamp,
  // so it has to survive both sweeps.
  const std::string other = backup(".notes.zip.2.tmp");
  put_file(abandoned, "cut short");
  put_file(written, "being written");
  put_file(other, "not ours");
  // A backup still writing holds a lock on its temporary.
  const int held = ::open(written.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // A flock lock belongs to the open file description, so it conflicts with an exclusive lock
  // tried through another open, even within this process.
  ASSERT_EQ(::flock(held, LOCK_SH), 0);

  auto listed = list_backups(f.state());
  ASSERT_TRUE(listed.has_value()) << listed.error();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().filename, "a.zip");
  EXPECT_FALSE(path_exists(abandoned));
  EXPECT_TRUE(path_exists(written));
  EXPECT_TRUE(path_exists(other));

  ::close(held);
  // Closing the only descriptor released the lock, so the second temporary now counts as abandoned
  // too. The first is planted again so that the sweep of create_backup is checked apart from that
  // of the listing.
  put_file(abandoned, "cut short again");
  auto made = create_backup(f.state());
  ASSERT_TRUE(made.has_value()) << made.error();
  EXPECT_FALSE(path_exists(abandoned));
  EXPECT_FALSE(path_exists(written));
  EXPECT_TRUE(path_exists(other));
}

}  // namespace
}  // namespace commands::backups
