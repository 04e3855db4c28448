#pragma once
// The bodies of the reminder commands. The two that take a time read it themselves, as an RFC
// 3339 instant (a bare day is refused), before anything else: a text that does not read ends the
// command with the reader's message and nothing is touched. Everything else is passed on as
// received to the reminder rules. Safe from any thread.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_result.h"
#include "commands/state.h"
#include "dto/task_records.h"

namespace commands::reminders {

using dto::tasks::ReminderDto;

// Each of the four ids and the context type that is exactly the empty text is stored as absent;
// nothing is checked or looked up.
CommandResult<ReminderDto> create_reminder(const AppState& state, std::string_view project_id,
                                           std::string_view node_id, std::string_view context_id,
                                           std::string_view context_type, std::string_view message,
                                           std::string_view trigger_at_iso);

// Changes message and time, then answers the reminder as read back (a failing read-back answers
// its error; the change stays).
CommandResult<ReminderDto> update_reminder(const AppState& state, std::string_view id,
                                           std::string_view message,
                                           std::string_view trigger_at_iso);

CommandResult<ReminderDto> get_reminder(const AppState& state, std::string_view id);

// Every reminder, dismissed ones included, by trigger instant then id.
CommandResult<std::vector<ReminderDto>> list_reminders(const AppState& state);

CommandResult<void> dismiss_reminder(const AppState& state, std::string_view id);
CommandResult<void> undismiss_reminder(const AppState& state, std::string_view id);
CommandResult<void> delete_reminder(const AppState& state, std::string_view id);

}  // namespace commands::reminders
