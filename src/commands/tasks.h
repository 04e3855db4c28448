#pragma once
// The bodies of the task commands. Each passes its arguments on exactly as received (no
// trimming, no checks) to one task operation of the domain services and answers the wire
// record, or the display text of the service's error. Three bodies decide something first: the
// two date commands read their text into an instant or no date, set_task_priority checks the
// priority word and set_task_builtin_status the status word; a refused text ends the command
// before the task is read.
//
// Concurrent calls on one task keep each other's changes: every operation that changes a task
// does its read-change-write under that task's record lock. Safe from any thread.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_result.h"
#include "commands/state.h"
#include "dto/content_arguments.h"
#include "dto/task_records.h"
#include "json/go_time.h"
#include "service/tasks/tasks.h"

namespace commands::tasks {

using dto::tasks::ChecklistItemDto;
using dto::tasks::TaskDto;

// The date of a task's start or done command: the empty text is no date; anything else must be
// an RFC 3339 instant (its offset kept), else the parse's own message ("parsing time ...").
// A text of blanks is not empty and fails.
CommandResult<std::optional<gocompat::json::GoTime>> task_date(std::string_view date_iso);

// "todo", "doing" or "done" exactly; else "unknown task status {quoted word}".
CommandResult<::service::tasks::BuiltinStatus> builtin_status(std::string_view word);

// Every task of every project in task order, each answered from the record the store keeps.
CommandResult<std::vector<dto::tasks::SharedTask>> list_tasks(const AppState& state);

CommandResult<TaskDto> create_task(const AppState& state, std::string_view project_id,
                                   std::string_view title, bool start_now);

CommandResult<void> update_task_title(const AppState& state, std::string_view id,
                                      std::string_view title);

CommandResult<ChecklistItemDto> add_checklist_item(const AppState& state, std::string_view task_id,
                                                   std::string_view text);

CommandResult<void> rename_checklist_item(const AppState& state, std::string_view task_id,
                                          std::string_view item_id, std::string_view text);

CommandResult<void> set_checklist_item_done(const AppState& state, std::string_view task_id,
                                            std::string_view item_id, bool done);

CommandResult<void> delete_checklist_item(const AppState& state, std::string_view task_id,
                                          std::string_view item_id);

// `to_index` is clamped to the checklist by the service; a negative one moves the item first.
CommandResult<void> move_checklist_item(const AppState& state, std::string_view task_id,
                                        std::string_view item_id, std::int32_t to_index);

CommandResult<void> move_task(const AppState& state, std::string_view id, std::string_view after_id,
                              std::string_view before_id);

CommandResult<void> set_task_started_at(const AppState& state, std::string_view id,
                                        std::string_view date_iso);

CommandResult<void> set_task_done_at(const AppState& state, std::string_view id,
                                     std::string_view date_iso);

// The name of the group the move took off the task because it belongs to another project, or
// the empty text.
CommandResult<std::string> set_task_project(const AppState& state, std::string_view id,
                                            std::string_view project_id);

// The word must be a priority word exactly; else "unknown priority {quoted word}".
CommandResult<void> set_task_priority(const AppState& state, std::string_view id,
                                      std::string_view priority);

CommandResult<void> add_task_dependency(const AppState& state, std::string_view id,
                                        std::string_view blocker_id);

CommandResult<void> remove_task_dependency(const AppState& state, std::string_view id,
                                           std::string_view blocker_id);

CommandResult<void> set_task_deadline(const AppState& state, std::string_view id,
                                      std::string_view deadline_id);

CommandResult<void> set_task_group(const AppState& state, std::string_view id,
                                   std::string_view group_id);

CommandResult<void> set_task_status(const AppState& state, std::string_view id,
                                    std::string_view status_id);

CommandResult<void> set_task_builtin_status(const AppState& state, std::string_view id,
                                            std::string_view status);

// Absent attributes leave the task with none; {} with an empty map.
CommandResult<void> set_task_attributes(const AppState& state, std::string_view id,
                                        dto::content::ContentDto attributes);

CommandResult<void> delete_task(const AppState& state, std::string_view id);

}  // namespace commands::tasks
