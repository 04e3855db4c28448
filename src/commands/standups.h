#pragma once
// The bodies of the stand-up commands: one note per project and calendar day. The two bodies
// that take a day parse it first ("not a calendar day: {quoted text}"), before the services see
// anything; every other rule is the stand-up operations'. Safe from any thread.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_result.h"
#include "dto/task_records.h"
#include "service/service.h"

namespace commands::standups {

using dto::tasks::StandupDto;

// The project's stand-ups, newest day first, without their nodes.
CommandResult<std::vector<StandupDto>> list_standups(const service::Service& services,
                                                     std::string_view project_id);

// The new stand-up of `day` (no later than today, no earlier than 1000-01-01).
CommandResult<StandupDto> create_standup(const service::Service& services,
                                         std::string_view project_id, std::string_view day);

// The project's stand-up of `day` with its nodes, or nullopt; any parsed day may be asked for.
CommandResult<std::optional<StandupDto>> get_standup_day(const service::Service& services,
                                                         std::string_view project_id,
                                                         std::string_view day);

CommandResult<void> delete_standup(const service::Service& services, std::string_view id);

}  // namespace commands::standups
