#pragma once
// The repository of reminders; every repository keeps the contract set out in store/repositories.h.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/go_time.h"
#include "store/records.h"
#include "store/store_error.h"

namespace store {

// The operations through which the services reach reminders.
class ReminderRepository {
 public:
  virtual ~ReminderRepository() = default;

  // Every readable reminder by triggerAt then id; unreadable files are skipped.
  virtual StoreResult<std::vector<domain::Reminder>> list_all() const = 0;
  virtual StoreResult<domain::Reminder> get(std::string_view id) const = 0;
  virtual StoreResult<domain::Reminder> create(domain::Reminder reminder) const = 0;
  virtual StoreResult<void> update(std::string_view id, std::string message,
                                   gocompat::json::GoTime trigger_at) const = 0;
  virtual StoreResult<void> dismiss(std::string_view id) const = 0;
  virtual StoreResult<void> undismiss(std::string_view id) const = 0;
  // Gives every reminder of the context `project_id` (absent: none).
  virtual StoreResult<void> move_context_to_project(
      std::string_view context_id, std::optional<std::string> project_id) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
  virtual StoreResult<void> delete_for_project(std::string_view project_id) const = 0;
};

}  // namespace store
