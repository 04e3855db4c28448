// The task group commands.
#include "commands/task_groups.h"
#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::task_groups;

// Limits the list to one project. A missing projectId is an error and does not fall back to
// list_all_task_groups.
Answer list_task_groups(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(body::list_task_groups(call.state, project_id));
}

// The variant without a project: it builds no Arguments and hands over the state alone.
Answer list_all_task_groups(const Call& call) {
  return answer(body::list_all_task_groups(call.state));
}

// A group is created inside a project, so the project id is read before the name.
Answer create_task_group(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  ORDELIN_ARG(name, args.text("name"));
  return answer(body::create_task_group(call.state, project_id, name));
}

// Needs no project id, as the group id alone picks the group.
Answer rename_task_group(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(name, args.text("name"));
  return answer(body::rename_task_group(call.state, id, name));
}

// The payload gives no choice about what becomes of the tasks in the group.
Answer delete_task_group(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::delete_task_group(call.state, id));
}

// Both listing commands have rows of their own, since the choice between them is made by name and
// not by an optional argument.
constexpr CommandEntry kRows[] = {
    {"list_task_groups", list_task_groups},   {"list_all_task_groups", list_all_task_groups},
    {"create_task_group", create_task_group}, {"rename_task_group", rename_task_group},
    {"delete_task_group", delete_task_group},
};

}  // namespace

// Callers get constant entries and cannot change the table through the span.
std::span<const CommandEntry> task_groups_commands() {
  return kRows;
}

}  // namespace commands::areas
