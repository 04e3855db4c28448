#pragma once
// A writer killed at random moments, for the tests that a crash leaves every file whole: a child
// process makes pass after pass of `write` until it is killed (SIGKILL) after a random pause;
// every other round first waits for the end of its first pass, so that a slow machine still sees
// changes, while the others may kill it during that pass; rounds may also kill at a moment the
// test watches for (KillRounds::watch). After each kill, `check` looks at what
// the files hold; the child of the next round starts from the parent's state as `check` left it.
// Test code only.

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

namespace store::testing {

struct KillRounds {
  std::chrono::milliseconds at_least{3000};  // rounds go on until this much time has passed
  int min_rounds = 20;                       // and this many rounds were made
  int max_pause_us = 15000;                  // the longest pause before the kill
  // When given, every third round kills at a chosen moment instead: `watch()` is called before
  // the child starts and gives a test that the parent polls, killing as soon as it holds (say,
  // when the first file of a batch was replaced, to kill among its renames).
  std::function<std::function<bool()>()> watch;
};

// The inode of every entry of `folder` whose name ends in ".json", from one listing.
inline std::map<std::string, ino_t> json_entry_inodes(const std::string& folder) {
  std::map<std::string, ino_t> inodes;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr)
    return inodes;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.ends_with(".json"))
      inodes.emplace(name, entry->d_ino);
  }
  ::closedir(dir);
  return inodes;
}

// A KillRounds::watch that holds once any ".json" file of `folder` was replaced (its name
// holds another inode) since the round began: whichever file a batch renames first.
inline std::function<std::function<bool()>()> watch_first_replacement(std::string folder) {
  return [folder] {
    return [folder, before = json_entry_inodes(folder)] {
      const auto now = json_entry_inodes(folder);
      for (const auto& [name, inode] : before) {
        auto found = now.find(name);
        if (found != now.end() && found->second != inode)
          return true;
      }
      return false;
    };
  };
}

// `write(pass)` makes one pass (passes count from 1) and answers false when it failed, which
// fails the test. `check()` asserts on the files. Returns the number of rounds made.
inline int kill_writer_at_random(const std::function<bool(int pass)>& write,
                                 const std::function<void()>& check, KillRounds rounds = {}) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pause_us(0, rounds.max_pause_us);
  const auto deadline = std::chrono::steady_clock::now() + rounds.at_least;
  int made = 0;
  while (std::chrono::steady_clock::now() < deadline || made < rounds.min_rounds) {
    ++made;
    const bool watched = rounds.watch && made % 3 == 0;
    const std::function<bool()> moment = watched ? rounds.watch() : std::function<bool()>();
    int progress[2];
    EXPECT_EQ(::pipe(progress), 0);
    const pid_t child = ::fork();
    EXPECT_GE(child, 0);
    if (child < 0)
      return made;
    if (child == 0) {
      ::close(progress[0]);
      for (int pass = 1;; ++pass) {
        if (!write(pass))
          ::_exit(3);
        if (pass == 1) {
          ssize_t ignored = ::write(progress[1], "w", 1);
          (void)ignored;
        }
      }
    }
    ::close(progress[1]);
    if (watched) {
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!moment() && std::chrono::steady_clock::now() < give_up) {
      }
    } else {
      if (made % 2 == 0) {
        char byte;
        ssize_t ignored = ::read(progress[0], &byte, 1);
        (void)ignored;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
    }
    ::kill(child, SIGKILL);
    ::close(progress[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: a write failed";
    if (!WIFSIGNALED(status))
      return made;
    check();
    if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure())
      return made;
  }
  return made;
}

}  // namespace store::testing
