#pragma once
// The bodies of the meeting-note commands. The two that take a date turn "YYYY-MM-DD" into
// 00:00 UTC of that day first; a text that is no such day answers
// "invalid date {quoted text} (expected YYYY-MM-DD): {reason}" before the services see anything.
// Every other rule is the meeting operations'. Safe from any thread.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_result.h"
#include "dto/content_records.h"
#include "json/go_time.h"
#include "service/service.h"

namespace commands::meetings {

using dto::content::MeetingNoteDto;

// The instant at 00:00 UTC of the day `date_iso` names, or the date message above. Pure.
CommandResult<gocompat::json::GoTime> parse_meeting_date(std::string_view date_iso);

// The project's notes, newest date first, without their nodes.
CommandResult<std::vector<MeetingNoteDto>> list_meetings(const service::Service& services,
                                                         std::string_view project_id);

CommandResult<MeetingNoteDto> get_meeting(const service::Service& services, std::string_view id);

CommandResult<MeetingNoteDto> create_meeting(const service::Service& services,
                                             std::string_view project_id, std::string_view title,
                                             std::string_view date_iso);

// Replaces title and date together; the nodes stay.
CommandResult<void> update_meeting(const service::Service& services, std::string_view id,
                                   std::string_view title, std::string_view date_iso);

CommandResult<void> delete_meeting(const service::Service& services, std::string_view id);

}  // namespace commands::meetings
