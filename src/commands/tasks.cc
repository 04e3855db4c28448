/*
 * Carries out the task commands by turning text arguments into typed values, calling one operation
 * of the task rules and converting its result. Dates, priorities and built-in status words are
 * parsed here, and a value that does not parse ends the command before the service is called.
 * Other ids and texts go through unchanged, leaving their checks to the rules. Errors reach the
 * caller as plain strings, whichever side they come from.
 */
#include "commands/tasks.h"

#include <utility>

#include "json/text.h"
#include "service/tasks/checklist.h"
#include "service/tasks/moves.h"
#include "store/priority.h"

namespace commands::tasks {
namespace {

namespace task_rules = ::service::tasks;
using ::service::ServiceResult;

// Returns std::unexpected rather than a full result, so the same helper fits commands with
// different value types.
std::unexpected<std::string> failure(const ::service::ServiceError& error) {
  return std::unexpected(error.display());
}

}  // namespace

// Has three outcomes: empty text is a success holding nullopt, readable RFC 3339 text is a success
// holding the instant, and anything else is the parser's error. Callers must therefore check the
// outer result before they look at the optional. For example, "" gives nullopt, while
// "2024-03-05T10:00:00Z" gives that moment.
CommandResult<std::optional<gocompat::json::GoTime>> task_date(std::string_view date_iso) {
  if (date_iso.empty())
    return std::optional<gocompat::json::GoTime>();
  auto instant = gocompat::json::time::parse_rfc3339_text(date_iso);
  if (!instant)
    return std::unexpected(std::move(instant.error()));
  // The optional is spelled out to keep the two layers apart: the value goes into the inner one,
  // and the result wraps that.
  return std::optional<gocompat::json::GoTime>(*instant);
}

// Matches the whole word exactly, with no trimming or case folding: "done" gives Done, while
// "Done" or an empty word gives the error with the word quoted. A new built-in status needs a
// branch here, or its word is refused.
CommandResult<task_rules::BuiltinStatus> builtin_status(std::string_view word) {
  if (word == "todo")
    return task_rules::BuiltinStatus::Todo;
  if (word == "doing")
    return task_rules::BuiltinStatus::Doing;
  if (word == "done")
    return task_rules::BuiltinStatus::Done;
  return std::unexpected("unknown task status " + gocompat::strings::quote(word));
}

// Answers shared pointers to const tasks instead of building a TaskDto for each, so listing does
// not copy the task records. The tasks stay shared with whoever else holds them and must not be
// changed through this list.
CommandResult<std::vector<dto::tasks::SharedTask>> list_tasks(const AppState& state) {
  auto tasks = task_rules::list_shared(state.services);
  if (!tasks)
    return failure(tasks.error());
  std::vector<dto::tasks::SharedTask> out;
  out.reserve(tasks->size());
  // Moving the pointer hands over its reference without touching the count; the task itself stays
  // where it is.
  for (std::shared_ptr<const domain::Task>& task : *tasks)
    out.push_back({std::move(task)});
  return out;
}

CommandResult<TaskDto> create_task(const AppState& state, std::string_view project_id,
                                   std::string_view title, bool start_now) {
  auto task = task_rules::create(state.services, project_id, title, start_now);
  if (!task)
    return failure(task.error());
  return TaskDto::from_task(std::move(*task));
}

// Commands without an answer go through from_service, which turns the service's result into a
// CommandResult. Here id and title have the same type, so swapping them would still compile; the
// order has to follow the rule's signature.
CommandResult<void> update_task_title(const AppState& state, std::string_view id,
                                      std::string_view title) {
  return from_service(task_rules::update_title(state.services, id, title));
}

CommandResult<ChecklistItemDto> add_checklist_item(const AppState& state, std::string_view task_id,
                                                   std::string_view text) {
  auto item = task_rules::checklist::add_item(state.services, task_id, text);
  if (!item)
    return failure(item.error());
  return ChecklistItemDto::from_checklist_item(std::move(*item));
}

CommandResult<void> rename_checklist_item(const AppState& state, std::string_view task_id,
                                          std::string_view item_id, std::string_view text) {
  return from_service(task_rules::checklist::rename_item(state.services, task_id, item_id, text));
}

CommandResult<void> set_checklist_item_done(const AppState& state, std::string_view task_id,
                                            std::string_view item_id, bool is_done) {
  return from_service(
      task_rules::checklist::set_item_done(state.services, task_id, item_id, is_done));
}

CommandResult<void> delete_checklist_item(const AppState& state, std::string_view task_id,
                                          std::string_view item_id) {
  return from_service(task_rules::checklist::delete_item(state.services, task_id, item_id));
}

// The index goes on as it came; which positions are accepted is up to move_item.
CommandResult<void> move_checklist_item(const AppState& state, std::string_view task_id,
                                        std::string_view item_id, std::int32_t to_index) {
  return from_service(task_rules::checklist::move_item(state.services, task_id, item_id, to_index));
}

// All three ids are string views, so the compiler would not notice after_id and before_id changing
// places.
CommandResult<void> move_task(const AppState& state, std::string_view id, std::string_view after_id,
                              std::string_view before_id) {
  return from_service(task_rules::moves::move_task(state.services, id, after_id, before_id));
}

// The date is parsed before the task is looked up, so an unreadable date is reported even for an
// unknown id. Empty text is not an error: it reaches the service as nullopt.
CommandResult<void> set_task_started_at(const AppState& state, std::string_view id,
                                        std::string_view date_iso) {
  auto date = task_date(date_iso);
  if (!date)
    return std::unexpected(std::move(date.error()));
  return from_service(task_rules::set_started_at(state.services, id, *date));
}

// Follows the same path as set_task_started_at, with the same treatment of empty and unreadable
// dates, and differs only in the rule it calls.
CommandResult<void> set_task_done_at(const AppState& state, std::string_view id,
                                     std::string_view date_iso) {
  auto date = task_date(date_iso);
  if (!date)
    return std::unexpected(std::move(date.error()));
  return from_service(task_rules::set_done_at(state.services, id, *date));
}

// Unlike the other setters, this one answers a string, the one set_project returns, so it cannot
// end in the from_service call they use.
CommandResult<std::string> set_task_project(const AppState& state, std::string_view id,
                                            std::string_view project_id) {
  auto cleared_group = task_rules::set_project(state.services, id, project_id);
  if (!cleared_group)
    return failure(cleared_group.error());
  // The string lives inside the service's result, which a plain return would copy from; std::move
  // lets it be taken over.
  return std::move(*cleared_group);
}

// The parser's error is an object whose message member is the text to show, whereas task_date and
// builtin_status already fail with a plain string.
CommandResult<void> set_task_priority(const AppState& state, std::string_view id,
                                      std::string_view priority) {
  auto parsed = domain::priority::parse(priority);
  if (!parsed)
    return std::unexpected(std::move(parsed.error().message));
  return from_service(task_rules::set_priority(state.services, id, *parsed));
}

CommandResult<void> add_task_dependency(const AppState& state, std::string_view id,
                                        std::string_view blocker_id) {
  return from_service(task_rules::add_dependency(state.services, id, blocker_id));
}

CommandResult<void> remove_task_dependency(const AppState& state, std::string_view id,
                                           std::string_view blocker_id) {
  return from_service(task_rules::remove_dependency(state.services, id, blocker_id));
}

CommandResult<void> set_task_deadline(const AppState& state, std::string_view id,
                                      std::string_view deadline_id) {
  return from_service(task_rules::set_deadline(state.services, id, deadline_id));
}

CommandResult<void> set_task_group(const AppState& state, std::string_view id,
                                   std::string_view group_id) {
  return from_service(task_rules::set_group(state.services, id, group_id));
}

CommandResult<void> set_task_status(const AppState& state, std::string_view id,
                                    std::string_view status_id) {
  return from_service(task_rules::set_status(state.services, id, status_id));
}

// Sets one of the three fixed statuses named by a word, while set_task_status takes the id of a
// status. The word is checked first, so an unknown one never reaches the service.
CommandResult<void> set_task_builtin_status(const AppState& state, std::string_view id,
                                            std::string_view status) {
  auto parsed = builtin_status(status);
  if (!parsed)
    return std::unexpected(std::move(parsed.error()));
  return from_service(task_rules::set_builtin_status(state.services, id, *parsed));
}

CommandResult<void> set_task_attributes(const AppState& state, std::string_view id,
                                        dto::content::ContentDto attributes) {
  // An absent map is treated as an empty one: the service then receives a map with no entries
  // rather than an error being raised. When a map is present it is moved out, which is fine
  // because attributes is this function's own copy.
  gocompat::json::GoAnyMap map;
  if (attributes.map)
    map = std::move(*attributes.map);
  return from_service(task_rules::set_attributes(state.services, id, std::move(map)));
}

CommandResult<void> delete_task(const AppState& state, std::string_view id) {
  return from_service(task_rules::remove(state.services, id));
}

}  // namespace commands::tasks
