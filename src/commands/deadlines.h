#pragma once
// The bodies of the deadline commands. Each passes its arguments unchanged to one deadline rule
// or search and answers the wire records, or the display text of the service's error. Safe from
// any thread.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_result.h"
#include "commands/state.h"
#include "dto/task_records.h"

namespace commands::deadlines {

using dto::tasks::DeadlineDto;
using dto::tasks::ReferenceDto;

// The project's deadlines, by date then id.
CommandResult<std::vector<DeadlineDto>> list_deadlines(const AppState& state,
                                                       std::string_view project_id);

CommandResult<std::vector<DeadlineDto>> list_all_deadlines(const AppState& state);

// `date_iso` is an RFC 3339 instant or a day "YYYY-MM-DD" (00:00 UTC); else the day reader's
// message. Name, description and project are stored as received.
CommandResult<DeadlineDto> create_deadline(const AppState& state, std::string_view project_id,
                                           std::string_view name, std::string_view date_iso,
                                           std::string_view description);

// A missing deadline is "not found" before the date is read.
CommandResult<DeadlineDto> update_deadline(const AppState& state, std::string_view id,
                                           std::string_view name, std::string_view date_iso,
                                           std::string_view description);

CommandResult<DeadlineDto> set_deadline_done(const AppState& state, std::string_view id, bool done);

// Removes the deadline, then clears it from the tasks (and headlines) that name it.
CommandResult<void> delete_deadline(const AppState& state, std::string_view id);

// Every wiki page, meeting note and topic that mentions the deadline `id`, as
// service::deadlines::find_deadline_references finds them; a failure is its display text.
CommandResult<std::vector<ReferenceDto>> find_deadline_references(const AppState& state,
                                                                  std::string_view id);

}  // namespace commands::deadlines
