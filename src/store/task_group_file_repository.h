#pragma once
// Task groups: one file per group in the top-level task_groups folder; a
// group names its project by projectId. Groups carry no times; nothing here
// checks names, ids inside files or that the project exists. Lists and get
// hold the kind's lock shared, changes hold it exclusively. Ids that are not
// plain path elements give NotFound with no file-system call. Safe from any
// number of threads.

#include <string>
#include <string_view>
#include <vector>

#include "store/kind_store.h"
#include "store/records.h"
#include "store/store_error.h"
#include "store/task_group_repository.h"

namespace store {

// The task groups kind over its KindStore, whose folder is <data>/task_groups.
class TaskGroupFileRepository final : public TaskGroupRepository {
 public:
  // REQUIRES: `kind` outlives this object (it needs no clock).
  explicit TaskGroupFileRepository(const KindStore& kind) : kind_(kind) {}
  TaskGroupFileRepository(const TaskGroupFileRepository&) = delete;
  TaskGroupFileRepository& operator=(const TaskGroupFileRepository&) = delete;

  // Every group by name then id (bytes). A missing folder is Io (not found)
  // with its path; the first file that cannot be read or decoded fails the
  // list with its error.
  StoreResult<std::vector<domain::TaskGroup>> list_all() const override;
  // The groups whose projectId equals `project_id` bytewise, same order.
  StoreResult<std::vector<domain::TaskGroup>> list_for_project(
      std::string_view project_id) const override;
  // Any failure to read the group is NotFound.
  StoreResult<domain::TaskGroup> get(std::string_view id) const override;
  // Fills an empty id and writes the file, replacing one of the same id.
  StoreResult<domain::TaskGroup> create(domain::TaskGroup group) const override;
  // Sets the name (projectId stays); any failure to read is NotFound.
  StoreResult<void> rename(std::string_view id, std::string name) const override;
  // NotFound when there is no such file; Io with the path otherwise. Tasks
  // naming the group keep their groupId.
  StoreResult<void> remove(std::string_view id) const override;

 private:
  const KindStore& kind_;
};

}  // namespace store
