/*
 * Binds the shared helpers for named records to the task group type, so each method is one
 * forwarding call over the same KindStore. Locking, sorting and error mapping come from those
 * helpers, and this class adds only the record type and, for a project's list, the filter.
 */
#include "store/task_group_file_repository.h"

#include <utility>

#include "store/named_record_file_repository.h"

namespace store {

StoreResult<std::vector<domain::TaskGroup>> TaskGroupFileRepository::list_all() const {
  return kinds::list_named<domain::TaskGroup>(kind_, [](const domain::TaskGroup&) { return true; });
}

StoreResult<std::vector<domain::TaskGroup>> TaskGroupFileRepository::list_for_project(
    std::string_view project_id) const {
  return kinds::list_named<domain::TaskGroup>(
      kind_, [&](const domain::TaskGroup& group) { return group.project_id == project_id; });
}

StoreResult<domain::TaskGroup> TaskGroupFileRepository::get(std::string_view id) const {
  return kinds::get_named<domain::TaskGroup>(kind_, id);
}

StoreResult<domain::TaskGroup> TaskGroupFileRepository::create(domain::TaskGroup group) const {
  return kinds::create_named(kind_, std::move(group));
}

StoreResult<void> TaskGroupFileRepository::rename(std::string_view id, std::string name) const {
  return kinds::rename_named<domain::TaskGroup>(kind_, id, std::move(name));
}

StoreResult<void> TaskGroupFileRepository::remove(std::string_view id) const {
  return kinds::remove_named(kind_, id);
}

}  // namespace store
