// The custom status commands.
#include "commands/statuses.h"
#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::statuses;

// The custom statuses are listed for the whole state, with no project argument.
Answer list_statuses(const Call& call) {
  return answer(body::list_statuses(call.state));
}

// Only a name is taken, so the caller cannot choose the id of the new status.
Answer create_status(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(name, args.text("name"));
  return answer(body::create_status(call.state, name));
}

// The id picks the status and the name replaces the old one. The id is read first, as declared.
Answer rename_status(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(name, args.text("name"));
  return answer(body::rename_status(call.state, id, name));
}

// Takes no replacement status for tasks that may still use the deleted one.
Answer delete_status(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::delete_status(call.state, id));
}

// The strings must be distinct, or a lookup by name could not tell two handlers apart.
constexpr CommandEntry kRows[] = {
    {"list_statuses", list_statuses},
    {"create_status", create_status},
    {"rename_status", rename_status},
    {"delete_status", delete_status},
};

}  // namespace

// Valid for as long as the program runs, because the rows are static.
std::span<const CommandEntry> statuses_commands() {
  return kRows;
}

}  // namespace commands::areas
