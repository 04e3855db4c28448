/*
 * Checks the whole-file and folder operations against a real file system: the tests build files,
 * folders, links and FIFOs in temporary folders, call one operation, then inspect what stands on
 * disk. Listings come first, then single replacements, replacements in parts and batches, then
 * stamps, reads, removals and renames. Exact folder listings after a write serve as the proof that
 * no temporary was left, so a stray file fails a test. Failures are provoked with obstacles such
 * as a non-empty folder at a target, a file-size limit or a killed writer. The version texts let
 * the kill and reader tests tell a whole file from a torn one.
 */
#include "store/fs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/kill_test_support.h"
#include "store/test_support.h"

namespace store::fs {
namespace {

using ::store::testing::file_text;
using ::store::testing::path_exists;
using ::store::testing::put_file;
using ::store::testing::put_folder;
using ::store::testing::TempFolder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the order of `entries`, so an assertion on the result also checks the order of the listing
// itself.
std::vector<std::string> names_of(const std::vector<FolderEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries)
    names.push_back(e.name);
  return names;
}

// The nine names are made out of order and all but two break a rule: ".c.json" and ".json" begin
// with a dot, "d.JSON" has the wrong case, "json" lacks the dot, and the rest do not end in
// ".json". Only "a.json" and "b.json" remain.
TEST(ListJsonNames, KeepsOnlyVisibleLowerCaseJsonFilesInByteOrder) {
  TempFolder dir;
  for (const char* name : {"b.json", "a.json", ".c.json", "d.JSON", "e.json.tmp", "f.txt", ".json",
                           "json", "x.jsonx"}) {
    put_file(dir / name, "{}");
  }
  // A folder with a record's name passes the name rules, so only the check of the entry's kind can
  // keep it out.
  put_folder(dir / "g.json");
  auto listed = list_json_names(dir.path());
  // The result has two layers: the outer one holds a system error, the inner one is absent when
  // the folder is missing. Both are checked before the double dereference below.
  ASSERT_TRUE(listed.has_value());
  ASSERT_TRUE(listed->has_value());
  EXPECT_THAT(**listed, ElementsAre(dir / "a.json", dir / "b.json"));
}

TEST(ListJsonNames, TellsMissingFolderFromEmptyFolderFromFailure) {
  TempFolder dir;
  put_folder(dir / "empty");
  put_file(dir / "file", "x");

  auto missing = list_json_names(dir / "missing");
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());

  auto empty = list_json_names(dir / "empty");
  ASSERT_TRUE(empty.has_value());
  ASSERT_TRUE(empty->has_value());
  EXPECT_THAT(**empty, IsEmpty());

  // Listing a regular file is a failure of another kind. If it counted as not found, a caller
  // would take a broken path for a store that has no records yet.
  auto not_a_folder = list_json_names(dir / "file");
  ASSERT_FALSE(not_a_folder.has_value());
  EXPECT_FALSE(is_not_found(not_a_folder.error()));
}

TEST(KeepJsonNames, JoinsWithoutDoublingATrailingSlash) {
  // The listing is written by hand and "/d" need not exist: names are kept from the entries alone,
  // and "b.json" is dropped because its entry says it is a folder.
  const std::vector<FolderEntry> listing = {{"a.json", false}, {"b.json", true}};
  EXPECT_THAT(keep_json_names("/d/", listing), ElementsAre("/d/a.json"));
  EXPECT_THAT(keep_json_names("/d", listing), ElementsAre("/d/a.json"));
}

TEST(ReadDirSorted, OrdersNamesByUnsignedBytes) {
  TempFolder dir;
  // 0xC3 (the first byte of a non-ASCII letter) must sort after every ASCII
  // byte, which a signed char comparison would get wrong.
  for (const char* name : {"\xc3\xa9.json", "a1.json", "ab", "abc", "a.json", "B.json", "z"}) {
    put_file(dir / name, "");
  }
  auto entries = read_dir_sorted(dir.path());
  ASSERT_TRUE(entries.has_value());
  // Capital "B" (0x42) comes before "a" (0x61). "a.json" comes before "a1.json" because "." is
  // 0x2E and "1" is 0x31, and "ab" comes before "abc" as its beginning.
  EXPECT_THAT(names_of(*entries),
              ElementsAre("B.json", "a.json", "a1.json", "ab", "abc", "z", "\xc3\xa9.json"));
}

TEST(ReadDirSorted, CountsOnlyRealDirectoriesAsFolders) {
  TempFolder dir;
  put_folder(dir / "sub");
  put_file(dir / "file", "x");
  // Links are entries but not folders, even when they point at one. Code that walks down into
  // folders relies on this to stay inside the tree it was given.
  ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "link-to-sub").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "file").c_str(), (dir / "link-to-file").c_str()), 0);
  auto entries = read_dir_sorted(dir.path());
  ASSERT_TRUE(entries.has_value());
  EXPECT_THAT(*entries, ElementsAre(FolderEntry{"file", false}, FolderEntry{"link-to-file", false},
                                    FolderEntry{"link-to-sub", false}, FolderEntry{"sub", true}));
}

TEST(ReadDirSorted, MissingFolderIsNotFoundKind) {
  TempFolder dir;
  auto entries = read_dir_sorted(dir / "missing");
  ASSERT_FALSE(entries.has_value());
  EXPECT_TRUE(is_not_found(entries.error()));
}

TEST(PathsWithNul, AreRefusedBeforeAnySystemCall) {
  TempFolder dir;
  // The system would see only the part before the NUL: "<dir>/a".
  const std::string cut = dir / std::string("a\0b", 3);
  // A real file stands at the cut-off name, so an operation that passed the path on to the system
  // would succeed on it and fail the checks below, instead of merely finding nothing.
  put_file(dir / "a", "old");

  auto write = write_atomic(cut, "new");
  ASSERT_FALSE(write.has_value());
  EXPECT_EQ(write.error().error, std::errc::invalid_argument);
  EXPECT_FALSE(read_file(cut).has_value());
  EXPECT_FALSE(remove_file(cut).has_value());
  EXPECT_FALSE(exists(cut));
  EXPECT_FALSE(create_dir_all(cut).has_value());
  // The file at the cut-off name keeps its bytes, which rules out a replacement, a rewrite or a
  // removal through the shortened path.
  EXPECT_EQ(file_text(dir / "a"), "old");
  EXPECT_FALSE(path_exists(dir / "a.tmp"));
}

TEST(WriteAtomic, WritesAndReplacesLeavingNoTemporaryFile) {
  TempFolder dir;
  const std::string target = dir / "r.json";
  struct Case {
    std::string bytes;
  };
  // The sizes run up and down on one target. The empty text must succeed although no byte is
  // written, so it may not be taken for `write_zero_error`, and "last" after 300000 bytes would
  // show a leftover tail if the old file were reused.
  for (const Case& c : {Case{"first"}, Case{""}, Case{std::string(300000, 'x')}, Case{"last"}}) {
    ASSERT_TRUE(write_atomic(target, c.bytes).has_value());
    EXPECT_EQ(file_text(target), c.bytes);
    EXPECT_FALSE(path_exists(target + ".tmp"));
  }
}

TEST(WriteAtomic, MissingFolderFailsWithTheTemporaryPath) {
  TempFolder dir;
  const std::string target = dir / "missing/r.json";
  auto result = write_atomic(target, "x");
  ASSERT_FALSE(result.has_value());
  // The folder is missing, so the first step to fail concerns the temporary, and the error names
  // that path, not the target's. The displayed text below is built from the same path.
  EXPECT_EQ(result.error().path, target + ".tmp");
  EXPECT_TRUE(is_not_found(result.error().error));
  EXPECT_EQ(
      io_error_at(result.error()).display(),
      target + ".tmp: " + std::make_error_code(std::errc::no_such_file_or_directory).message());
}

TEST(WriteAtomic, FailedRenameKeepsTargetAndLeavesCompleteTemporaryFile) {
  TempFolder dir;
  const std::string target = dir / "r.json";
  // `put_file` makes the missing folder "r.json" on the way, so a folder stands where the target
  // should go. The temporary can still be written beside it, which moves the failure to the
  // rename.
  put_file(dir / "r.json/inside", "keep");  // a non-empty folder cannot be renamed over

  auto result = write_atomic(target, "new bytes");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().path, target);
  // The new bytes are kept whole at the temporary's name, since at this point they are complete
  // and only the last step failed.
  EXPECT_EQ(file_text(target + ".tmp"), "new bytes");
  EXPECT_EQ(file_text(dir / "r.json/inside"), "keep");

  // With the obstacle gone, the temporary of the failed attempt still stands. The next write must
  // clear it first, because it creates its own exclusively and would otherwise fail on the
  // existing name.
  std::filesystem::remove_all(target);
  ASSERT_TRUE(write_atomic(target, "again").has_value());
  EXPECT_EQ(file_text(target), "again");
  EXPECT_FALSE(path_exists(target + ".tmp"));
}

// A write that the system cuts short (here by a file-size limit, the same
// path a full disk takes) must leave the old file whole.
TEST(WriteAtomic, FailedWriteLeavesOldFileWhole) {
  TempFolder dir;
  const std::string target = dir / "r.json";
  const std::string old_contents = "old contents";
  put_file(target, old_contents);

  // The limit is set in a child process because it applies to the whole process, and an ordinary
  // process cannot raise a hard limit again. The tests that follow in the parent keep their normal
  // limits.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error and does not end the process.
    // Of the 100000 bytes, at most 4096 fit in the file, so the write gets part of the way before
    // it fails with file_too_large.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto result = write_atomic(target, std::string(100000, 'n'));
    // The child reports through its exit code, 0 for the expected error and 1 for anything else,
    // as test assertions made there would not reach the parent. It leaves by `_exit`, which runs
    // no destructors, so the parent's temporary folder is not removed under it.
    const bool reported = !result.has_value() && result.error().path == target + ".tmp" &&
                          result.error().error == std::errc::file_too_large;
    ::_exit(reported ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit code to read, so the normal exit is checked first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-short write was not reported with the .tmp path";
  // The contents are inspected after the child has ended, so this is what the failed write left
  // behind, not a state in the middle of it.
  EXPECT_EQ(file_text(target), old_contents);
  EXPECT_FALSE(path_exists(target + ".tmp")) << "the cut-short temporary was left behind";
}

// What stands at the temporary's name or at the target is never written
// through: the new bytes land in a file of our own, renamed into place.
TEST(WriteAtomic, NeverWritesThroughALink) {
  TempFolder dir;
  TempFolder outside;
  const std::string decoy = outside / "decoy";
  struct Case {
    const char* name;
    const char* link_at;  // ".tmp": the temporary's name; "": the target itself
  };
  for (const Case& c : {Case{"planted temporary", ".tmp"}, Case{"target is a link", ""}}) {
    SCOPED_TRACE(c.name);
    // The decoy is written afresh for each case, so damage done in one case cannot hide or cause a
    // failure in the next.
    put_file(decoy, "outside");
    const std::string target = dir / "T.json";
    // The second case finds the regular file that the first one put at the target, and the link
    // could not be made over it. In the first case there is nothing to remove, which is no error.
    std::filesystem::remove(target);
    // Adding `link_at` to the target gives the place of the link: "T.json.tmp" in the first case,
    // "T.json" itself in the second.
    ASSERT_EQ(::symlink(decoy.c_str(), (target + c.link_at).c_str()), 0);

    ASSERT_TRUE(write_atomic(target, "record").has_value());
    EXPECT_EQ(file_text(decoy), "outside");
    EXPECT_FALSE(std::filesystem::is_symlink(target));
    EXPECT_EQ(file_text(target), "record");
    EXPECT_FALSE(path_exists(target + ".tmp"));
  }
}

TEST(WriteAtomic, MakesTheFileWithTheGivenMode) {
  TempFolder dir;
  // The umask belongs to the whole process, so the old one is kept and put back after the two
  // writes. A fixed mask makes the expected bits independent of the machine's setting.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(write_atomic(dir / "secret", "s", {.mode = 0600}).has_value());
  ASSERT_TRUE(write_atomic(dir / "plain", "p").has_value());
  ::umask(mask);
  // 0600 has no bits that the mask 022 takes away, so it arrives unchanged. The default 0666 below
  // loses the two write bits and becomes 0644.
  EXPECT_EQ(std::filesystem::status(dir / "secret").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(std::filesystem::status(dir / "plain").permissions(),
            static_cast<std::filesystem::perms>(0644));
}

TEST(AtomicFile, WritesInPartsAndPutsTheWholeInPlace) {
  TempFolder dir;
  const std::string target = dir / "archive.zip";
  put_file(target, "old");
  {
    // Dropped before its commit: the target stays, the temporary goes.
    auto dropped = AtomicFile::create(target);
    // The inner block ends the life of `dropped`, and its destructor does the cleaning that the
    // checks after the block look for.
    ASSERT_TRUE(dropped.has_value());
    ASSERT_TRUE(dropped->write("never"));
    EXPECT_EQ(dropped->temporary(), target + ".tmp");
    EXPECT_TRUE(path_exists(target + ".tmp"));
  }
  EXPECT_FALSE(path_exists(target + ".tmp"));
  EXPECT_EQ(file_text(target), "old");

  auto file = AtomicFile::create(target);
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(file->write("hello "));
  ASSERT_TRUE(file->write("world"));
  // Moving back to the start lets "J" replace the first byte only, so "hello world" becomes "Jello
  // world". The end then still lies at 11, which shows that the overwrite neither cut the file nor
  // added to it.
  EXPECT_EQ(file->seek(0, SEEK_SET), 0u);
  ASSERT_TRUE(file->write("J"));
  EXPECT_EQ(file->seek(0, SEEK_END), 11u);
  // All bytes are written by now, yet a reader of the target still gets the old file: nothing
  // shows there until the commit renames the temporary.
  EXPECT_EQ(file_text(target), "old");
  ASSERT_TRUE(file->commit());
  EXPECT_EQ(file_text(target), "Jello world");
  EXPECT_FALSE(path_exists(target + ".tmp"));
}

// A fresh temporary takes a name nothing has: files named like temporaries,
// and links planted at the names it tries, are passed over and left alone.
TEST(AtomicFile, FreshTemporaryTouchesNothingInTheFolder) {
  TempFolder dir;
  TempFolder outside;
  put_file(outside / "decoy", "outside");
  const std::string target = dir / "T.json";
  // This is the name that the default kind of temporary would clear and use. Here it belongs to
  // somebody else and must survive.
  put_file(target + ".tmp", "an entry of its own");
  // The links occupy the numbers 0 to 199 in the pattern ".T.json.N.tmp", so a choice that falls
  // in this range has to move on to a free number and not follow or remove a link.
  for (int n = 0; n < 200; ++n) {
    const std::string planted = dir / (".T.json." + std::to_string(n) + ".tmp");
    ASSERT_EQ(::symlink((outside / "decoy").c_str(), planted.c_str()), 0);
  }

  auto file = AtomicFile::create(target, {.temporary = Temporary::fresh});
  ASSERT_TRUE(file.has_value()) << file.error().error.message();
  // The path is copied before the commit because the check afterwards needs the name to show that
  // the temporary is gone.
  const std::string temporary = file->temporary();
  EXPECT_TRUE(temporary.starts_with(dir / ".T.json.")) << temporary;
  EXPECT_TRUE(temporary.ends_with(".tmp")) << temporary;
  // A planted link that had been taken as the temporary would still be a link here. A file made by
  // the operation itself is a regular one.
  EXPECT_FALSE(std::filesystem::is_symlink(temporary));
  ASSERT_TRUE(file->write("record"));
  ASSERT_TRUE(file->commit());

  EXPECT_EQ(file_text(target), "record");
  EXPECT_FALSE(path_exists(temporary));
  EXPECT_EQ(file_text(target + ".tmp"), "an entry of its own");
  EXPECT_EQ(file_text(outside / "decoy"), "outside");
  for (int n = 0; n < 200; ++n)
    EXPECT_TRUE(std::filesystem::is_symlink(dir / (".T.json." + std::to_string(n) + ".tmp")));
}

TEST(AtomicFile, CreateInWritesIntoTheOpenFolderWhateverItsPathBecomes) {
  TempFolder dir;
  put_folder(dir / "before");
  // The descriptor is taken before the rename, so it goes on meaning the same folder when its path
  // has changed.
  const int folder = ::open((dir / "before").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(::rename((dir / "before").c_str(), (dir / "after").c_str()), 0);

  // The target path given here names a folder that no longer exists. The creation succeeds all the
  // same because the path is used for texts only, while the work goes through the descriptor.
  auto file = AtomicFile::create_in(folder, "x.json", dir / "before/x.json",
                                    {.temporary = Temporary::fresh});
  ::close(folder);  // the file keeps its own hold on the folder
  ASSERT_TRUE(file.has_value());
  // The reported temporary follows the path that the caller passed, so it begins with "before"
  // although the file really lies in "after".
  EXPECT_TRUE(file->temporary().starts_with(dir / "before/.x.json.")) << file->temporary();
  ASSERT_TRUE(file->write("moved"));
  ASSERT_TRUE(file->commit());
  EXPECT_EQ(file_text(dir / "after/x.json"), "moved");
  // The old path must stay absent: a folder here would mean that some step had gone by the path
  // and made it again.
  EXPECT_FALSE(path_exists(dir / "before"));
}

// The names in `folder`, sorted.
std::vector<std::string> entries_of(const std::string& folder) {
  // The listing is dereferenced without a check, so `folder` must be one that exists and can be
  // read.
  return names_of(*read_dir_sorted(folder));
}

TEST(WriteAtomicBatch, ReplacesEveryFileAcrossFoldersLeavingNoTemporary) {
  TempFolder dir;
  put_file(dir / "a/one.json", "old one");
  put_folder(dir / "b");
  const std::string big(300000, 'x');
  // `BatchFile` holds views, so the paths and the large text live in variables that outlast the
  // call. Folder "a" comes first and last with "b" between, so the files of one folder are not
  // neighbours in the batch.
  const std::string one = dir / "a/one.json", two = dir / "b/two.json",
                    three = dir / "a/three.json";
  const std::vector<BatchFile> files = {{one, "new one"}, {two, big}, {three, ""}};
  std::vector<std::optional<FileStamp>> stamps;
  ASSERT_TRUE(write_atomic_batch(files, {}, &stamps).has_value());
  EXPECT_EQ(file_text(dir / "a/one.json"), "new one");
  EXPECT_EQ(file_text(dir / "b/two.json"), big);
  EXPECT_EQ(file_text(dir / "a/three.json"), "");
  EXPECT_THAT(entries_of(dir / "a"), ElementsAre("one.json", "three.json"));
  EXPECT_THAT(entries_of(dir / "b"), ElementsAre("two.json"));
  ASSERT_EQ(stamps.size(), 3u);
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].target);
    ASSERT_TRUE(stamps[i].has_value());
    // The reported stamp must equal a fresh query of the target, so a caller can remember it and
    // later tell whether somebody else has changed the file.
    EXPECT_EQ(*stamps[i], stamp_of(files[i].target));
  }
  // A batch without files is a success, so callers need no special case for having nothing to
  // write.
  EXPECT_TRUE(write_atomic_batch({}).has_value());
}

// A failure before the renames changes nothing; a failed rename leaves the
// files before it new, its own complete temporary, and the files after it old.
TEST(WriteAtomicBatch, FailurePartWayLeavesEveryFileWholeOldOrNew) {
  struct Case {
    const char* name;
    const char* failing;  // the second file's target, below the folder
    const char* error_path;
    bool first_replaced;
    std::vector<std::string> left;  // the folder's entries afterwards
  };
  // In the first case the second temporary cannot be made, so no rename has happened and the first
  // temporary is taken away again. In the second case all three are written, the first is renamed,
  // the second fails and keeps its temporary, and the third is dropped.
  const std::vector<Case> cases = {
      {"missing folder", "missing/2.json", "missing/2.json.tmp", false, {"1.json", "3.json"}},
      {"target is a full folder",
       "2.json",
       "2.json",
       true,
       {"1.json", "2.json", "2.json.tmp", "3.json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    put_file(dir / "1.json", "old 1");
    put_file(dir / "3.json", "old 3");
    if (std::string_view(c.failing) == "2.json")
      put_file(dir / "2.json/inside", "keep");  // a non-empty folder cannot be renamed over
    std::vector<std::optional<FileStamp>> stamps;
    // The paths are temporaries that live until the end of this full statement, which covers the
    // whole call. Stored in a named vector of views, they would be gone before their use.
    auto result = write_atomic_batch(
        std::vector<BatchFile>{
            {dir / "1.json", "new 1"}, {dir / c.failing, "new 2"}, {dir / "3.json", "new 3"}},
        {}, &stamps);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().path, dir / c.error_path);
    EXPECT_EQ(file_text(dir / "1.json"), c.first_replaced ? "new 1" : "old 1");
    EXPECT_EQ(file_text(dir / "3.json"), "old 3");
    EXPECT_EQ(entries_of(dir.path()), c.left);
    if (c.first_replaced) {
      EXPECT_EQ(file_text(dir / "2.json.tmp"), "new 2");
    }
    // After a failure there is one empty stamp for each file, also for "1.json" when it was in
    // fact replaced. A caller must therefore not read an empty stamp as proof that the target is
    // old.
    EXPECT_THAT(stamps, ElementsAre(std::nullopt, std::nullopt, std::nullopt));
  }
}

// A batch past the files flushed one by one flushes the rest with their file system at once:
// every file still lands whole with its stamp, and a rename failing past that point leaves the
// files before it new, its complete temporary, and the files after it old with no temporary.
TEST(WriteAtomicBatch, ALargeBatchFlushedAtOnceReplacesAndFailsAsASmallOne) {
  // With 16 files flushed one by one this makes 35, so 19 files fall under the shared flush.
  const std::size_t count = kFlushedOneByOne * 2 + 3;
  // Counting from 100 gives all names three digits, so their byte order equals the batch order.
  // With plain numbers "f10.json" would sort before "f2.json" and the expected listing would not
  // match.
  const auto name = [](std::size_t i) { return "f" + std::to_string(100 + i) + ".json"; };
  for (const bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "a rename fails" : "every rename succeeds");
    TempFolder dir;
    // The index is 31, so 31 files are renamed before the failure and three follow it, which
    // leaves both sides of the break to check.
    const std::size_t broken = count - 4;  // well past the files flushed one by one
    std::vector<std::string> targets;
    std::vector<std::string> bytes;
    for (std::size_t i = 0; i < count; ++i) {
      targets.push_back(dir / name(i));
      // The number and a growing tail, from 0 to 238 letters, give each file its own text and
      // length, so contents that landed under the wrong name would be noticed.
      bytes.push_back("new " + std::to_string(i) + std::string(i * 7, 'x'));
      put_file(targets.back(), "old " + std::to_string(i));
    }
    if (failing) {
      std::filesystem::remove(targets[broken]);
      put_file(targets[broken] + "/inside", "keep");  // a full folder cannot be renamed over
    }
    std::vector<BatchFile> files;
    // The views are taken in a second loop, once both vectors have stopped growing. A vector that
    // grows may move its strings, and views taken earlier would then point at freed memory.
    for (std::size_t i = 0; i < count; ++i)
      files.push_back({targets[i], bytes[i]});
    std::vector<std::optional<FileStamp>> stamps;
    auto result = write_atomic_batch(files, {}, &stamps);
    ASSERT_EQ(result.has_value(), !failing);
    if (failing) {
      EXPECT_EQ(result.error().path, targets[broken]);
    }
    std::vector<std::string> expected_entries;
    for (std::size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      expected_entries.push_back(name(i));
      if (failing && i == broken) {
        // The temporary sorts directly after the name it extends, "f131.json.tmp" before
        // "f132.json", so adding it here keeps the expected list in byte order.
        expected_entries.push_back(name(i) + ".tmp");
        EXPECT_EQ(file_text(targets[i] + ".tmp"), bytes[i]);
        continue;
      }
      // In the failing round the files 0 to 30 are new and 32 to 34 are old. File 31 is the folder
      // handled above.
      const bool replaced = !failing || i < broken;
      EXPECT_EQ(file_text(targets[i]), replaced ? bytes[i] : "old " + std::to_string(i));
      if (!failing) {
        ASSERT_TRUE(stamps[i].has_value());
        EXPECT_EQ(*stamps[i], stamp_of(targets[i]));
      }
    }
    EXPECT_EQ(entries_of(dir.path()), expected_entries);
  }
}

TEST(WriteAtomicBatch, RefusesRepeatedTargetsAndNulPathsBeforeWriting) {
  TempFolder dir;
  put_file(dir / "a.json", "old");
  const std::string a = dir / "a.json", b = dir / "b.json";
  // The length 8 covers the letter, the NUL and "c.json"; without it the text would end at the NUL
  // and name a plain file "b".
  const std::string cut = dir / std::string("b\0c.json", 8);
  struct Case {
    const char* name;
    std::vector<BatchFile> files;
  };
  // The offending entry comes last in both batches, after good ones. Since "a.json" must stay old
  // and no other name may appear, the check has to cover the whole list before the first file is
  // made.
  const std::vector<Case> cases = {{"repeated", {{a, "1"}, {b, "2"}, {a, "3"}}},
                                   {"nul", {{a, "1"}, {cut, "2"}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = write_atomic_batch(c.files);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().error, std::errc::invalid_argument);
    EXPECT_EQ(file_text(dir / "a.json"), "old");
    EXPECT_THAT(entries_of(dir.path()), ElementsAre("a.json"));
  }
}

// The batch makes its temporaries as write_atomic does: a planted link or a
// stale file at the temporary's name goes, and is never written through.
TEST(WriteAtomicBatch, RemovesStaleTemporariesAndNeverWritesThroughALink) {
  TempFolder dir;
  TempFolder outside;
  put_file(outside / "decoy", "outside");
  put_file(dir / "a.json.tmp", "stale");
  ASSERT_EQ(::symlink((outside / "decoy").c_str(), (dir / "b.json.tmp").c_str()), 0);
  // This link stands at a target, not at a temporary's name. The rename replaces the link itself,
  // so the decoy behind it keeps its bytes.
  ASSERT_EQ(::symlink((outside / "decoy").c_str(), (dir / "c.json").c_str()), 0);
  ASSERT_TRUE(write_atomic_batch(
      std::vector<BatchFile>{{dir / "a.json", "a"}, {dir / "b.json", "b"}, {dir / "c.json", "c"}}));
  EXPECT_EQ(file_text(outside / "decoy"), "outside");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "c.json"));
  EXPECT_THAT(entries_of(dir.path()), ElementsAre("a.json", "b.json", "c.json"));
  EXPECT_EQ(file_text(dir / "b.json"), "b");
}

// The batch of files written in parts into folders opened by the caller (a
// restore's way): nothing is in place before the commit, everything after,
// and a batch dropped uncommitted leaves no temporary.
TEST(AtomicBatch, WritesFilesInPartsIntoOpenFoldersAndRenamesThemAtTheCommit) {
  TempFolder dir;
  put_folder(dir / "a");
  put_folder(dir / "b");
  put_file(dir / "a/x.json", "old x");
  // The dropped round runs first because it must leave the folders as they were. The committed
  // round then starts from the same state, with "old x" in place.
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "committed" : "dropped");
    {
      // The batch lives in an inner block so that its destructor has run before the folders are
      // inspected. In the dropped round that destructor is what removes the three temporaries.
      AtomicBatch batch({.temporary = Temporary::fresh});
      const int folder = ::open((dir / "a").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(folder, 0);
      ASSERT_TRUE(batch.add_in(folder, "x.json", dir / "a/x.json"));
      ASSERT_TRUE(batch.write("new "));
      ASSERT_TRUE(batch.write("x"));
      EXPECT_TRUE(batch.temporary().starts_with(dir / "a/.x.json.")) << batch.temporary();
      // Adding the next file also finishes the one before, so no separate call to `finish` is
      // needed between "x.json" and "y.json".
      ASSERT_TRUE(batch.add_in(folder, "y.json", dir / "a/y.json"));
      ASSERT_TRUE(batch.write("y"));
      ::close(folder);  // the batch keeps its own hold on the folder
      ASSERT_TRUE(batch.add(dir / "b/z.json"));
      ASSERT_TRUE(batch.write("z"));
      EXPECT_EQ(file_text(dir / "a/x.json"), "old x");
      EXPECT_FALSE(path_exists(dir / "a/y.json"));
      // "y.json" was added through the descriptor and is now offered by path. It is still refused,
      // as both ways of adding are compared by the target text. The refusal does not spoil the
      // batch: the commit below still succeeds.
      auto again = batch.add(dir / "a/y.json");
      ASSERT_FALSE(again.has_value());
      EXPECT_EQ(again.error().error, std::errc::invalid_argument);
      if (committed) {
        ASSERT_TRUE(batch.commit());
      }
    }
    EXPECT_EQ(file_text(dir / "a/x.json"), committed ? "new x" : "old x");
    using Names = std::vector<std::string>;
    const Names in_a = committed ? Names{"x.json", "y.json"} : Names{"x.json"};
    EXPECT_EQ(entries_of(dir / "a"), in_a);
    EXPECT_EQ(entries_of(dir / "b"), committed ? Names{"z.json"} : Names{});
  }
}

TEST(FileStamps, TellEveryKindOfChangeButASameSizeRewriteWithinOneTick) {
  TempFolder dir;
  const std::string path = dir / "r.json";
  ASSERT_TRUE(write_atomic(path, "version 1"));
  auto first = stamp_of(path);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(stamp_of(path), first) << "unchanged";

  ASSERT_TRUE(write_atomic(path, "version 2"));
  auto replaced = stamp_of(path);
  ASSERT_TRUE(replaced.has_value());
  // The old file stands until the rename, so the two exist side by side for a moment and cannot
  // share an inode number. The texts are equally long, so the size would not tell them apart.
  EXPECT_NE(replaced->inode, first->inode) << "a replacement is a new file";

  // Writing in place keeps the inode, so the change has to show elsewhere. The longer text makes
  // it show in the size, whatever the resolution of the file system's clock.
  put_file(path, "version 2 and more");  // in place
  auto grown = stamp_of(path);
  ASSERT_TRUE(grown.has_value());
  EXPECT_EQ(grown->inode, replaced->inode);
  EXPECT_NE(grown->size, replaced->size);

  // UTIME_OMIT leaves the access time alone. The modification time is set to 1000 seconds and 5
  // nanoseconds, which is 1000 * 1000000000 + 5 in the stamp; a stamp cut to whole seconds or
  // microseconds would lose the 5.
  const timespec times[2] = {{0, UTIME_OMIT}, {1000, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  auto touched = stamp_of(path);
  ASSERT_TRUE(touched.has_value());
  EXPECT_EQ(touched->modified_ns, 1000'000'000'005);
  EXPECT_NE(touched, grown);

  auto read = read_file_stamped(path);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->bytes, "version 2 and more");
  // Nothing touches the file during the read, so the stamp is present and equals the one from the
  // separate query.
  EXPECT_EQ(read->stamp, *touched);
}

TEST(FileStamps, ListingStampsEachRecordFileAsAQueryWould) {
  TempFolder dir;
  put_file(dir / "b.json", "b");
  put_file(dir / "a.json", "a");
  put_file(dir / ".hidden.json", "h");
  put_file(dir / "c.json.tmp", "t");
  put_folder(dir / "d.json");
  // A FIFO is not a folder and its name fits, so it is listed. Only its stamp carries an error,
  // and the rest of the listing is unaffected.
  ASSERT_EQ(::mkfifo((dir / "e.json").c_str(), 0600), 0);
  ASSERT_EQ(::symlink((dir / "a.json").c_str(), (dir / "f.json").c_str()), 0);

  auto listed = list_json_stamped(dir.path());
  ASSERT_TRUE(listed.has_value());
  ASSERT_TRUE(listed->has_value());
  std::vector<std::string> paths;
  for (const StampedPath& one : **listed) {
    paths.push_back(one.path);
    SCOPED_TRACE(one.path);
    auto queried = stamp_of(one.path);
    // Each stamp is compared with a separate query of the same path, in success and in failure.
    // For "f.json" both follow the link, so both give the stamp of "a.json".
    ASSERT_EQ(one.stamp.has_value(), queried.has_value());
    if (queried) {
      EXPECT_EQ(*one.stamp, *queried);
    } else {
      EXPECT_EQ(one.stamp.error(), queried.error());
    }
  }
  EXPECT_THAT(paths, ElementsAre(dir / "a.json", dir / "b.json", dir / "e.json", dir / "f.json"));
  // Index 2 is "e.json", the FIFO, as the order of the paths was settled just above.
  EXPECT_EQ((**listed)[2].stamp.error(), not_regular_file_error());

  auto missing = list_json_stamped(dir / "missing");
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());
  EXPECT_FALSE(list_json_stamped(dir / "b.json").has_value());
}

// The contents of version `v` of file `f`: long enough to take several write
// calls and disk blocks, and checkable as a whole.
std::string version_text(int f, int v) {
  // The file and version numbers stand in front, so `whole_version` can read the version back and
  // build the expected text again from it alone.
  std::string text = std::to_string(f) + ":" + std::to_string(v) + ":";
  // Lengths run from 20000 to 69999 and change with the version: file 0 has 20000 bytes at version
  // 0 and 27919 at version 1. A new text laid over an old one without cutting it would thus leave
  // a wrong length.
  const std::size_t length = 20000 + static_cast<std::size_t>((v * 7919 + f * 104729) % 50000);
  while (text.size() < length)
    text += static_cast<char>('a' + (v + f + text.size()) % 26);
  return text;
}

// The version that `text` is a whole copy of, or -1.
int whole_version(int f, const std::string& text) {
  // For "3:12:..." the colons are at 1 and 4, and the digits between them give version 12. If the
  // first colon is missing, `first + 1` wraps round to 0, so the second search is still well
  // defined and the test below catches both.
  const std::size_t first = text.find(':');
  const std::size_t second = text.find(':', first + 1);
  if (first == std::string::npos || second == std::string::npos)
    return -1;
  const int v = std::atoi(text.substr(first + 1, second - first - 1).c_str());
  // The number read is only a claim; the comparison decides. A text that is cut, mixed from two
  // versions or taken from another file differs from the rebuilt one and gives -1.
  return text == version_text(f, v) ? v : -1;
}

// Replaces each of `count` files with version `start[f] + v`: one file at a
// time, or all in one batch.
using VersionWriter = bool (*)(const std::function<std::string(int)>& path_of, int count,
                               const std::vector<int>& start, int v);

bool write_one_by_one(const std::function<std::string(int)>& path_of, int count,
                      const std::vector<int>& start, int v) {
  for (int f = 0; f < count; ++f) {
    // The files move to the new version one after another, so a writer stopped part way leaves the
    // earlier ones a version ahead of the later ones.
    if (!write_atomic(path_of(f), version_text(f, start[f] + v)))
      return false;
  }
  return true;
}

bool write_as_batch(const std::function<std::string(int)>& path_of, int count,
                    const std::vector<int>& start, int v) {
  std::vector<std::string> paths;
  std::vector<std::string> texts;
  for (int f = 0; f < count; ++f) {
    paths.push_back(path_of(f));
    texts.push_back(version_text(f, start[f] + v));
  }
  std::vector<BatchFile> files;
  // As the batch holds views, all paths and texts are complete before the first view is taken.
  for (int f = 0; f < count; ++f)
    files.push_back({paths[f], texts[f]});
  return write_atomic_batch(files).has_value();
}

// The parameter is a plain function pointer, so the same test body runs once for each way of
// writing.
class KilledWriter : public ::testing::TestWithParam<VersionWriter> {};

INSTANTIATE_TEST_SUITE_P(OneByOneAndBatched, KilledWriter,
                         ::testing::Values(write_one_by_one, write_as_batch));

TEST_P(KilledWriter, LeavesEveryFileWholeOldOrNew) {
  const VersionWriter write_versions = GetParam();
  TempFolder dir;
  constexpr int kFiles = 6;
  // Holds the version each file was last found at. The writers add the pass number to it, so after
  // a round they go on from what is really on disk, also when the files have drifted apart.
  std::vector<int> version(kFiles, 0);
  const std::function<std::string(int)> path_of = [&](int f) {
    return dir / ("r" + std::to_string(f) + ".json");
  };
  for (int f = 0; f < kFiles; ++f)
    ASSERT_TRUE(write_atomic(path_of(f), version_text(f, 0)));

  int rewrites_seen = 0;
  int rounds = 0;
  ::store::testing::kill_writer_at_random(
      [&](int pass) { return write_versions(path_of, kFiles, version, pass); },
      [&] {
        ++rounds;
        for (int f = 0; f < kFiles; ++f) {
          auto text = file_text(path_of(f));
          // A missing file counts as a failure too: a replacement by rename leaves no moment at
          // which the name is gone.
          ASSERT_TRUE(text.has_value()) << "file " << f << " lost in round " << rounds;
          const int v = whole_version(f, *text);
          // One comparison covers two faults: a torn text gives -1, which is below any version,
          // and an older version is below the last one seen. Files are judged singly because a
          // batch promises whole files, not that all of them change together.
          ASSERT_GE(v, version[f]) << "file " << f << " torn or older in round " << rounds;
          rewrites_seen += v - version[f];
          version[f] = v;
        }
      });
  // If the writer had been stopped before its first replacement in all rounds, the checks above
  // would have passed without testing anything.
  EXPECT_GT(rewrites_seen, 0) << "the writer never got to replace a file";
}

TEST(WriteAtomic, ReaderAtAnyMomentSeesOneWholeVersion) {
  TempFolder dir;
  const std::string target = dir / "r.json";
  ASSERT_TRUE(write_atomic(target, version_text(0, 0)));
  std::atomic<bool> done = false;
  std::atomic<int> last = 0;
  std::thread writer([&] {
    // The writer ends after 299 versions or half a second, whichever comes first, so a slow disk
    // does not stretch the test.
    const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    for (int v = 1; v < 300 && std::chrono::steady_clock::now() < stop; ++v) {
      if (!write_atomic(target, version_text(0, v)))
        break;
      // Set after the write has succeeded, so once the thread has ended it names the version that
      // the file must hold.
      last = v;
    }
    // Reached after a failed write as well; otherwise the reading loop below would wait for ever.
    done = true;
  });
  int reads = 0;
  int torn = 0;
  while (!done) {
    auto text = read_file(target);
    ++reads;
    // A failed read counts as torn, since the name must be there at all times. The loop only
    // counts and asserts nothing, because leaving the test while the thread is still joinable
    // would end the program.
    if (!text || whole_version(0, *text) < 0)
      ++torn;
  }
  writer.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_GT(last, 0);
  EXPECT_EQ(whole_version(0, *read_file(target)), last);
}

TEST(CreateDirAll, MakesMissingParentsAndAcceptsExistingFolders) {
  TempFolder dir;
  ASSERT_TRUE(create_dir_all(dir / "a/b/c").has_value());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  // The second call finds the whole path in place and must succeed, so callers can ask for a
  // folder before each use without checking for it. A trailing slash, as below, changes nothing.
  EXPECT_TRUE(create_dir_all(dir / "a/b/c").has_value());
  EXPECT_TRUE(create_dir_all(dir / "a/b/").has_value());
}

TEST(CreateDirAll, FailsWhereAFileStands) {
  TempFolder dir;
  put_file(dir / "file", "x");
  // In the first path the file stands where the folder should be; in the second it stands where a
  // parent should be. "Already exists" may count as success only for a folder.
  for (const std::string& path : {dir / "file", dir / "file/below"}) {
    auto made = create_dir_all(path);
    ASSERT_FALSE(made.has_value()) << path;
  }
  EXPECT_EQ(file_text(dir / "file"), "x");
}

TEST(ProjectJsonExists, AnyQueryableEntryCounts) {
  TempFolder dir;
  put_file(dir / "file/project.json", "{}");
  put_folder(dir / "folder/project.json");
  put_folder(dir / "none");
  put_folder(dir / "dangling");
  // The link itself exists but leads nowhere. The query follows it, so the project counts as
  // absent.
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling/project.json").c_str()), 0);
  EXPECT_TRUE(project_json_exists(dir / "file"));
  EXPECT_TRUE(project_json_exists(dir / "folder"));
  EXPECT_FALSE(project_json_exists(dir / "none"));
  EXPECT_FALSE(project_json_exists(dir / "dangling"));
  EXPECT_FALSE(project_json_exists(dir / "missing"));
}

TEST(ReadFile, ReadsWholeFileAndReportsMissingAsNotFound) {
  TempFolder dir;
  const std::string big(200000, 'q');
  put_file(dir / "big", big);
  EXPECT_EQ(read_file(dir / "big"), big);
  // Here the folder on the path is missing, not just the file, and that has to be the same
  // not-found kind.
  auto missing = read_file(dir / "missing/x.json");
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(is_not_found(missing.error()));
}

// Anything but a regular file fails at once with a read error of its own,
// never blocks (a FIFO without a writer) and never reads endlessly (a device).
TEST(ReadFile, RefusesWhatIsNotARegularFile) {
  TempFolder dir;
  put_file(dir / "regular", "bytes");
  put_folder(dir / "folder.json");
  // No process has the FIFO open for writing, so a plain blocking open for reading would hang the
  // test here.
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  // A link reaches the device without the rights needed to make one. It would supply zeros without
  // end if it were read like a file.
  ASSERT_EQ(::symlink("/dev/zero", (dir / "device.json").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "folder.json").c_str(), (dir / "to-folder.json").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "regular").c_str(), (dir / "to-regular.json").c_str()), 0);
  const std::error_code is_folder = std::make_error_code(std::errc::is_a_directory);
  struct Case {
    const char* name;
    std::error_code error;  // none: reads "bytes"
  };
  for (const Case& c :
       {Case{"regular", {}}, Case{"to-regular.json", {}}, Case{"folder.json", is_folder},
        Case{"to-folder.json", is_folder}, Case{"fifo.json", not_regular_file_error()},
        Case{"device.json", not_regular_file_error()}}) {
    SCOPED_TRACE(c.name);
    auto read = read_file(dir / c.name);
    // An empty error code is false and stands for the cases that must succeed.
    if (!c.error) {
      EXPECT_EQ(read, "bytes");
    } else {
      ASSERT_FALSE(read.has_value());
      EXPECT_EQ(read.error(), c.error);
    }
  }
  EXPECT_EQ(not_regular_file_error().message(), "not a regular file");
}

TEST(ReadFile, BoundRefusesOnlyWhatIsLarger) {
  TempFolder dir;
  put_file(dir / "f", std::string(10000, 'b'));
  // A file of exactly the bound is accepted, so the limit is inclusive; one byte less, as below,
  // refuses it.
  EXPECT_EQ(read_file(dir / "f", {.max_bytes = 10000})->size(), 10000u);
  auto over = read_file(dir / "f", {.max_bytes = 9999});
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error(), std::errc::file_too_large);
  // A file whose size the system does not know up front is cut at the bound.
  auto zero = read_file("/proc/self/status", {.max_bytes = 3});
  // Files under /proc report a size of 0, so a check of the reported size alone would let this one
  // through. The bound has to hold for the bytes actually read.
  ASSERT_FALSE(zero.has_value());
  EXPECT_EQ(zero.error(), std::errc::file_too_large);
}

TEST(RemoveStaleTemporaries, RemovesRecordTemporariesDownToTheLevelsGiven) {
  TempFolder data;
  TempFolder outside;
  put_file(outside / "keep.json.tmp", "outside");
  for (const char* file :
       {"top.json.tmp", "tasks/t.json.tmp", "p/topics/x.json.tmp", "p/attachments/a.meta.json.tmp",
        "tasks/t.json", "tasks/notes.tmp", "p/topics/deeper/y.json.tmp"})
    put_file(data / file, "x");
  // The link sits one level down, well within the depth searched. If it were followed,
  // "keep.json.tmp" outside would be removed.
  ASSERT_EQ(::symlink(outside.path().c_str(), (data / "linked").c_str()), 0);

  // With two levels, "tasks" is the first and "p/topics" the second. "p/topics/deeper" is the
  // third, so its temporary stays, while "tasks/notes.tmp" stays because it does not end in
  // ".json.tmp".
  remove_stale_temporaries(data.path(), 2);
  for (const char* gone :
       {"top.json.tmp", "tasks/t.json.tmp", "p/topics/x.json.tmp", "p/attachments/a.meta.json.tmp"})
    EXPECT_FALSE(path_exists(data / gone)) << gone;
  for (const char* kept : {"tasks/t.json", "tasks/notes.tmp", "p/topics/deeper/y.json.tmp"})
    EXPECT_TRUE(path_exists(data / kept)) << kept;
  EXPECT_EQ(file_text(outside / "keep.json.tmp"), "outside");
}

TEST(WriteZeroError, HasTheFixedText) {
  EXPECT_EQ(write_zero_error().message(), "failed to write whole buffer");
  // A failed write that looked like a missing file could be passed over by callers that accept
  // absence.
  EXPECT_FALSE(is_not_found(write_zero_error()));
}

TEST(EntryStatus, TellsWhatStandsAtANameWithoutFollowingLinks) {
  using Type = EntryStatus::Type;
  TempFolder dir;
  put_file(dir / "file", "12345");
  put_folder(dir / "folder");
  std::filesystem::create_symlink(dir / "file", dir / "link");
  std::filesystem::create_symlink(dir / "folder", dir / "folder-link");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

  const struct {
    const char* name;
    Type type;
  } cases[] = {{"file", Type::regular},
               {"folder", Type::folder},
               {"link", Type::link},
               {"folder-link", Type::link},
               {"fifo", Type::other}};
  for (const auto& c : cases) {
    // The query itself succeeds for all five, the FIFO included: an unusual kind is a result here,
    // not an error as it is in `read_file`.
    auto status = entry_status(dir / c.name);
    ASSERT_TRUE(status.has_value()) << c.name;
    EXPECT_EQ(status->type, c.type) << c.name;
  }
  auto file = entry_status(dir / "file");
  EXPECT_EQ(file->size, 5u);
  struct stat st;
  ASSERT_EQ(::stat((dir / "file").c_str(), &st), 0);
  // The expected time is put together from the seconds and nanoseconds of a direct query, which
  // shows that no part below a second is dropped.
  EXPECT_EQ(file->modified_ns, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec);

  EXPECT_EQ(entry_status(dir / "missing").error(), std::errc::no_such_file_or_directory);
  // The path must be refused for its NUL. A query of the shortened name "a" could only have given
  // some other answer, such as not found.
  EXPECT_EQ(entry_status(std::string("a\0b", 3)).error(), std::errc::invalid_argument);
}

TEST(RenameNoReplace, MovesANameOnlyWhereNoneStands) {
  TempFolder dir;
  put_file(dir / "a", "a");
  put_file(dir / "b", "b");
  put_folder(dir / "folder");

  // Both a file and a folder at the new name must give the same error, so callers need only one
  // test for "taken". A plain rename would have silently replaced "b".
  EXPECT_EQ(rename_no_replace(dir / "a", dir / "b").error(), std::errc::file_exists);
  EXPECT_EQ(rename_no_replace(dir / "a", dir / "folder").error(), std::errc::file_exists);
  EXPECT_EQ(file_text(dir / "a"), "a");
  EXPECT_EQ(file_text(dir / "b"), "b");

  ASSERT_TRUE(rename_no_replace(dir / "a", dir / "c").has_value());
  EXPECT_FALSE(path_exists(dir / "a"));
  EXPECT_EQ(file_text(dir / "c"), "a");
  // "a" was moved away just before and "d" is free, so the missing source is what is reported.
  EXPECT_EQ(rename_no_replace(dir / "a", dir / "d").error(), std::errc::no_such_file_or_directory);

  // A link is moved as itself; what it points at stays where it is.
  std::filesystem::create_symlink(dir / "b", dir / "link");
  ASSERT_TRUE(rename_no_replace(dir / "link", dir / "moved").has_value());
  // The moved entry is still a link, and "b" keeps its own name and bytes, so the rename acted on
  // the link and not on what it points at.
  EXPECT_EQ(entry_status(dir / "moved")->type, EntryStatus::Type::link);
  EXPECT_EQ(file_text(dir / "b"), "b");
}

}  // namespace
}  // namespace store::fs
