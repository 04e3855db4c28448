// The task commands.
#include "commands/tasks.h"
#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::tasks;

// Returns the body's list for the whole state; no filter is read from the payload.
Answer list_tasks(const Call& call) {
  return answer(body::list_tasks(call.state));
}

// startNow must be a JSON boolean. There is no default, and neither 1 nor "true" is converted.
Answer create_task(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  ORDELIN_ARG(title, args.text("title"));
  ORDELIN_ARG(start_now, args.boolean("startNow"));
  return answer(body::create_task(call.state, project_id, title, start_now));
}

// Changes the title alone; the other properties of a task have commands of their own below.
Answer update_task_title(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(title, args.text("title"));
  return answer(body::update_task_title(call.state, id, title));
}

// The item gets only a text from the caller. Its id is not an argument, although the later
// checklist commands need it.
Answer add_checklist_item(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(task_id, args.text("taskId"));
  ORDELIN_ARG(text, args.text("text"));
  return answer(body::add_checklist_item(call.state, task_id, text));
}

// An item is addressed by task id and item id together. Both are texts, so a swap would compile.
Answer rename_checklist_item(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(task_id, args.text("taskId"));
  ORDELIN_ARG(item_id, args.text("itemId"));
  ORDELIN_ARG(text, args.text("text"));
  return answer(body::rename_checklist_item(call.state, task_id, item_id, text));
}

// Takes the wanted value and does not toggle, so sending the same call twice asks for the same
// state.
Answer set_checklist_item_done(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(task_id, args.text("taskId"));
  ORDELIN_ARG(item_id, args.text("itemId"));
  ORDELIN_ARG(done, args.boolean("done"));
  return answer(body::set_checklist_item_done(call.state, task_id, item_id, done));
}

// Takes the same task and item pair as the rename, without a text.
Answer delete_checklist_item(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(task_id, args.text("taskId"));
  ORDELIN_ARG(item_id, args.text("itemId"));
  return answer(body::delete_checklist_item(call.state, task_id, item_id));
}

// The target index is a signed 32-bit value. Negative or too large indexes for the list are not
// caught here and reach the body.
Answer move_checklist_item(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(task_id, args.text("taskId"));
  ORDELIN_ARG(item_id, args.text("itemId"));
  ORDELIN_ARG(to_index, args.i32("toIndex"));
  return answer(body::move_checklist_item(call.state, task_id, item_id, to_index));
}

// The new place is given by neighbours and not by an index. Both keys must be present as strings
// even at the start or end of a list, because a missing key or a null is refused.
Answer move_task(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(after_id, args.text("afterId"));
  ORDELIN_ARG(before_id, args.text("beforeId"));
  return answer(body::move_task(call.state, id, after_id, before_id));
}

// The date is handed over as plain text, so a malformed one passes the reading step.
Answer set_task_started_at(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(date_iso, args.text("dateIso"));
  return answer(body::set_task_started_at(call.state, id, date_iso));
}

// Works like set_task_started_at, but on the done date; neither command changes the other's
// argument.
Answer set_task_done_at(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(date_iso, args.text("dateIso"));
  return answer(body::set_task_done_at(call.state, id, date_iso));
}

// Only the two ids are passed, so any effect on the task's group or deadline would be up to the
// body.
Answer set_task_project(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(body::set_task_project(call.state, id, project_id));
}

// The priority is a text and not a number, so a payload with 1 is refused while "1" gets through.
Answer set_task_priority(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(priority, args.text("priority"));
  return answer(body::set_task_priority(call.state, id, priority));
}

// The first id is the task that waits and the second the one that blocks it. Reversing them would
// turn the dependency round without any type error.
Answer add_task_dependency(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(blocker_id, args.text("blockerId"));
  return answer(body::add_task_dependency(call.state, id, blocker_id));
}

// Takes the pair in the same order as the add, so the payload that created a dependency also
// removes it.
Answer remove_task_dependency(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(blocker_id, args.text("blockerId"));
  return answer(body::remove_task_dependency(call.state, id, blocker_id));
}

// The deadline is referred to by id, and no date is accepted here.
Answer set_task_deadline(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(deadline_id, args.text("deadlineId"));
  return answer(body::set_task_deadline(call.state, id, deadline_id));
}

// The group id must be a string; leaving the key out is an error and does not mean no group.
Answer set_task_group(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(group_id, args.text("groupId"));
  return answer(body::set_task_group(call.state, id, group_id));
}

// Sets a status by id, whereas the built-in ones are set by name through the next handler.
Answer set_task_status(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(status_id, args.text("statusId"));
  return answer(body::set_task_status(call.state, id, status_id));
}

// The status is passed as text, so an unknown word is not refused until the body sees it.
Answer set_task_builtin_status(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(status, args.text("status"));
  return answer(body::set_task_builtin_status(call.state, id, status));
}

// The attributes are parsed as a record and moved into the body whole, not just their map as in
// the node commands. Nothing may read them after the call.
Answer set_task_attributes(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(attributes, args.content("attributes"));
  return answer(body::set_task_attributes(call.state, id, std::move(attributes)));
}

// Takes the task id alone, so the payload cannot say what happens to tasks that depend on it.
Answer delete_task(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::delete_task(call.state, id));
}

// The order of rows does not affect the handlers, as each entry carries its own name and function
// pointer.
constexpr CommandEntry kRows[] = {
    {"list_tasks", list_tasks},
    {"create_task", create_task},
    {"update_task_title", update_task_title},
    {"add_checklist_item", add_checklist_item},
    {"rename_checklist_item", rename_checklist_item},
    {"set_checklist_item_done", set_checklist_item_done},
    {"delete_checklist_item", delete_checklist_item},
    {"move_checklist_item", move_checklist_item},
    {"move_task", move_task},
    {"set_task_started_at", set_task_started_at},
    {"set_task_done_at", set_task_done_at},
    {"set_task_project", set_task_project},
    {"set_task_priority", set_task_priority},
    {"add_task_dependency", add_task_dependency},
    {"remove_task_dependency", remove_task_dependency},
    {"set_task_deadline", set_task_deadline},
    {"set_task_group", set_task_group},
    {"set_task_status", set_task_status},
    {"set_task_builtin_status", set_task_builtin_status},
    {"set_task_attributes", set_task_attributes},
    {"delete_task", delete_task},
};

}  // namespace

// This is the sole function of the file with external linkage; the handlers are reached through
// its span.
std::span<const CommandEntry> tasks_commands() {
  return kRows;
}

}  // namespace commands::areas
