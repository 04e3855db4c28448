/*
 * Looks a command up by name and hands its payload and responder to a task on one of two pools,
 * chosen by the entry's lane. The task builds a Call that refers to the payload, the state and the
 * hosts, runs the body and gives the answer to the responder.
 */
#include "commands/dispatcher.h"

#include <utility>

#include "commands/command_table.h"

namespace commands {

std::string command_not_found_text(std::string_view name) {
  std::string out = "Command ";
  out.append(name);
  out.append(" not found");
  return out;
}

Answer run_command(const CommandEntry& entry, const Call& call) {
  return entry.body(call);
}

Dispatcher::Dispatcher(std::shared_ptr<const AppState> state, Hosts hosts, std::size_t threads)
    : state_(std::move(state)),
      hosts_(std::move(hosts)),
      pool_(threads),
      outside_(0, kOutsideCalls) {}

bool Dispatcher::dispatch(std::string_view name, dto::Payload payload, Responder respond) {
  const CommandEntry* entry = find_command(name);
  if (entry == nullptr)
    return false;
  ThreadPool& lane = entry->lane == Lane::kOutside ? outside_ : pool_;
  // `mutable` is needed because a Responder can be called only through a non-const object.
  lane.post([this, entry, payload = std::move(payload), respond = std::move(respond)]() mutable {
    const Call call{entry->name,     payload,          *state_,
                    *hosts_.dialogs, *hosts_.launcher, *hosts_.channels};
    respond(run_command(*entry, call));
  });
  return true;
}

}  // namespace commands
