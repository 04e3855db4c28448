// The reminder commands.
#include "commands/reminders.h"
#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::reminders;

// All six arguments are required strings, read in declared order. The trigger time is passed on as
// text, so this layer does not check that it is a valid date.
Answer create_reminder(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  ORDELIN_ARG(node_id, args.text("nodeId"));
  ORDELIN_ARG(context_id, args.text("contextId"));
  ORDELIN_ARG(context_type, args.text("contextType"));
  ORDELIN_ARG(message, args.text("message"));
  ORDELIN_ARG(trigger_at_iso, args.text("triggerAtIso"));
  return answer(body::create_reminder(call.state, project_id, node_id, context_id, context_type,
                                      message, trigger_at_iso));
}

// Takes the message and the time together, so a caller that changes one of them must send the
// other too.
Answer update_reminder(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(message, args.text("message"));
  ORDELIN_ARG(trigger_at_iso, args.text("triggerAtIso"));
  return answer(body::update_reminder(call.state, id, message, trigger_at_iso));
}

// The id is checked for being a string and nothing more; whether it names a reminder is for the
// body to find out.
Answer get_reminder(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::get_reminder(call.state, id));
}

// Takes no filter from the payload; the body gets the state alone.
Answer list_reminders(const Call& call) {
  return answer(body::list_reminders(call.state));
}

// Takes only the id, so the caller cannot supply a time or a reason for the dismissal.
Answer dismiss_reminder(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::dismiss_reminder(call.state, id));
}

// Mirrors dismiss_reminder with the same single argument, so the two can be called with the same
// payload.
Answer undismiss_reminder(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::undismiss_reminder(call.state, id));
}

// The reply is built from the body's own result, so a failure in there is not replaced by a
// message from this layer.
Answer delete_reminder(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::delete_reminder(call.state, id));
}

// Two rows share a line here, so take care to keep each name beside its own handler when adding
// one.
constexpr CommandEntry kRows[] = {
    {"create_reminder", create_reminder},   {"update_reminder", update_reminder},
    {"get_reminder", get_reminder},         {"list_reminders", list_reminders},
    {"dismiss_reminder", dismiss_reminder}, {"undismiss_reminder", undismiss_reminder},
    {"delete_reminder", delete_reminder},
};

}  // namespace

// The caller may keep the span, since the table is never destroyed before the program ends.
std::span<const CommandEntry> reminders_commands() {
  return kRows;
}

}  // namespace commands::areas
