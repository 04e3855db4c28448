#pragma once
// Handing a folder, a file or a link to the desktop's opener program, which
// opens it the way the user's desktop is set up. The opener checks nothing
// about the target: callers decide first whether it may be opened at all.

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace opener {

// How to open things: the program (found on PATH when named without a
// folder), how long open_with waits for its exit when `wait` is set, and
// whether it waits at all.
struct Opener {
  std::string program;
  std::chrono::nanoseconds timeout{0};
  bool wait = false;
};

// The failure of an opening. Display text "could not open {target}: {cause}":
//   Spawn     the system's message of the error (starting the program, or
//             waiting for it in the waiting mode)
//   Exit      "exit code: {code}", decimal, or "0x" and lower-case hex digits
//             when bit 31 of the code is set (waiting mode only)
//   NotFolder "not a folder" (reveal_folder only; nothing was started)
// `target` is the text that was to be opened, exactly as the caller gave it.
struct OpenError {
  struct Spawn {
    std::error_code error;
  };
  struct Exit {
    std::uint32_t code;
  };
  struct NotFolder {};

  std::string target;
  std::variant<Spawn, Exit, NotFolder> cause;

  std::string display() const;
};

using OpenResult = std::expected<void, OpenError>;

// The opener of this build: "xdg-open", 1.5 seconds, no waiting.
Opener platform_opener();

// Starts `opener.program` with exactly one argument, `target` unchanged, its
// standard streams on /dev/null, no other descriptor of this process open in
// it, and this process's environment and working folder; no shell is involved.
// A detached waiter thread collects the child's exit, so no zombie is left.
// Without `wait` returns as soon as the child has started. With `wait`, waits
// up to `opener.timeout` for the exit: code 0, a child still running and a
// lost exit status are success, another code is Exit. A target holding a NUL
// byte cannot travel as an argument and is refused with Spawn (invalid
// argument) before anything starts. Thread-safe; every call has its own child
// and waiter thread.
OpenResult open_with(const Opener& opener, std::string_view target);

// open_with(platform_opener(), target).
OpenResult reveal(std::string_view target);

// The seam through which commands open things, so that they can be run
// against a recording fake. Implementations are safe to call from any thread.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // Opens `target` with the desktop's program, as reveal() does.
  virtual OpenResult open(std::string_view target) = 0;
};

// The desktop's own: every open() is reveal(). Holds no state.
class DesktopLauncher final : public Launcher {
 public:
  OpenResult open(std::string_view target) override { return reveal(target); }
};

// Opens `path` only when it names an existing folder (links followed);
// anything else (missing, a file, unreadable, a NUL byte) fails with
// NotFolder and nothing is started. Otherwise launcher.open(path).
OpenResult reveal_folder(Launcher& launcher, std::string_view path);

}  // namespace opener
