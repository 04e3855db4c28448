#pragma once
// The bodies of the custom status commands: each passes its arguments unchanged to one operation
// of the status rules (which trim names and check them) and answers the wire record, or the
// display text of the service's error. Safe from any thread.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_result.h"
#include "commands/state.h"
#include "dto/task_records.h"

namespace commands::statuses {

using dto::tasks::StatusDto;

// Every status, by name then id.
CommandResult<std::vector<StatusDto>> list_statuses(const AppState& state);

CommandResult<StatusDto> create_status(const AppState& state, std::string_view name);

CommandResult<void> rename_status(const AppState& state, std::string_view id,
                                  std::string_view name);

// Removes the status, then clears it from every task that carries it.
CommandResult<void> delete_status(const AppState& state, std::string_view id);

}  // namespace commands::statuses
