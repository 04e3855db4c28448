#pragma once
// The one door from the page to the core: a command name and its payload are matched against the
// command table and, on a match, run as a task of their own on the thread pool of the command's
// lane; the responder is called exactly once, on a worker thread, with the command's answer.
// Calls run concurrently and answer in the order they finish; nothing orders or cancels them.
//
// dispatch() only matches and posts, so it may be called from the window's main thread. Safe
// from any thread. Destroying the dispatcher waits for the calls already posted.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "commands/call.h"
#include "commands/state.h"
#include "commands/thread_pool.h"

namespace commands {

using Responder = std::move_only_function<void(Answer)>;

// The most calls of the outside lane that run at once.
inline constexpr std::size_t kOutsideCalls = 64;

// "Command {name} not found": the answer to a name that dispatch() refused.
std::string command_not_found_text(std::string_view name);

// Runs one entry's body on the calling thread: the body's answer, never an exception.
Answer run_command(const CommandEntry& entry, const Call& call);

class Dispatcher {
 public:
  // REQUIRES: `state` and every host are not null; threads > 0.
  Dispatcher(std::shared_ptr<const AppState> state, Hosts hosts,
             std::size_t threads = ThreadPool::default_threads());

  // False, without calling `respond`, when no command has this name (byte for byte); else the
  // call has been posted and `respond` will be called with its answer.
  bool dispatch(std::string_view name, dto::Payload payload, Responder respond);

  const AppState& state() const { return *state_; }

 private:
  std::shared_ptr<const AppState> state_;
  Hosts hosts_;
  // Last, so that they are destroyed (and their calls finished) before what they use.
  ThreadPool pool_;
  // The calls of the outside lane: a thread each, started as they come, up to kOutsideCalls at
  // once; past that they wait for one another, never for the shared workers.
  ThreadPool outside_;
};

}  // namespace commands
