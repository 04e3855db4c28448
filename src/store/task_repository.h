#pragma once
// The repository of tasks; every repository keeps the contract set out in store/repositories.h.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

// A change of one stored task of TaskRepository::change_each: edits it in place and answers true
// to have it written, false to leave its file alone.
using TaskChange = std::function<bool(domain::Task&)>;

// The operations through which the services reach tasks.
class TaskRepository {
 public:
  virtual ~TaskRepository() = default;

  // The tasks whose projectId equals `project_id` exactly, in task order.
  virtual StoreResult<std::vector<domain::Task>> list_for_project(
      std::string_view project_id) const = 0;
  // Every task, in task order.
  virtual StoreResult<std::vector<domain::Task>> list_all() const = 0;
  // As `list_all`, the tasks as shared immutable values: the file repository
  // hands out the ones it keeps, without copying them; this default copies
  // what `list_all` gives into new ones.
  virtual StoreResult<std::vector<std::shared_ptr<const domain::Task>>> list_all_shared() const {
    auto whole = list_all();
    if (!whole)
      return std::unexpected(std::move(whole.error()));
    std::vector<std::shared_ptr<const domain::Task>> shared;
    shared.reserve(whole->size());
    for (domain::Task& task : *whole)
      shared.push_back(std::make_shared<const domain::Task>(std::move(task)));
    return shared;
  }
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
  // Under the tasks write lock, for each id of `ids` in turn: reads the task (an id that names no
  // task is passed over), lets `change` edit it and, when it answers true, canonicalises the
  // priority and stamps updatedAt from the clock, as `update` would; then writes every changed
  // task in one batch, in the order of `ids`. Answers the ids written, in that order. A task that
  // cannot be read or encoded ends the step with its error once the tasks before it are written;
  // a write failing part-way keeps the files before the failing one. The change must not call
  // back into this repository. REQUIRES: `ids` holds each id once.
  virtual StoreResult<std::vector<std::string>> change_each(std::span<const std::string> ids,
                                                            const TaskChange& change) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

}  // namespace store
