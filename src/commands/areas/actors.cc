// The actor commands: the people and teams of a project.
#include "commands/actors.h"

#include <utility>

#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::actors;

Answer list_actors(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  // The records are written as a JSON array in the order the body gives them; an empty list
  // answers `[]`, not `null`.
  return answer(body::list_actors(call.state.services, project_id));
}

Answer get_actor(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::get_actor(call.state.services, id));
}

Answer create_actor(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  ORDELIN_ARG(name, args.text("name"));
  ORDELIN_ARG(last_name, args.text("lastName"));
  return answer(body::create_actor(call.state.services, project_id, name, last_name));
}

Answer update_actor(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(name, args.text("name"));
  ORDELIN_ARG(last_name, args.text("lastName"));
  // Read as structured content, not as text; only its `map` goes on to the body.
  ORDELIN_ARG(attributes, args.content("attributes"));
  // The body takes the map by value, so it is moved in, and `attributes` must not be read after
  // this. Success carries no value and answers `null`.
  return answer(
      body::update_actor(call.state.services, id, name, last_name, std::move(attributes.map)));
}

Answer delete_actor(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::delete_actor(call.state.services, id));
}

// The string is the command's name and is separate from the function's, so renaming a handler
// leaves the command as it was. No lane is given, so the entry's default applies.
constexpr CommandEntry kRows[] = {
    {"list_actors", list_actors},   {"get_actor", get_actor},       {"create_actor", create_actor},
    {"update_actor", update_actor}, {"delete_actor", delete_actor},
};

}  // namespace

// The span points into `kRows` without copying it; the table has static storage, so the span stays
// valid after the return.
std::span<const CommandEntry> actors_commands() {
  return kRows;
}

}  // namespace commands::areas
