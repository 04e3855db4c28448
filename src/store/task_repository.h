#pragma once
// The repository of tasks; every repository keeps the contract set out in store/repositories.h.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store_error.h"

namespace store {

// A change of a task's checklist: given the stored items, gives the new ones
// or a failure (for instance StoreError::NotFound for an unknown item), which
// leaves the task file as it was.
using ChecklistChange = std::function<StoreResult<std::vector<domain::ChecklistItem>>(
    std::vector<domain::ChecklistItem>)>;

// One element of TaskRepository::set_positions: a task and its new place in
// the manual order.
struct TaskPosition {
  std::string id;
  double position = 0.0;
};

// The operations through which the services reach tasks.
class TaskRepository {
 public:
  virtual ~TaskRepository() = default;

  // The tasks whose projectId equals `project_id` exactly, in task order.
  virtual StoreResult<std::vector<domain::Task>> list_for_project(
      std::string_view project_id) const = 0;
  // Every task, in task order.
  virtual StoreResult<std::vector<domain::Task>> list_all() const = 0;
  virtual StoreResult<domain::Task> get(std::string_view id) const = 0;
  // Fills an empty id, canonicalises the priority, stamps both times, empties
  // the checklist and places the task 1024 after the last task of all.
  virtual StoreResult<domain::Task> create(domain::Task task) const = 0;
  // Keeps the stored createdAt, position and checklist; stamps updatedAt.
  virtual StoreResult<domain::Task> update(domain::Task task) const = 0;
  // Under the tasks write lock: reads the task, runs `change` on its
  // checklist and, when the change succeeds, writes the task back with the
  // new checklist and updatedAt from the clock; nothing else changes. The
  // change must not call back into this repository.
  virtual StoreResult<void> update_checklist(std::string_view id,
                                             const ChecklistChange& change) const = 0;
  // Sets each task's position in list order with one clock reading; stops at
  // the first failure, keeping what was written.
  virtual StoreResult<void> set_positions(std::span<const TaskPosition> positions) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

}  // namespace store
