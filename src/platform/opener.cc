#include "platform/opener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

extern char** environ;

namespace opener {
namespace {

// What the waiter thread hands back: the exit code, or the wait's error.
struct WaitOutcome {
  std::optional<std::uint32_t> code;
  std::error_code error;
};

// A channel for the one message of a waiter thread.
struct Channel {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<WaitOutcome> outcome;
};

WaitOutcome wait_for_child(pid_t pid) {
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0)
    return {std::nullopt, std::error_code(errno, std::generic_category())};
  if (WIFEXITED(status))
    return {static_cast<std::uint32_t>(WEXITSTATUS(status)), {}};
  // Ended by a signal: reported as the shell does, 128 plus the signal number.
  return {static_cast<std::uint32_t>(128 + WTERMSIG(status)), {}};
}

// The spawn attributes: an empty signal mask and SIGPIPE at its default, so
// the child does not inherit what this process has blocked or ignored.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributes_);
    ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
    // Descriptors opened without close-on-exec elsewhere in the program
    // (files being written, sockets) must not live on in the desktop's programs.
    ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigmask(&attributes_, &empty);
    ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
    ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    ::posix_spawnattr_destroy(&attributes_);
    ::posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

}  // namespace

std::string OpenError::display() const {
  std::string text = "could not open " + target + ": ";
  if (const auto* spawn = std::get_if<Spawn>(&cause)) {
    text += spawn->error.message();
  } else if (const auto* exit = std::get_if<Exit>(&cause)) {
    char digits[16];
    if ((exit->code & 0x80000000u) != 0)
      std::snprintf(digits, sizeof digits, "0x%x", exit->code);
    else
      std::snprintf(digits, sizeof digits, "%u", exit->code);
    text += "exit code: ";
    text += digits;
  } else {
    text += "not a folder";
  }
  return text;
}

Opener platform_opener() {
  return Opener{"xdg-open", std::chrono::milliseconds(1500), false};
}

OpenResult open_with(const Opener& opener, std::string_view target) {
  const auto spawn_error = [&](std::error_code error) {
    return std::unexpected(OpenError{std::string(target), OpenError::Spawn{error}});
  };
  if (target.find('\0') != std::string_view::npos || opener.program.find('\0') != std::string::npos)
    return spawn_error(std::make_error_code(std::errc::invalid_argument));

  std::string program = opener.program;
  std::string argument(target);
  char* argv[] = {program.data(), argument.data(), nullptr};
  const SpawnSetup setup;
  pid_t pid = 0;
  const int started =
      ::posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attributes(), argv, environ);
  if (started != 0)
    return spawn_error(std::error_code(started, std::generic_category()));

  auto channel = std::make_shared<Channel>();
  try {
    std::thread([pid, channel] {
      WaitOutcome outcome = wait_for_child(pid);
      std::lock_guard lock(channel->mutex);
      channel->outcome = outcome;
      channel->ready.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // The child runs already and nothing can collect it now; it stays a
    // zombie until this process ends. The opening itself has succeeded.
    return {};
  }

  if (!opener.wait)
    return {};
  std::unique_lock lock(channel->mutex);
  if (!channel->ready.wait_for(lock, opener.timeout, [&] { return channel->outcome.has_value(); }))
    return {};
  const WaitOutcome& outcome = *channel->outcome;
  if (outcome.error)
    return spawn_error(outcome.error);
  if (outcome.code.has_value() && *outcome.code != 0)
    return std::unexpected(OpenError{std::string(target), OpenError::Exit{*outcome.code}});
  return {};
}

OpenResult reveal(std::string_view target) {
  return open_with(platform_opener(), target);
}

OpenResult reveal_folder(Launcher& launcher, std::string_view path) {
  const std::string folder(path);
  struct stat info {};
  if (folder.find('\0') != std::string::npos || ::stat(folder.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode))
    return std::unexpected(OpenError{folder, OpenError::NotFolder{}});
  return launcher.open(path);
}

}  // namespace opener
