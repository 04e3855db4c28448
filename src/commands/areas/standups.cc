// The stand-up commands: one note per project and calendar day.
#include "commands/standups.h"

#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::standups;

// Lists by project, so a payload without projectId is refused before the services are touched.
Answer list_standups(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(body::list_standups(call.state.services, project_id));
}

// The day is passed on as text and its format is not checked here. Project and day together name
// the note.
Answer create_standup(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  ORDELIN_ARG(day, args.text("day"));
  return answer(body::create_standup(call.state.services, project_id, day));
}

// Looks a note up by the same project and day pair that create_standup takes, so a caller needs no
// note id.
Answer get_standup_day(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  ORDELIN_ARG(day, args.text("day"));
  return answer(body::get_standup_day(call.state.services, project_id, day));
}

// Deletes by the note's own id, unlike the creation and the lookup, so the caller must already
// hold that id.
Answer delete_standup(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::delete_standup(call.state.services, id));
}

// Names in the table are what callers use; the function names may change without them.
constexpr CommandEntry kRows[] = {
    {"list_standups", list_standups},
    {"create_standup", create_standup},
    {"get_standup_day", get_standup_day},
    {"delete_standup", delete_standup},
};

}  // namespace

// The table itself stays private to this file, and only this read-only view leaves it.
std::span<const CommandEntry> standups_commands() {
  return kRows;
}

}  // namespace commands::areas
