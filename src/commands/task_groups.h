#pragma once
// The bodies of the task group commands: each passes its arguments unchanged to one operation of
// the task-group rules (which trim names and check them) and answers the wire record, or the
// display text of the service's error. Safe from any thread.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_result.h"
#include "commands/state.h"
#include "dto/task_records.h"

namespace commands::task_groups {

using dto::tasks::TaskGroupDto;

// The project's groups, by name then id; none for an unknown or empty project id.
CommandResult<std::vector<TaskGroupDto>> list_task_groups(const AppState& state,
                                                          std::string_view project_id);

CommandResult<std::vector<TaskGroupDto>> list_all_task_groups(const AppState& state);

CommandResult<TaskGroupDto> create_task_group(const AppState& state, std::string_view project_id,
                                              std::string_view name);

CommandResult<void> rename_task_group(const AppState& state, std::string_view id,
                                      std::string_view name);

// Removes the group, then clears it from every task that carries it.
CommandResult<void> delete_task_group(const AppState& state, std::string_view id);

}  // namespace commands::task_groups
