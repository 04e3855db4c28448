// The meeting-note commands.
#include "commands/meetings.h"

#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::meetings;

// Answers an array, `[]` when the body gives no meetings.
Answer list_meetings(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(body::list_meetings(call.state.services, project_id));
}

Answer get_meeting(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::get_meeting(call.state.services, id));
}

// Title and date are passed on as the texts received, without being trimmed or parsed here. All
// three arguments are texts, so the compiler would not notice a changed order.
Answer create_meeting(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  ORDELIN_ARG(title, args.text("title"));
  ORDELIN_ARG(date_iso, args.text("dateIso"));
  return answer(body::create_meeting(call.state.services, project_id, title, date_iso));
}

// The id selects the meeting, and the title and date are both sent each time. No project id is
// read, so this command offers no way to move a meeting to another project.
Answer update_meeting(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(title, args.text("title"));
  ORDELIN_ARG(date_iso, args.text("dateIso"));
  return answer(body::update_meeting(call.state.services, id, title, date_iso));
}

// The body's success has no value, so the caller gets `null`.
Answer delete_meeting(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::delete_meeting(call.state.services, id));
}

// A handler missing from this table compiles but cannot be reached by name.
constexpr CommandEntry kRows[] = {
    {"list_meetings", list_meetings},   {"get_meeting", get_meeting},
    {"create_meeting", create_meeting}, {"update_meeting", update_meeting},
    {"delete_meeting", delete_meeting},
};

}  // namespace

std::span<const CommandEntry> meetings_commands() {
  return kRows;
}

}  // namespace commands::areas
