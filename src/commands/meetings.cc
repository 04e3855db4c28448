/*
 * Passes each meeting-note command to its service operation and turns the resulting note into a
 * DTO, or the error into display text. Create and update first go through parse_meeting_date and
 * return its error unchanged if it fails. The other three hand their arguments straight on.
 */
#include "commands/meetings.h"

#include <utility>

#include "json/text.h"
#include "service/meetings.h"

namespace commands::meetings {

// For "2025-02-29" the parser's reason is a day out of range, and the message puts the quoted
// input in front of it. Quoting escapes control characters, so a line break in the input does not
// split the message.
CommandResult<gocompat::json::GoTime> parse_meeting_date(std::string_view date_iso) {
  auto date = gocompat::json::time::parse_date_only(date_iso);
  if (!date)
    return std::unexpected("invalid date " + gocompat::strings::quote(date_iso) +
                           " (expected YYYY-MM-DD): " + date.error());
  return *date;
}

CommandResult<std::vector<MeetingNoteDto>> list_meetings(const service::Service& services,
                                                         std::string_view project_id) {
  auto listed = service::meetings::list(services, project_id);
  if (!listed)
    return std::unexpected(listed.error().display());
  std::vector<MeetingNoteDto> answer;
  answer.reserve(listed->size());
  // The loop variable is a non-const reference so that each note can be moved out of the listing,
  // which is not used afterwards.
  for (domain::MeetingNote& note : *listed)
    answer.push_back(MeetingNoteDto::from_meeting_note(std::move(note)));
  return answer;
}

CommandResult<MeetingNoteDto> get_meeting(const service::Service& services, std::string_view id) {
  auto note = service::meetings::get(services, id);
  if (!note)
    return std::unexpected(note.error().display());
  return MeetingNoteDto::from_meeting_note(std::move(*note));
}

CommandResult<MeetingNoteDto> create_meeting(const service::Service& services,
                                             std::string_view project_id, std::string_view title,
                                             std::string_view date_iso) {
  auto date = parse_meeting_date(date_iso);
  // The date error is already a finished text, so it is moved on as it is, unlike service errors,
  // which need display().
  if (!date)
    return std::unexpected(std::move(date.error()));
  auto note = service::meetings::create(services, project_id, title, *date);
  if (!note)
    return std::unexpected(note.error().display());
  return MeetingNoteDto::from_meeting_note(std::move(*note));
}

CommandResult<void> update_meeting(const service::Service& services, std::string_view id,
                                   std::string_view title, std::string_view date_iso) {
  auto date = parse_meeting_date(date_iso);
  if (!date)
    return std::unexpected(std::move(date.error()));
  // The operation yields no note, so just its failure is looked at; success answers with an empty
  // result.
  if (auto updated = service::meetings::update(services, id, title, *date); !updated)
    return std::unexpected(updated.error().display());
  return {};
}

CommandResult<void> delete_meeting(const service::Service& services, std::string_view id) {
  if (auto removed = service::meetings::remove(services, id); !removed)
    return std::unexpected(removed.error().display());
  return {};
}

}  // namespace commands::meetings
