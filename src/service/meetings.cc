/*
 * Reads and changes meeting notes through the meetings repository and turns store results into
 * service results. create and update trim the title and refuse an empty one before they reach the
 * store. update reads the note, changes it and writes it back, so it alone takes the note's record
 * lock.
 */
#include "service/meetings.h"

#include "service/white_space.h"

namespace service::meetings {

ServiceResult<std::vector<domain::MeetingNote>> list(const Service& service,
                                                     std::string_view project_id) {
  return from_store(service.repositories().meetings().list(project_id));
}

ServiceResult<domain::MeetingNote> get(const Service& service, std::string_view id) {
  return from_store(service.repositories().meetings().get(id));
}

ServiceResult<domain::MeetingNote> create(const Service& service, std::string_view project_id,
                                          std::string_view title, gocompat::json::GoTime date) {
  std::string_view trimmed = trim_white_space(title);
  if (trimmed.empty())
    return invalid("title cannot be empty");
  domain::MeetingNote note;
  note.project_id = std::string(project_id);
  note.title = std::string(trimmed);
  note.date = date;
  return from_store(service.repositories().meetings().create(std::move(note)));
}

ServiceResult<void> update(const Service& service, std::string_view id, std::string_view title,
                           gocompat::json::GoTime date) {
  std::string_view trimmed = trim_white_space(title);
  if (trimmed.empty())
    return invalid("title cannot be empty");
  // Held until the function returns, so no other holder of this lock can write the note between
  // get and update. Without it, nodes saved in between would be overwritten by the older copy read
  // here.
  RecordLocks::Guard guard = service.record_locks().lock(RecordKind::MeetingNote, id);
  auto note = service.repositories().meetings().get(id);
  if (!note)
    return store_failure(std::move(note.error()));
  note->title = std::string(trimmed);
  note->date = date;
  auto written = service.repositories().meetings().update(std::move(*note));
  if (!written)
    return store_failure(std::move(written.error()));
  return {};
}

ServiceResult<void> remove(const Service& service, std::string_view id) {
  return from_store(service.repositories().meetings().remove(id));
}

}  // namespace service::meetings
