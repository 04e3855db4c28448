/*
 * Carries out deadline and reminder operations on top of the service's repositories, turning store
 * results into service results on the way out. Deadline dates arrive as text and go through one
 * parser before a record is written; reminders take an instant that is already parsed. Changing a
 * deadline's fields or its done flag takes the same per-record lock, so the two cannot interleave.
 * Deleting a deadline also reaches into tasks and projects to drop their references, while
 * reminder calls stay within their own repository.
 */
#include "service/deadlines.h"

#include <utility>

#include "service/projects.h"
#include "service/tasks/tasks.h"

namespace service::deadlines {

// Tries the full instant first, so "2024-05-01T09:30:00+02:00" keeps its offset, and falls back to
// the plain day for "2024-05-01".
ServiceResult<gocompat::json::GoTime> parse_date(std::string_view date_iso) {
  std::expected<gocompat::json::GoTime, gocompat::json::JsonError> instant =
      gocompat::json::time::parse_rfc3339(date_iso);
  if (instant)
    return *instant;
  std::expected<gocompat::json::GoTime, std::string> day =
      gocompat::json::time::parse_date_only(date_iso);
  // The first reader's error is dropped, so text that was meant as an instant but is malformed is
  // also reported in the day reader's words.
  if (!day)
    return invalid(std::move(day.error()));
  return *day;
}

ServiceResult<std::vector<domain::Deadline>> list(const Service& service,
                                                  std::string_view project_id) {
  return from_store(service.repositories().deadlines().list(project_id));
}

ServiceResult<std::vector<domain::Deadline>> list_all(const Service& service) {
  return from_store(service.repositories().deadlines().list_all());
}

ServiceResult<std::string> project_of(const Service& service, std::string_view id) {
  store::StoreResult<domain::Deadline> deadline = service.repositories().deadlines().get(id);
  // A failed lookup, a missing deadline included, returns here, before the record is dereferenced.
  if (!deadline)
    return store_failure(std::move(deadline.error()));
  return std::move(deadline->project_id);
}

ServiceResult<domain::Deadline> create(const Service& service, std::string_view project_id,
                                       std::string_view name, std::string_view date_iso,
                                       std::string_view description) {
  // Parsed before the record is built, so a bad date returns without reaching the repository.
  ServiceResult<gocompat::json::GoTime> date = parse_date(date_iso);
  if (!date)
    return std::unexpected(std::move(date.error()));
  // Unlike reminders::create, no id is set here; callers take it from the returned record.
  domain::Deadline deadline;
  deadline.project_id = std::string(project_id);
  deadline.name = std::string(name);
  deadline.date = *date;
  deadline.description = std::string(description);
  return from_store(service.repositories().deadlines().create(std::move(deadline)));
}

ServiceResult<domain::Deadline> update(const Service& service, std::string_view id,
                                       std::string_view name, std::string_view date_iso,
                                       std::string_view description) {
  // Held until return, so the read, the edits and the write back form one step. Without it, a
  // set_done landing between the read and the write would be undone by the older flag in this
  // copy.
  RecordLocks::Guard guard = service.record_locks().lock(RecordKind::Deadline, id);
  store::StoreResult<domain::Deadline> deadline = service.repositories().deadlines().get(id);
  if (!deadline)
    return store_failure(std::move(deadline.error()));
  ServiceResult<gocompat::json::GoTime> date = parse_date(date_iso);
  if (!date)
    return std::unexpected(std::move(date.error()));
  // Only these three fields change on the loaded copy, which is then written back whole; that is
  // how the done flag and the creation instant survive.
  deadline->name = std::string(name);
  deadline->date = *date;
  deadline->description = std::string(description);
  return from_store(service.repositories().deadlines().update(std::move(*deadline)));
}

ServiceResult<domain::Deadline> set_done(const Service& service, std::string_view id, bool done) {
  // Uses the same kind and id as update's lock, which makes the two wait for each other even
  // though this call does no read of its own.
  RecordLocks::Guard guard = service.record_locks().lock(RecordKind::Deadline, id);
  return from_store(service.repositories().deadlines().set_done(id, done));
}

ServiceResult<void> remove(const Service& service, std::string_view id) {
  // The deletion goes first: if it fails, as for an unknown id, the references are left as they
  // were.
  ServiceResult<void> removed = from_store(service.repositories().deadlines().remove(id));
  if (!removed)
    return removed;
  ServiceResult<void> tasks_cleared = tasks::clear_deadline_refs(service, id);
  // An error from the tasks returns before any project is visited.
  if (!tasks_cleared)
    return tasks_cleared;
  return projects::clear_deadline_refs(service, id);
}

}  // namespace service::deadlines

namespace service::reminders {

ServiceResult<std::vector<domain::Reminder>> list(const Service& service) {
  return from_store(service.repositories().reminders().list_all());
}

ServiceResult<domain::Reminder> get(const Service& service, std::string_view id) {
  return from_store(service.repositories().reminders().get(id));
}

ServiceResult<domain::Reminder> create(const Service& service,
                                       std::optional<std::string> project_id,
                                       std::optional<std::string> node_id,
                                       std::optional<std::string> context_id,
                                       std::optional<std::string> context_type, std::string message,
                                       gocompat::json::GoTime trigger_at) {
  // The id is drawn before anything is stored, so a failure to make one leaves no record behind.
  store::StoreResult<std::string> id = service.ids().new_id();
  if (!id)
    return store_failure(std::move(id.error()));
  domain::Reminder reminder;
  reminder.id = std::move(*id);
  reminder.project_id = std::move(project_id);
  reminder.node_id = std::move(node_id);
  reminder.context_id = std::move(context_id);
  reminder.context_type = std::move(context_type);
  reminder.message = std::move(message);
  reminder.trigger_at = trigger_at;
  return from_store(service.repositories().reminders().create(std::move(reminder)));
}

ServiceResult<void> update(const Service& service, std::string_view id, std::string message,
                           gocompat::json::GoTime trigger_at) {
  // Only the id, the message and the instant are handed over, so the other fields are never read
  // or rebuilt here.
  return from_store(service.repositories().reminders().update(id, std::move(message), trigger_at));
}

ServiceResult<void> dismiss(const Service& service, std::string_view id) {
  return from_store(service.repositories().reminders().dismiss(id));
}

ServiceResult<void> undismiss(const Service& service, std::string_view id) {
  return from_store(service.repositories().reminders().undismiss(id));
}

ServiceResult<void> remove(const Service& service, std::string_view id) {
  return from_store(service.repositories().reminders().remove(id));
}

}  // namespace service::reminders
