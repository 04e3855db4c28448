/*
 * Runs the opener against a shell script that stands first on PATH and logs its arguments into a
 * temporary folder. A typical test calls reveal() or open_with(), lets runs() wait for the
 * script's log files, then uses wait_until_gone() to see that the child was collected. SetUp and
 * TearDown change PATH for the whole process, so tests of this fixture cannot share a process in
 * parallel. The error texts and the folder check are tested separately, without starting a
 * process.
 */
#include "platform/opener.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace opener {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A stand-in for the desktop's opener, first on PATH. For every run it writes
// each argument into a file of its own ("{pid}.arg{i}") and then the count
// ("{pid}.count", renamed into place last). A first argument "exit:N" makes it
// end with code N; "hold" makes it wait until the file "release" appears.
constexpr const char* kScript = R"(#!/bin/sh
dir=$(dirname "$0")
i=0
for a in "$@"; do
  i=$((i+1))
  printf '%s' "$a" > "$dir/$$.arg$i"
done
echo $# > "$dir/$$.count.tmp"
mv "$dir/$$.count.tmp" "$dir/$$.count"
case "$1" in
  exit:*) exit "${1#exit:}" ;;
  hold) while [ ! -e "$dir/release" ]; do sleep 0.02; done ;;
esac
exit 0
)";

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct OpenerRun {
  pid_t pid;
  std::vector<std::string> args;
};

class OpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/opener-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The name has to match the program of platform_opener(), which is looked up on PATH.
    const fs::path script = dir_ / "xdg-open";
    // The unnamed stream closes at the end of this statement; executing a file that is still open
    // for writing would fail.
    std::ofstream(script) << kScript;
    fs::permissions(script, fs::perms::owner_all);
    // The old PATH stays behind the new folder because the script itself needs dirname, mv and
    // sleep.
    const char* path = std::getenv("PATH");
    old_path_ = path == nullptr ? "" : path;
    ::setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    // Frees scripts still in their hold loop; without it the wait below would run to its 20 second
    // limit.
    std::ofstream(dir_ / "release").put('x');
    ::setenv("PATH", old_path_.c_str(), 1);
    for (pid_t pid : started_pids())
      wait_until_gone(pid);
    // Deleted only after the waiting, since a held script looks for its release file in here and
    // would loop on without it.
    fs::remove_all(dir_);
  }

  // The count file is renamed into place after the argument files are written, so a pid listed
  // here has its arguments complete.
  std::vector<pid_t> started_pids() const {
    std::vector<pid_t> pids;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename();
      // For 812.count the last 6 of 9 characters are cut, leaving 812; a name ending in .count.tmp
      // does not match.
      if (name.ends_with(".count"))
        pids.push_back(std::stoi(name.substr(0, name.size() - 6)));
    }
    return pids;
  }

  // Waits until `count` runs have logged themselves; their arguments in pid order.
  std::vector<OpenerRun> runs(std::size_t count) const {
    // On timeout the runs found so far are returned, so callers check the size before they index.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (started_pids().size() < count && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(10ms);
    std::vector<OpenerRun> result;
    for (pid_t pid : started_pids()) {
      OpenerRun run{pid, {}};
      // stoi stops at the newline that echo puts after the number.
      const int argc = std::stoi(read_all(dir_ / (std::to_string(pid) + ".count")));
      for (int i = 1; i <= argc; ++i)
        run.args.push_back(read_all(dir_ / (std::to_string(pid) + ".arg" + std::to_string(i))));
      result.push_back(run);
    }
    return result;
  }

  // True once the process is gone from the process table; a zombie stays in it.
  static bool wait_until_gone(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    const fs::path entry = "/proc/" + std::to_string(pid);
    while (fs::exists(entry)) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  // The stat line reads like 812 (xdg-open) S 1: the last parenthesis is at index 13 and the state
  // letter at 15. The search goes from the right because the name may itself contain parentheses.
  // A process already gone gives a question mark.
  static char state_of(pid_t pid) {
    const std::string stat = read_all("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
  }

  fs::path dir_;
  std::string old_path_;
};

TEST_F(OpenerTest, TargetArrivesAsExactlyOneUnchangedArgument) {
  // Mostly texts that a shell in between would split or expand, such as blanks, quotes and $HOME.
  const std::vector<std::string> targets = {
      "https://example.com/a?b=1&c=2#frag",
      "/home/someone/My Documents/notes.md",
      "",
      "it's \"quoted\" $HOME `id` ;|&<>*",
      "two\nlines\tand tab",
      "--help",
      "caf\xc3\xa9 \xe2\x80\xae",
  };
  for (const auto& target : targets) {
    fs::remove(dir_ / "release");
    // Without the earlier count files, runs(1) can only be satisfied by the child of this round.
    for (pid_t pid : started_pids())
      fs::remove(dir_ / (std::to_string(pid) + ".count"));
    ASSERT_TRUE(reveal(target).has_value()) << target;
    const auto got = runs(1);
    ASSERT_EQ(got.size(), 1u) << target;
    ASSERT_EQ(got[0].args.size(), 1u) << target;
    EXPECT_EQ(got[0].args[0], target);
    EXPECT_TRUE(wait_until_gone(got[0].pid)) << "left as a zombie: " << target;
  }
}

TEST_F(OpenerTest, AnswersBeforeTheOpenerEndsAndLeavesNoZombie) {
  ASSERT_TRUE(reveal("hold").has_value());
  const auto got = runs(1);
  ASSERT_EQ(got.size(), 1u);
  const pid_t pid = got[0].pid;
  // The opener answered while the program still waits for the release file.
  EXPECT_EQ(::kill(pid, 0), 0);
  // Signal 0 also reaches a zombie, so the check above does not prove by itself that the program
  // still runs.
  EXPECT_NE(state_of(pid), 'Z');
  std::ofstream(dir_ / "release").put('x');
  EXPECT_TRUE(wait_until_gone(pid));
}

// The waiter thread still collects the exit code, but open_with() has returned without looking at
// it.
TEST_F(OpenerTest, WithoutWaitingAFailingProgramStillCountsAsOpened) {
  EXPECT_TRUE(reveal("exit:3").has_value());
  const auto got = runs(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(wait_until_gone(got[0].pid));
}

TEST_F(OpenerTest, WaitingModeReportsTheExitCodeWithinTheTimeout) {
  Opener waiting = platform_opener();
  waiting.wait = true;
  struct Case {
    std::string target;
    std::string error;  // empty: success
  };
  const std::vector<Case> cases = {
      {"exit:0", ""},
      {"exit:1", "could not open exit:1: exit code: 1"},
      {"exit:255", "could not open exit:255: exit code: 255"},
      {"hold", ""},  // still running when the wait ends
  };
  for (const auto& c : cases) {
    const OpenResult result = open_with(waiting, c.target);
    // The message is streamed only when the expectation fails, so error() is not called on a
    // success.
    if (c.error.empty()) {
      EXPECT_TRUE(result.has_value()) << c.target << ": " << result.error().display();
    } else {
      ASSERT_FALSE(result.has_value()) << c.target;
      EXPECT_EQ(result.error().display(), c.error);
    }
  }
}

TEST_F(OpenerTest, ManyOpeningsAtOnceEachGetTheirOwnChild) {
  constexpr int kCount = 16;
  std::vector<std::thread> threads;
  for (int i = 0; i < kCount; ++i)
    threads.emplace_back([i] { EXPECT_TRUE(reveal("target " + std::to_string(i)).has_value()); });
  for (auto& thread : threads)
    thread.join();
  const auto got = runs(kCount);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kCount));
  std::vector<bool> seen(kCount, false);
  for (const auto& run : got) {
    ASSERT_EQ(run.args.size(), 1u);
    // The prefix is 7 characters long, so "target 12" marks slot 12. A target delivered twice
    // would leave another slot unmarked and the final count below 16.
    seen[std::stoi(run.args[0].substr(7))] = true;
    EXPECT_TRUE(wait_until_gone(run.pid));
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), kCount);
}

TEST_F(OpenerTest, RefusalsStartNothing) {
  // A failed start comes from the return value of posix_spawnp, so it is reported even without
  // waiting.
  const Opener missing{"ordelin-test-no-such-opener", 1500ms, false};
  auto result = open_with(missing, "some target");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().display(), "could not open some target: No such file or directory");

  // The explicit length of 8 keeps the NUL and the b; otherwise the string would end after /tmp/a.
  const std::string with_nul("/tmp/a\0b", 8);
  result = reveal(with_nul);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().target, with_nul);
  EXPECT_TRUE(std::holds_alternative<OpenError::Spawn>(result.error().cause));
  EXPECT_TRUE(started_pids().empty());
}

TEST(OpenErrorTest, DisplayTexts) {
  struct Case {
    const char* target;
    decltype(OpenError::cause) cause;
    const char* text;
  };
  // The codes lie on both sides of bit 31: 2147483647 is the largest shown in decimal, and
  // 0x80000001 has the bit set.
  const Case cases[] = {
      {"C:/x", OpenError::Exit{1}, "could not open C:/x: exit code: 1"},
      {"t", OpenError::Exit{2147483647u}, "could not open t: exit code: 2147483647"},
      {"t", OpenError::Exit{0x80000001u}, "could not open t: exit code: 0x80000001"},
      {"t", OpenError::Exit{0xffffffffu}, "could not open t: exit code: 0xffffffff"},
      {"t", OpenError::Spawn{std::make_error_code(std::errc::permission_denied)},
       "could not open t: Permission denied"},
      {"/no/such", OpenError::NotFolder{}, "could not open /no/such: not a folder"},
  };
  for (const auto& c : cases)
    EXPECT_EQ((OpenError{c.target, c.cause}).display(), c.text);
}

// Copies each target, as the view need not outlive the call, and starts nothing. It has no lock,
// so one thread at a time may use it.
class RecordingLauncher final : public Launcher {
 public:
  OpenResult open(std::string_view target) override {
    opened.emplace_back(target);
    return {};
  }
  std::vector<std::string> opened;
};

TEST(RevealFolderTest, OpensOnlyAnExistingFolder) {
  char pattern[] = "/tmp/reveal-test-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  fs::create_directory(dir / "sub folder");
  std::ofstream(dir / "file.txt") << "x";
  fs::create_directory_symlink(dir / "sub folder", dir / "link");
  fs::create_symlink(dir / "file.txt", dir / "file-link");

  struct Case {
    std::string path;
    bool opens;
  };
  // Links are judged by what they point to. In the last case the text before the NUL names a real
  // folder, so stat alone would accept it; the search for a NUL has to refuse it.
  const std::vector<Case> cases = {
      {(dir / "sub folder").string(), true},
      {(dir / "link").string(), true},
      {dir.string() + "/", true},
      {(dir / "file.txt").string(), false},
      {(dir / "file-link").string(), false},
      {(dir / "missing").string(), false},
      {"", false},
      {std::string((dir / "sub folder").string() + std::string("\0x", 2)), false},
  };
  // A new launcher for each case keeps earlier openings out of the comparison.
  for (const auto& c : cases) {
    RecordingLauncher launcher;
    const OpenResult result = reveal_folder(launcher, c.path);
    if (c.opens) {
      EXPECT_TRUE(result.has_value()) << c.path;
      EXPECT_EQ(launcher.opened, std::vector<std::string>{c.path});
    } else {
      ASSERT_FALSE(result.has_value()) << c.path;
      EXPECT_EQ(result.error().display(), "could not open " + c.path + ": not a folder");
      EXPECT_TRUE(launcher.opened.empty()) << c.path;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace opener
