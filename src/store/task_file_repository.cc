/*
 * Keeps each task as one record file in the kind's folder and lists, reads, changes and removes
 * them under the kind's lock. Methods for a single id turn it into a path before locking; updates
 * then read the stored record, alter it and write it back under one write lock, so no other writer
 * comes between. Listings come in task order, with ties left in file order. A new task goes to the
 * end: create asks last_task, which keeps a sorted set of the tasks in order_ and depends on the
 * caller's lock. Methods that change several tasks encode them all before handing them over for
 * writing.
 */
#include "store/task_file_repository.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "store/fs.h"
#include "store/kind_repository_support.h"
#include "store/list_order.h"
#include "store/priority.h"

namespace store {
namespace {

// The stored word of a task's priority: one of the five words, anything else "none".
std::string canonical_priority(const domain::Task& task) {
  return std::string(domain::priority::word(domain::priority::of_task_or_none(task)));
}

// The gap left after the last task when one is added. Positions are doubles, so a task can move
// between 1024 and 2048 by taking 1536, with neither neighbour rewritten.
constexpr double kPositionStep = 1024.0;

}  // namespace

// The tasks of the folder as of a version of its listing, in the order a stable sort in task
// order leaves them: by task order, and among tasks equal in it by file name, as they load.
class TaskFileRepository::TaskOrder {
 public:
  std::uint64_t version = 0;  // of the listing the tasks were taken from; 0: none taken

  void clear() {
    version = 0;
    by_path_.clear();
    order_.clear();
  }
  void put(const std::string& path, std::shared_ptr<const domain::Task> task) {
    // The old entry has to go first: emplace would keep the old iterator for a known path, and the
    // task's former place would stay in order_.
    remove(path);
    auto placed = order_.insert(Place{std::move(task), path}).first;
    by_path_.emplace(path, placed);
  }
  void remove(const std::string& path) {
    auto found = by_path_.find(path);
    if (found == by_path_.end())
      return;
    // Erases through the stored iterator, so the task need not be compared or even known.
    // Iterators of a std::set stay valid while other elements come and go.
    order_.erase(found->second);
    by_path_.erase(found);
  }
  std::shared_ptr<const domain::Task> last() const {
    return order_.empty() ? nullptr : order_.rbegin()->task;
  }

 private:
  struct Place {
    std::shared_ptr<const domain::Task> task;
    std::string path;
  };
  // The path breaks ties, so two files whose tasks are equal in task order are both kept in the
  // set instead of one being dropped as a duplicate.
  struct Before {
    bool operator()(const Place& a, const Place& b) const {
      if (task_order_less(*a.task, *b.task))
        return true;
      if (task_order_less(*b.task, *a.task))
        return false;
      return a.path < b.path;
    }
  };
  std::set<Place, Before> order_;
  std::unordered_map<std::string, std::set<Place, Before>::const_iterator> by_path_;
};

TaskFileRepository::TaskFileRepository(const KindStore& kind)
    : kind_(kind), order_(std::make_unique<TaskOrder>()) {}

// Defined here because the unique_ptr member needs the complete TaskOrder to delete it, and that
// class is complete only in this source file.
TaskFileRepository::~TaskFileRepository() = default;

// Gives the last task in task order, or null when there are no tasks. It takes no lock itself and
// changes the shared order_ although it is const, so the caller must hold the kind's write lock,
// as create does.
StoreResult<std::shared_ptr<const domain::Task>> TaskFileRepository::last_task() const {
  const std::string& folder = kind_.folder();
  TaskOrder& order = *order_;
  if (kinds::holds_writes(kind_)) {
    // Files held back on this thread are not in the folder yet: the order is not theirs.
    order.clear();
    auto tasks =
        kinds::load_folder_shared<domain::Task>(kind_, folder, kinds::LoadPolicy::kFolderRequired);
    if (!tasks)
      return std::unexpected(std::move(tasks.error()));
    for (kinds::SharedRecord<domain::Task>& one : *tasks)
      order.put(one.path, std::move(one.record));
    auto last = order.last();
    // Emptied again so that tasks still held back do not pass for the folder's contents in a later
    // call. The returned pointer shares ownership and outlives the clearing.
    order.clear();
    return last;
  }
  auto followed = kinds::follow_listing<domain::Task>(kind_, folder, order);
  if (!followed)
    return std::unexpected(std::move(followed.error()));
  // A missing folder is reported as an error, not as null, which would mean an empty folder and
  // let create go on.
  if (!*followed)
    return io_error(folder, std::make_error_code(std::errc::no_such_file_or_directory));
  return order.last();
}

// Takes no lock; the caller must hold one, as list_all does. A failed load is passed on unsorted.
StoreResult<std::vector<domain::Task>> TaskFileRepository::load_sorted() const {
  auto tasks =
      kinds::load_folder<domain::Task>(kind_, kind_.folder(), kinds::LoadPolicy::kFolderRequired);
  if (tasks)
    sort_in_list_order(std::span<domain::Task>(*tasks));
  return tasks;
}

StoreResult<std::vector<domain::Task>> TaskFileRepository::list_for_project(
    std::string_view project_id) const {
  auto guard = lock::read(kind_);
  auto loaded = kinds::load_folder_shared<domain::Task>(kind_, kind_.folder(),
                                                        kinds::LoadPolicy::kFolderRequired);
  if (!loaded)
    return std::unexpected(std::move(loaded.error()));
  std::vector<domain::Task> tasks;
  // The loaded records are shared, so only the tasks of this project are copied. A project without
  // tasks gives an empty list, not an error.
  for (const kinds::SharedRecord<domain::Task>& one : *loaded) {
    if (one.record->project_id == project_id)
      tasks.push_back(*one.record);
  }
  sort_in_list_order(std::span<domain::Task>(tasks));
  return tasks;
}

StoreResult<std::vector<domain::Task>> TaskFileRepository::list_all() const {
  auto guard = lock::read(kind_);
  return load_sorted();
}

// Hands out the loaded records themselves instead of copies. Each pointer shares ownership, so the
// tasks stay valid after the read lock is released.
StoreResult<std::vector<std::shared_ptr<const domain::Task>>> TaskFileRepository::list_all_shared()
    const {
  auto guard = lock::read(kind_);
  auto loaded = kinds::load_folder_shared<domain::Task>(kind_, kind_.folder(),
                                                        kinds::LoadPolicy::kFolderRequired);
  if (!loaded)
    return std::unexpected(std::move(loaded.error()));
  std::vector<std::shared_ptr<const domain::Task>> tasks;
  tasks.reserve(loaded->size());
  for (kinds::SharedRecord<domain::Task>& one : *loaded)
    tasks.push_back(std::move(one.record));
  // Stable, as sort_in_list_order is: tasks equal in task order keep their files' order.
  std::ranges::stable_sort(
      tasks, [](const std::shared_ptr<const domain::Task>& a,
                const std::shared_ptr<const domain::Task>& b) { return task_order_less(*a, *b); });
  return tasks;
}

// An id that cannot form a record path is answered as not found, so callers see no difference
// between such an id and a missing task.
StoreResult<std::string> TaskFileRepository::file_path(std::string_view id) const {
  auto path = kinds::record_file_path(kind_.folder(), id);
  if (!path)
    return not_found();
  return std::move(*path);
}

StoreResult<domain::Task> TaskFileRepository::get(std::string_view id) const {
  auto path = file_path(id);
  if (!path)
    return std::unexpected(std::move(path.error()));
  auto guard = lock::read(kind_);
  return kinds::read_record<domain::Task>(kind_, *path);
}

StoreResult<domain::Task> TaskFileRepository::create(domain::Task task) const {
  if (task.id.empty()) {
    auto id = kind_.ids().new_id();
    if (!id)
      return std::unexpected(std::move(id.error()));
    task.id = std::move(*id);
  }
  auto path = file_path(task.id);
  if (!path)
    return std::unexpected(std::move(path.error()));
  task.priority = canonical_priority(task);
  task.created_at = kind_.clock()->now();
  task.updated_at = task.created_at;

  auto guard = lock::write(kind_);
  // A new task starts without a checklist, whatever the caller passed in; items are added through
  // update_checklist.
  task.checklist.clear();
  // Read under the same write lock as the write below. If the lock were released in between, two
  // creates could see the same last task and take the same position.
  auto last = last_task();
  if (!last)
    return std::unexpected(std::move(last.error()));
  // The first task gets 1024; after a last task at 2048 the next gets 3072.
  task.position = *last == nullptr ? kPositionStep : (*last)->position + kPositionStep;
  if (auto written = kinds::write_record(kind_, *path, task); !written)
    return std::unexpected(std::move(written.error()));
  return task;
}

StoreResult<domain::Task> TaskFileRepository::update(domain::Task task) const {
  auto path = file_path(task.id);
  if (!path)
    return std::unexpected(std::move(path.error()));
  auto guard = lock::write(kind_);
  auto stored = kinds::read_record<domain::Task>(kind_, *path);
  if (!stored)
    return std::unexpected(std::move(stored.error()));
  task.priority = canonical_priority(task);
  // Creation time, position and checklist come from the stored record, so the caller's values for
  // them are ignored. The last two have their own methods, set_positions and update_checklist.
  task.created_at = stored->created_at;
  task.position = stored->position;
  task.checklist = std::move(stored->checklist);
  task.updated_at = kind_.clock()->now();
  if (auto written = kinds::write_record(kind_, *path, task); !written)
    return std::unexpected(std::move(written.error()));
  return task;
}

StoreResult<void> TaskFileRepository::update_checklist(std::string_view id,
                                                       const ChecklistChange& change) const {
  auto path = file_path(id);
  if (!path)
    return std::unexpected(std::move(path.error()));
  auto guard = lock::write(kind_);
  auto task = kinds::read_record<domain::Task>(kind_, *path);
  if (!task)
    return std::unexpected(std::move(task.error()));
  // The change runs under the write lock on the list just read, so no other writer's items are
  // lost. If it returns an error, nothing is written and the file stays as it was.
  auto items = change(std::move(task->checklist));
  if (!items)
    return std::unexpected(std::move(items.error()));
  task->checklist = std::move(*items);
  task->updated_at = kind_.clock()->now();
  return kinds::write_record(kind_, *path, *task);
}

StoreResult<void> TaskFileRepository::set_positions(std::span<const TaskPosition> positions) const {
  struct Change {
    std::string path;
    domain::Task task;
  };
  auto guard = lock::write(kind_);
  // One time is taken for the whole call, so all tasks of a reorder carry the same updated_at.
  const auto now = kind_.clock()->now();

  // Reading and encoding everything first keeps a reorder from being half
  // applied when one of its tasks is missing or cannot be written.
  std::vector<Change> changes;
  changes.reserve(positions.size());
  std::unordered_map<std::string, std::size_t> index_of_path;
  for (const TaskPosition& pair : positions) {
    auto path = file_path(pair.id);
    if (!path)
      return std::unexpected(std::move(path.error()));
    // Maps each path to its index in changes, so a task named twice is read and written once and
    // its last position wins. Given a=1, b=2, a=3, changes holds a at 3 and b at 2.
    auto [at, first] = index_of_path.try_emplace(*path, changes.size());
    if (first) {
      auto stored = kinds::read_record<domain::Task>(kind_, *path);
      if (!stored)
        return std::unexpected(std::move(stored.error()));
      changes.push_back({std::move(*path), std::move(*stored)});
    }
    Change& change = changes[at->second];
    change.task.position = pair.position;
    change.task.updated_at = now;
  }
  std::vector<kinds::EncodedFile> files;
  files.reserve(changes.size());
  // The second pass only encodes. An error here returns while no file has been touched yet.
  for (Change& change : changes) {
    auto bytes = kinds::encode_record(change.path, change.task);
    if (!bytes)
      return std::unexpected(std::move(bytes.error()));
    files.push_back({std::move(change.path), std::move(*bytes)});
  }
  return kinds::write_encoded<domain::Task>(kind_, files);
}

// Applies the change to each task in turn and returns the ids it changed, in the order given. Ids
// that have no path or no file are skipped without an error, and so are tasks for which the change
// returns false.
StoreResult<std::vector<std::string>> TaskFileRepository::change_each(
    std::span<const std::string> ids, const TaskChange& change) const {
  auto guard = lock::write(kind_);
  std::vector<std::string> changed;
  std::vector<kinds::EncodedFile> files;
  // The tasks changed before a failure are written before it is answered, as one change after
  // another would have left them.
  const auto write_then = [&](StoreError error) -> StoreResult<std::vector<std::string>> {
    // If this write fails as well, its error is returned in place of the one passed in.
    if (auto written = kinds::write_encoded<domain::Task>(kind_, files); !written)
      return std::unexpected(std::move(written.error()));
    return std::unexpected(std::move(error));
  };
  for (const std::string& id : ids) {
    auto path = file_path(id);
    if (!path)
      continue;
    auto stored = kinds::read_record<domain::Task>(kind_, *path);
    if (!stored) {
      if (stored.error().is<StoreError::NotFound>())
        continue;
      return write_then(std::move(stored.error()));
    }
    if (!change(*stored))
      continue;
    // The change may have set any priority text, so it is brought back to one of the stored words
    // before encoding.
    stored->priority = canonical_priority(*stored);
    stored->updated_at = kind_.clock()->now();
    auto bytes = kinds::encode_record(*path, *stored);
    if (!bytes)
      return write_then(std::move(bytes.error()));
    files.push_back({std::move(*path), std::move(*bytes)});
    changed.push_back(id);
  }
  if (auto written = kinds::write_encoded<domain::Task>(kind_, files); !written)
    return std::unexpected(std::move(written.error()));
  return changed;
}

StoreResult<void> TaskFileRepository::remove(std::string_view id) const {
  auto path = file_path(id);
  if (!path)
    return std::unexpected(std::move(path.error()));
  auto guard = lock::write(kind_);
  return kinds::remove_record_file(kind_, *path);
}

StoreResult<void> TaskFileRepository::remove_all_tasks() const {
  auto guard = lock::write(kind_);
  const std::string& folder = kind_.folder();
  auto entries = fs::read_dir_sorted(folder);
  // A folder that does not exist holds no tasks, so removing them all has already succeeded.
  if (!entries) {
    if (fs::is_not_found(entries.error()))
      return {};
    return io_error(folder, entries.error());
  }
  for (const fs::FolderEntry& entry : *entries) {
    // Subfolders and names starting with a dot are kept; any other file goes, whether or not it is
    // a task record.
    if (entry.is_folder || entry.name.empty() || entry.name.front() == '.')
      continue;
    std::string path = fs::join_native(folder, entry.name);
    auto removed = fs::remove_file(path);
    // Forgotten before the result is looked at, so no remembered record outlives its file, even
    // when the file had already gone.
    kind_.memory().forget(path);
    // A file that went meanwhile is as good as removed.
    if (!removed && !fs::is_not_found(removed.error()))
      return io_error(std::move(path), removed.error());
  }
  // The folder flushed once for all its removals.
  if (auto flushed = fs::flush_folder(folder); !flushed)
    return io_error(folder, flushed.error());
  return {};
}

}  // namespace store
