#pragma once
// Reminders: one file per reminder in the top-level reminders folder. A
// reminder may name a project and a context (a record it points at); neither
// is required. The folder is read leniently: a file that cannot be read or
// decoded is left out of lists and of the bulk operations, but a look-up by
// its id still reports its error.
//
// Lists and look-ups hold the kind's lock shared, changes hold it
// exclusively. Ids that are not plain path elements give NotFound with no
// file-system call. Safe from any number of threads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/go_time.h"
#include "store/kind_store.h"
#include "store/records.h"
#include "store/reminder_repository.h"
#include "store/store_error.h"

namespace store {

// The reminders kind over its KindStore, whose folder is <data>/reminders.
class ReminderFileRepository final : public ReminderRepository {
 public:
  // REQUIRES: `kind` has a clock and outlives this object.
  explicit ReminderFileRepository(const KindStore& kind) : kind_(kind) {}
  ReminderFileRepository(const ReminderFileRepository&) = delete;
  ReminderFileRepository& operator=(const ReminderFileRepository&) = delete;

  // Every readable reminder by triggerAt then id; a missing folder gives an
  // empty list, an unlistable one Io with its path.
  StoreResult<std::vector<domain::Reminder>> list_all() const override;
  // NotFound, or Io / Decode with the file's path.
  StoreResult<domain::Reminder> get(std::string_view id) const override;
  // Fills an empty id, stamps createdAt; every other field (dismissed too) as
  // given. An existing file of that id is replaced.
  StoreResult<domain::Reminder> create(domain::Reminder reminder) const override;
  // Replaces message and triggerAt; nothing else changes.
  StoreResult<void> update(std::string_view id, std::string message,
                           gocompat::json::GoTime trigger_at) const override;
  StoreResult<void> dismiss(std::string_view id) const override;
  StoreResult<void> undismiss(std::string_view id) const override;
  // Gives each reminder of the context `context_id` the project `project_id`
  // (absent: none), in reminder order, rewriting only those whose project
  // differs, each at the file it was read from. An empty context id does
  // nothing at all. The first failed write ends the call; earlier ones stay.
  StoreResult<void> move_context_to_project(std::string_view context_id,
                                            std::optional<std::string> project_id) const override;
  // NotFound when there is no such file; Io with the path for any other
  // removal failure.
  StoreResult<void> remove(std::string_view id) const override;
  // Removes every readable reminder whose projectId is `project_id`. Every
  // such file is tried; the first that could not be removed is answered as
  // Io with its path. A missing folder is success; an unlistable one Io.
  StoreResult<void> delete_for_project(std::string_view project_id) const override;

 private:
  StoreResult<void> set_dismissed(std::string_view id, bool dismissed) const;

  const KindStore& kind_;
};

}  // namespace store
