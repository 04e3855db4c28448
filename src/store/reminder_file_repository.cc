/*
 * Keeps reminders as one file per record in the kind's folder. An operation on one reminder first
 * turns its id into a path, answering NotFound before any lock if that fails, and then works under
 * the kind's lock. Changes to a stored reminder read the record, alter it in memory and write it
 * back whole under one exclusive lock. The two bulk operations load the folder once, filter in
 * memory and then act on the path each record was loaded from.
 */
#include "store/reminder_file_repository.h"

#include <algorithm>
#include <utility>

#include "store/fs.h"
#include "store/kind_repository_support.h"
#include "store/list_order.h"
#include "store/per_project_file_repository.h"

namespace store {

StoreResult<std::vector<domain::Reminder>> ReminderFileRepository::list_all() const {
  auto guard = lock::read(kind_);
  auto reminders = kinds::load_folder<domain::Reminder>(kind_, kind_.folder(),
                                                        kinds::LoadPolicy::kSkipUnreadable);
  if (reminders)
    sort_in_list_order(std::span<domain::Reminder>(*reminders));
  return reminders;
}

StoreResult<domain::Reminder> ReminderFileRepository::get(std::string_view id) const {
  auto path = kinds::record_file_path(kind_.folder(), id);
  if (!path)
    return not_found();
  auto guard = lock::read(kind_);
  return kinds::read_record<domain::Reminder>(kind_, *path);
}

StoreResult<domain::Reminder> ReminderFileRepository::create(domain::Reminder reminder) const {
  // The id has to be settled first, because the path below is made from it.
  if (auto filled = kinds::fill_id(kind_, reminder); !filled)
    return std::unexpected(std::move(filled.error()));
  auto path = kinds::record_file_path(kind_.folder(), reminder.id);
  if (!path)
    return not_found();
  // Replaces whatever creation time the caller passed; the returned reminder carries the stamped
  // one.
  reminder.created_at = kind_.clock()->now();
  auto guard = lock::write(kind_);
  if (auto written = kinds::write_record(kind_, *path, reminder); !written)
    return std::unexpected(std::move(written.error()));
  return reminder;
}

StoreResult<void> ReminderFileRepository::update(std::string_view id, std::string message,
                                                 gocompat::json::GoTime trigger_at) const {
  auto path = kinds::record_file_path(kind_.folder(), id);
  if (!path)
    return not_found();
  // The lock covers the read as well as the write, so another change to the same reminder cannot
  // land between the two and be lost.
  auto guard = lock::write(kind_);
  auto reminder = kinds::read_record<domain::Reminder>(kind_, *path);
  if (!reminder)
    return std::unexpected(std::move(reminder.error()));
  reminder->message = std::move(message);
  reminder->trigger_at = trigger_at;
  return kinds::write_record(kind_, *path, *reminder);
}

// The record is written back even when the flag already has the wanted value, so dismissing a
// dismissed reminder succeeds.
StoreResult<void> ReminderFileRepository::set_dismissed(std::string_view id, bool dismissed) const {
  auto path = kinds::record_file_path(kind_.folder(), id);
  if (!path)
    return not_found();
  auto guard = lock::write(kind_);
  auto reminder = kinds::read_record<domain::Reminder>(kind_, *path);
  if (!reminder)
    return std::unexpected(std::move(reminder.error()));
  reminder->dismissed = dismissed;
  return kinds::write_record(kind_, *path, *reminder);
}

StoreResult<void> ReminderFileRepository::dismiss(std::string_view id) const {
  return set_dismissed(id, true);
}

StoreResult<void> ReminderFileRepository::undismiss(std::string_view id) const {
  return set_dismissed(id, false);
}

StoreResult<void> ReminderFileRepository::move_context_to_project(
    std::string_view context_id, std::optional<std::string> project_id) const {
  // Returns before the lock and the load, so this answer is success even when the folder cannot be
  // listed.
  if (context_id.empty())
    return {};
  auto guard = lock::write(kind_);
  auto loaded = kinds::load_folder_with_paths<domain::Reminder>(kind_, kind_.folder(),
                                                                kinds::LoadPolicy::kSkipUnreadable);
  if (!loaded)
    return std::unexpected(std::move(loaded.error()));
  // A reminder without a context differs from any context id, so it is dropped here too.
  std::erase_if(*loaded, [&](const kinds::LoadedRecord<domain::Reminder>& one) {
    return one.record.context_id != context_id;
  });
  // The order decides which files are already changed when a write fails. With ids c, b, a at
  // triggers 5, 10, 10 the writes go c, a, b, so a failure at a leaves c changed and b untouched.
  std::stable_sort(loaded->begin(), loaded->end(), [](const auto& a, const auto& b) {
    if (auto c = compare_instants(a.record.trigger_at, b.record.trigger_at); c != 0)
      return c < 0;
    return compare_bytes(a.record.id, b.record.id) < 0;
  });
  for (auto& one : *loaded) {
    // Two absent projects compare equal, so a move to no project does not rewrite reminders that
    // have none.
    if (one.record.project_id == project_id)
      continue;
    one.record.project_id = project_id;
    // The file the reminder came from, whatever id it holds inside: writing
    // by the inner id would leave this file stale and clobber another one.
    if (auto written = kinds::write_record(kind_, one.path, one.record); !written)
      return written;
  }
  return {};
}

StoreResult<void> ReminderFileRepository::remove(std::string_view id) const {
  auto path = kinds::record_file_path(kind_.folder(), id);
  if (!path)
    return not_found();
  auto guard = lock::write(kind_);
  return kinds::remove_record_file(kind_, *path);
}

StoreResult<void> ReminderFileRepository::delete_for_project(std::string_view project_id) const {
  auto guard = lock::write(kind_);
  auto loaded = kinds::load_folder_with_paths<domain::Reminder>(kind_, kind_.folder(),
                                                                kinds::LoadPolicy::kSkipUnreadable);
  if (!loaded)
    return std::unexpected(std::move(loaded.error()));
  std::optional<StoreError> first_failure;
  for (const auto& one : *loaded) {
    // An absent project differs from any project id, even an empty one, so reminders without a
    // project are kept.
    if (one.record.project_id != project_id)
      continue;
    auto removed = fs::remove_file(one.path);
    // Runs before the result is looked at, so the path is forgotten after a failed removal as
    // well.
    kind_.memory().forget(one.path);
    // A file that is already gone counts as removed. Other failures do not stop the loop, and
    // later ones do not replace the first.
    if (!removed && !fs::is_not_found(removed.error()) && !first_failure)
      first_failure = StoreError::Io{one.path, removed.error()};
  }
  if (first_failure)
    return std::unexpected(std::move(*first_failure));
  return {};
}

}  // namespace store
