#include "platform/folder_lock.h"

#include "platform/two_folders_test_support.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

class FolderLockTest : public testing::TwoFoldersTest {
 protected:
  // Whether a take over `folder` is refused because the folder is held; fails the test on any
  // other error.
  static bool refused(const std::string& folder) {
    auto lock = FolderLock::take(folder);
    if (lock) {
      return false;
    }
    EXPECT_TRUE(FolderLock::held_elsewhere(lock.error())) << lock.error().message();
    return true;
  }
};

TEST_F(FolderLockTest, OneOwnerPerFolderWhicheverWayTheFolderIsNamed) {
  ASSERT_EQ(::symlink(at("data").c_str(), at("link").c_str()), 0);
  std::optional<FolderLock> held;
  {
    auto lock = FolderLock::take(at("data"));
    ASSERT_TRUE(lock) << lock.error().message();
    held.emplace(std::move(*lock));
  }
  for (const std::string& same : {at("data"), at("data/"), at("link"), at("other/../data")}) {
    SCOPED_TRACE(same);
    EXPECT_TRUE(refused(same));
    EXPECT_TRUE(FolderLock::held_here(same));
  }
  EXPECT_FALSE(FolderLock::held_here(at("other")));
  EXPECT_FALSE(FolderLock::held_here(at("missing")));
  EXPECT_FALSE(refused(at("other")));
  EXPECT_FALSE(refused(dir.string()));
  // Nothing was made in the folder.
  EXPECT_TRUE(fs::is_empty(at("data")));

  // A moved lock is still held; the last owner's end lets go of it.
  FolderLock moved = std::move(*held);
  held.reset();
  EXPECT_TRUE(refused(at("data")));
  EXPECT_TRUE(FolderLock::held_here(at("data")));
  { FolderLock gone = std::move(moved); }
  EXPECT_FALSE(FolderLock::held_here(at("data")));
  EXPECT_FALSE(refused(at("data")));
}

TEST_F(FolderLockTest, WhatIsNoFolderIsAnErrorOfItsOwnAndNeverHeld) {
  std::ofstream(at("file")) << "x";
  struct Case {
    std::string path;
    std::errc error;
  };
  for (const Case& c : {Case{at("missing"), std::errc::no_such_file_or_directory},
                        Case{at("file"), std::errc::not_a_directory},
                        Case{at("file/below"), std::errc::not_a_directory}}) {
    SCOPED_TRACE(c.path);
    auto lock = FolderLock::take(c.path);
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error(), std::make_error_code(c.error));
    EXPECT_FALSE(FolderLock::held_elsewhere(lock.error()));
  }
  EXPECT_FALSE(fs::exists(at("missing")));
}

// A process that holds the folder keeps every other process out while it lives, and its death,
// however it dies, frees the folder.
TEST_F(FolderLockTest, AnotherProcessHoldsTheFolderUntilItDies) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    auto lock = FolderLock::take(at("data"));
    const char answer = lock ? 'y' : 'n';
    (void)!::write(ready[1], &answer, 1);
    for (;;) {
      ::pause();
    }
  }
  ::close(ready[1]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(answer, 'y');
  EXPECT_TRUE(refused(at("data")));
  EXPECT_FALSE(FolderLock::held_here(at("data")));
  EXPECT_FALSE(refused(at("other")));

  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(refused(at("data")));
}

// A program started while the lock is held (the web process, a file opened on the desktop)
// outlives nothing of it: once this process lets go, the folder is free though the program runs.
TEST_F(FolderLockTest, AProgramStartedMeanwhileDoesNotKeepTheLock) {
  std::optional<FolderLock> held;
  {
    auto lock = FolderLock::take(at("data"));
    ASSERT_TRUE(lock) << lock.error().message();
    held.emplace(std::move(*lock));
  }
  pid_t program = 0;
  char sleep_path[] = "/bin/sleep";
  char seconds[] = "30";
  char* argv[] = {sleep_path, seconds, nullptr};
  ASSERT_EQ(::posix_spawn(&program, sleep_path, nullptr, nullptr, argv, environ), 0);
  held.reset();
  EXPECT_FALSE(refused(at("data")));
  ::kill(program, SIGKILL);
  ::waitpid(program, nullptr, 0);
}

}  // namespace
}  // namespace platform
