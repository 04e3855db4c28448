// The deadline commands.
#include "commands/deadlines.h"
#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::deadlines;

// Narrowed to one project by its id, where `list_all_deadlines` reads no argument at all.
Answer list_deadlines(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(body::list_deadlines(call.state, project_id));
}

Answer list_all_deadlines(const Call& call) {
  return answer(body::list_all_deadlines(call.state));
}

// The date is handed on as the text received. It is not parsed here, so the body decides which
// forms it accepts.
Answer create_deadline(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  ORDELIN_ARG(name, args.text("name"));
  ORDELIN_ARG(date_iso, args.text("dateIso"));
  ORDELIN_ARG(description, args.text("description"));
  return answer(body::create_deadline(call.state, project_id, name, date_iso, description));
}

// Name, date and description are all read at each update, so a caller changing one of them sends
// the other two as well. The done flag is not among them; it has its own command.
Answer update_deadline(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(name, args.text("name"));
  ORDELIN_ARG(date_iso, args.text("dateIso"));
  ORDELIN_ARG(description, args.text("description"));
  return answer(body::update_deadline(call.state, id, name, date_iso, description));
}

// `done` is the state wanted, not a request to flip it: sending true twice asks for the same state
// twice.
Answer set_deadline_done(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(done, args.boolean("done"));
  return answer(body::set_deadline_done(call.state, id, done));
}

Answer delete_deadline(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::delete_deadline(call.state, id));
}

// The lookup is a command of its own. The delete handler does not call it, so a caller that wants
// to show the references before deleting asks for them first.
Answer find_deadline_references(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::find_deadline_references(call.state, id));
}

// The name in each row is what callers send; it has to stay the same even if the function is
// renamed.
constexpr CommandEntry kRows[] = {
    {"list_deadlines", list_deadlines},
    {"list_all_deadlines", list_all_deadlines},
    {"create_deadline", create_deadline},
    {"update_deadline", update_deadline},
    {"set_deadline_done", set_deadline_done},
    {"delete_deadline", delete_deadline},
    {"find_deadline_references", find_deadline_references},
};

}  // namespace

std::span<const CommandEntry> deadlines_commands() {
  return kRows;
}

}  // namespace commands::areas
