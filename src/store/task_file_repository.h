#pragma once
// Tasks in the store: one file per task in the top-level tasks folder, every
// task of every project (and those of none) side by side.
//
// The store alone decides a task's creation and change times, its first place
// at the end of the manual order and the stored word of its priority; update
// never changes `position`, `checklist` or `createdAt`. Lists hold the kind's
// lock shared, changes hold it exclusively for their whole run. Every
// operation may be called from any number of threads at once.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/kind_store.h"
#include "store/records.h"
#include "store/store_error.h"
#include "store/task_repository.h"

namespace store {

// The tasks kind over its KindStore, whose folder is <data>/tasks.
class TaskFileRepository final : public TaskRepository {
 public:
  // REQUIRES: `kind` has a clock and outlives this object.
  explicit TaskFileRepository(const KindStore& kind);
  ~TaskFileRepository() override;
  TaskFileRepository(const TaskFileRepository&) = delete;
  TaskFileRepository& operator=(const TaskFileRepository&) = delete;

  // The tasks whose projectId equals `project_id` bytewise (empty: the tasks
  // of no project), in task order. A missing or unlistable tasks folder fails
  // with Io for the folder; the first task file that cannot be read or
  // decoded fails the list with its error.
  StoreResult<std::vector<domain::Task>> list_for_project(
      std::string_view project_id) const override;

  // Every task in task order; failures as list_for_project.
  StoreResult<std::vector<domain::Task>> list_all() const override;
  // As `list_all`, the tasks the kind's memory keeps, shared and not copied.
  StoreResult<std::vector<std::shared_ptr<const domain::Task>>> list_all_shared() const override;

  // The task of `id` as stored: NotFound (also for an id that is not a plain
  // path element), Io or Decode with the file's path.
  StoreResult<domain::Task> get(std::string_view id) const override;

  // Writes a new task and returns it as written: an empty id is drawn from
  // the id generator, the priority becomes its stored word ("none" for any
  // unknown text), createdAt = updatedAt = one clock reading, the checklist is
  // emptied and the position is 1024 after the last of all tasks (1024 for
  // the first). An existing file of the same id is replaced. Fails with the
  // listing's error (nothing written), NotFound for an id that is not plain,
  // or the write's Encode / Io. The last task is found in the task order this
  // repository keeps between creates, brought up to date from the files the
  // kind's listings report changed (store/watched_listing.h), so a create
  // costs the same whatever the number of tasks.

  StoreResult<domain::Task> create(domain::Task task) const override;

  // Rewrites the stored task of `task.id` with the caller's fields but the
  // stored createdAt, position and checklist, the priority's stored word and
  // updatedAt from the clock. The read's error (NotFound for a missing task)
  // is returned and nothing is written.
  StoreResult<domain::Task> update(domain::Task task) const override;

  // Under the write lock reads the task (its error returned), lets `change`
  // turn the stored checklist into the new one (its error returned, nothing
  // written), stamps updatedAt and writes the task back. No other field
  // changes.
  StoreResult<void> update_checklist(std::string_view id,
                                     const ChecklistChange& change) const override;

  // Gives each named task its new position and one shared updatedAt. Every
  // task is read and every new file text encoded before the first file is
  // written, so a missing task, an id that is not plain, an unreadable file or
  // a position that cannot be written fails the call with nothing changed.
  // The files are then replaced in one batch (fs::write_atomic_batch): a
  // write failure leaves each file whole, old or new, and no file is replaced
  // before every new one is durable. An id named twice takes the later
  // position.
  StoreResult<void> set_positions(std::span<const TaskPosition> positions) const override;
  StoreResult<std::vector<std::string>> change_each(std::span<const std::string> ids,
                                                    const TaskChange& change) const override;

  // Removes the task's file: NotFound when there is none (or the id is not
  // plain), Io with the path for any other failure. Nothing else changes.
  StoreResult<void> remove(std::string_view id) const override;

  // The path of the task's file (tasks folder joined with "{id}.json"), or
  // NotFound for an id that is not plain. Takes no lock.
  StoreResult<std::string> file_path(std::string_view id) const;

  // Removes every entry of the tasks folder that is not a folder and whose
  // name does not begin with ".", in name order, under the write lock: record
  // files and any other file (a temporary of an interrupted write too). A
  // missing folder is success; an unlistable one is Io with the folder's
  // path. The first file that cannot be removed ends the removal as Io with
  // its path: the files before it are gone, those after it stay. Once all
  // are removed, the folder is flushed once (Io with its path on failure).
  StoreResult<void> remove_all_tasks() const;

  // The KindStore, for the checklist update of the services (its lock, clock
  // and folder).
  const KindStore& kind() const { return kind_; }

 private:
  StoreResult<std::vector<domain::Task>> load_sorted() const;
  // The task a stable sort in task order puts last, or null when there is none.
  StoreResult<std::shared_ptr<const domain::Task>> last_task() const;

  class TaskOrder;  // every task's place in task order; guarded by the kind's write lock

  const KindStore& kind_;
  std::unique_ptr<TaskOrder> order_;
};

}  // namespace store
