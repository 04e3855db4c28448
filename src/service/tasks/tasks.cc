/*
 * Creates, lists, edits and deletes tasks while keeping their links to projects, groups, deadlines
 * and other tasks in step. A single-task edit goes through change_task, which reads, edits and
 * writes under that task's record lock. Where a project is involved, its lock is taken before the
 * task's, and reminders are moved only after the task locks are released. Cleanups that span many
 * tasks list them without locks first, then check each one again under its lock before changing
 * it.
 */
#include "service/tasks/tasks.h"

#include <algorithm>
#include <deque>
#include <set>
#include <unordered_set>
#include <utility>

#include "service/calendar_day.h"
#include "service/projects.h"
#include "service/white_space.h"

namespace service::tasks {
namespace {

// Shared by create and update_title, so both refuse a blank title with the same words.
constexpr std::string_view kTitleEmpty = "title cannot be empty";

// What an edit of a task decided: write the changed task back, or leave the stored one alone.
enum class Edit { Write, Skip };

// Reads task `id`, lets `edit` change it and writes it back, all under the task's record lock
// so that no other rule of the services changes the task between the read and the write.
// `edit`: (domain::Task&) -> ServiceResult<Edit>.
template <class EditFn>
ServiceResult<void> change_task(const Service& service, std::string_view id, EditFn&& edit) {
  // The guard lives until the function returns, so it also covers whatever `edit` looks up, such
  // as the group or deadline a task is checked against.
  RecordLocks::Guard guard = service.record_locks().lock(RecordKind::Task, id);
  const store::TaskRepository& repository = service.repositories().tasks();
  store::StoreResult<domain::Task> task = repository.get(id);
  if (!task)
    return store_failure(std::move(task.error()));
  // The edit works on the copy just read. If it fails after changing some fields, the stored task
  // is still as it was.
  ServiceResult<Edit> decided = edit(*task);
  if (!decided)
    return std::unexpected(std::move(decided.error()));
  if (*decided == Edit::Skip)
    return {};
  store::StoreResult<domain::Task> written = repository.update(std::move(*task));
  if (!written)
    return store_failure(std::move(written.error()));
  return {};
}

// For each task of `tasks` that `matches`, re-reads it under its record lock and, when it still
// matches, applies `clear` and writes it. A task deleted meanwhile is passed over.
template <class MatchFn, class ClearFn>
ServiceResult<void> rewrite_matching(const Service& service, const std::vector<domain::Task>& tasks,
                                     MatchFn&& matches, ClearFn&& clear) {
  // The listing may be out of date by now. Testing the listed copy first merely saves a lock and a
  // read for tasks that did not match.
  for (const domain::Task& listed : tasks) {
    if (!matches(listed))
      continue;
    ServiceResult<void> changed =
        change_task(service, listed.id, [&](domain::Task& task) -> ServiceResult<Edit> {
          // Decides on the fresh copy, so a reference that was changed since the listing is not
          // wiped.
          if (!matches(task))
            return Edit::Skip;
          clear(task);
          return Edit::Write;
        });
    // Any error other than "not found" ends the loop. Tasks already rewritten stay so, and a
    // repeated run passes over them because they no longer match.
    if (!changed && !changed.error().is_not_found())
      return changed;
  }
  return {};
}

// Callers pass an empty id for "none", while a record stores it as an absent value.
std::optional<std::string> optional_id(std::string_view id) {
  if (id.empty())
    return std::nullopt;
  return std::string(id);
}

// For a task that names project `project_id`: the project's lock held while the project stands
// (nothing for the empty id, no project), else "not found".
ServiceResult<std::optional<RecordLocks::Guard>> hold_project(const Service& service,
                                                              std::string_view project_id) {
  // Returned empty inside a successful result when there is no project, so callers can tell
  // "nothing to lock" from a failure.
  std::optional<RecordLocks::Guard> held;
  if (project_id.empty())
    return held;
  ServiceResult<RecordLocks::Guard> guard = projects::hold_standing(service, project_id);
  if (!guard)
    return std::unexpected(std::move(guard.error()));
  // Moves the lock out to the caller, who must keep the result alive for as long as the project
  // has to stand.
  held.emplace(std::move(*guard));
  return held;
}

}  // namespace

ServiceResult<domain::Task> create(const Service& service, std::string_view project_id,
                                   std::string_view title, bool start_now) {
  // `trimmed` is only a view into `title`, so the task gets its own string below.
  std::string_view trimmed = trim_white_space(title);
  if (trimmed.empty())
    return invalid(std::string(kTitleEmpty));
  domain::Task task;
  task.project_id = std::string(project_id);
  task.title = std::string(trimmed);
  task.priority = std::string(domain::priority::word(domain::Priority::None));
  if (start_now)
    task.started_at = service.clock().now();
  // Not read again after the check, but it holds the project's lock until the function returns.
  // Without it the project could be deleted between the check and the creation.
  ServiceResult<std::optional<RecordLocks::Guard>> project = hold_project(service, project_id);
  if (!project)
    return std::unexpected(std::move(project.error()));
  store::StoreResult<domain::Task> created = service.repositories().tasks().create(std::move(task));
  if (!created)
    return store_failure(std::move(created.error()));
  return std::move(*created);
}

ServiceResult<std::vector<domain::Task>> list(const Service& service) {
  store::StoreResult<std::vector<domain::Task>> tasks = service.repositories().tasks().list_all();
  if (!tasks)
    return store_failure(std::move(tasks.error()));
  return std::move(*tasks);
}

// Hands out pointers to const tasks where list returns values, for callers that only read.
ServiceResult<std::vector<std::shared_ptr<const domain::Task>>> list_shared(
    const Service& service) {
  auto tasks = service.repositories().tasks().list_all_shared();
  if (!tasks)
    return store_failure(std::move(tasks.error()));
  return std::move(*tasks);
}

ServiceResult<void> update_title(const Service& service, std::string_view id,
                                 std::string_view title) {
  std::string_view trimmed = trim_white_space(title);
  // Checked before change_task, so a blank title costs no lock and no read.
  if (trimmed.empty())
    return invalid(std::string(kTitleEmpty));
  return change_task(service, id, [&](domain::Task& task) -> ServiceResult<Edit> {
    task.title = std::string(trimmed);
    return Edit::Write;
  });
}

// An empty id removes the status id. The start and done dates stay as they are, unlike in
// set_builtin_status.
ServiceResult<void> set_status(const Service& service, std::string_view id,
                               std::string_view status_id) {
  return change_task(service, id, [&](domain::Task& task) -> ServiceResult<Edit> {
    task.status_id = optional_id(status_id);
    return Edit::Write;
  });
}

ServiceResult<void> set_builtin_status(const Service& service, std::string_view id,
                                       BuiltinStatus status) {
  return change_task(service, id, [&](domain::Task& task) -> ServiceResult<Edit> {
    task.status_id.reset();
    gocompat::json::GoTime now = service.clock().now();
    switch (status) {
      case BuiltinStatus::Todo:
        task.started_at.reset();
        task.done_at.reset();
        break;
      case BuiltinStatus::Doing:
        // A start date already set is kept, so going back from Done to Doing loses only the done
        // date.
        if (!task.started_at)
          task.started_at = now;
        task.done_at.reset();
        break;
      case BuiltinStatus::Done:
        if (!task.started_at)
          task.started_at = now;
        if (!task.done_at)
          task.done_at = now;
        // A start may lie ahead of the day the task is finished. If it starts on the 12th and is
        // marked done on the 10th, the start is pulled back to the 10th, which keeps the end from
        // falling before the start.
        if (day_before(*task.done_at, *task.started_at))
          task.started_at = task.done_at;
        break;
    }
    return Edit::Write;
  });
}

ServiceResult<void> set_priority(const Service& service, std::string_view id,
                                 domain::Priority priority) {
  return change_task(service, id, [&](domain::Task& task) -> ServiceResult<Edit> {
    task.priority = std::string(domain::priority::word(priority));
    return Edit::Write;
  });
}

ServiceResult<void> set_started_at(const Service& service, std::string_view id,
                                   std::optional<gocompat::json::GoTime> start) {
  return change_task(service, id, [&](domain::Task& task) -> ServiceResult<Edit> {
    // Clearing the start clears the end as well, since a task with an end but no start would match
    // none of the built-in states.
    if (!start) {
      task.started_at.reset();
      task.done_at.reset();
      return Edit::Write;
    }
    // Compares days, not instants. With an end on the 10th, a start on the 11th is refused, and
    // the error leaves the stored task unchanged.
    if (task.done_at && day_before(*task.done_at, *start))
      return invalid("start date cannot be after the end date");
    task.started_at = start;
    return Edit::Write;
  });
}

ServiceResult<void> set_done_at(const Service& service, std::string_view id,
                                std::optional<gocompat::json::GoTime> done) {
  return change_task(service, id, [&](domain::Task& task) -> ServiceResult<Edit> {
    if (done) {
      if (task.started_at && day_before(*done, *task.started_at))
        return invalid("end date cannot be before the start date");
      // An end without a start takes the same date as its start, so the pair stays complete.
      if (!task.started_at)
        task.started_at = done;
    }
    // Also reached when `done` is absent. That removes the end and keeps the start, which is the
    // Doing state.
    task.done_at = done;
    return Edit::Write;
  });
}

// Returns the name of the group the task had to leave, or an empty string when it left none, when
// the group could not be read, or when the task was already in the project.
ServiceResult<std::string> set_project(const Service& service, std::string_view id,
                                       std::string_view project_id) {
  // Held to the end, the reminders' move included: the project's deletion then sees the task
  // and its reminders in the project, or has deleted it before the look.
  ServiceResult<std::optional<RecordLocks::Guard>> project = hold_project(service, project_id);
  if (!project)
    return std::unexpected(std::move(project.error()));
  std::string cleared_group;
  bool moved = false;
  ServiceResult<void> changed =
      change_task(service, id, [&](domain::Task& task) -> ServiceResult<Edit> {
        // Skipping also leaves `moved` false, so the reminders are not touched either.
        if (task.project_id == project_id)
          return Edit::Skip;
        task.project_id = std::string(project_id);
        if (task.group_id) {
          // A group belongs to one project, so the task keeps it only if the group is in the new
          // project. A group that cannot be read is dropped too, but there is no name to report
          // for it.
          store::StoreResult<domain::TaskGroup> group =
              service.repositories().task_groups().get(*task.group_id);
          if (!group) {
            task.group_id.reset();
          } else if (group->project_id != project_id) {
            task.group_id.reset();
            cleared_group = std::move(group->name);
          }
        }
        // Follows the same rule as the group, except that the caller is not told about a dropped
        // deadline.
        if (task.deadline_id) {
          store::StoreResult<domain::Deadline> deadline =
              service.repositories().deadlines().get(*task.deadline_id);
          if (!deadline || deadline->project_id != project_id)
            task.deadline_id.reset();
        }
        // A group or deadline whose own project_id is empty would pass the comparisons above, so
        // both are cleared outright for a task without a project.
        if (project_id.empty()) {
          task.group_id.reset();
          task.deadline_id.reset();
        }
        moved = true;
        return Edit::Write;
      });
  // Comes before the look at `moved`, which is already true if the edit succeeded and only the
  // write failed.
  if (!changed)
    return std::unexpected(std::move(changed.error()));
  if (!moved)
    return std::string();
  // Outside the task's record lock: reminders are another kind.
  store::StoreResult<void> reminders =
      service.repositories().reminders().move_context_to_project(id, optional_id(project_id));
  if (!reminders)
    return store_failure(std::move(reminders.error()));
  return cleared_group;
}

// Accepts a deadline only from the task's own project. set_project keeps the same rule from the
// other side by dropping a deadline that does not fit the new project.
ServiceResult<void> set_deadline(const Service& service, std::string_view id,
                                 std::string_view deadline_id) {
  return change_task(service, id, [&](domain::Task& task) -> ServiceResult<Edit> {
    if (deadline_id.empty()) {
      task.deadline_id.reset();
      return Edit::Write;
    }
    store::StoreResult<domain::Deadline> deadline =
        service.repositories().deadlines().get(deadline_id);
    if (!deadline)
      return store_failure(std::move(deadline.error()));
    // Uses the project of the task just read under its lock, so a set_project on this task cannot
    // slip in between this check and the write.
    if (deadline->project_id != task.project_id)
      return invalid("deadline belongs to a different project");
    task.deadline_id = std::string(deadline_id);
    return Edit::Write;
  });
}

ServiceResult<void> set_group(const Service& service, std::string_view id,
                              std::string_view group_id) {
  return change_task(service, id, [&](domain::Task& task) -> ServiceResult<Edit> {
    if (group_id.empty()) {
      task.group_id.reset();
      return Edit::Write;
    }
    store::StoreResult<domain::TaskGroup> group =
        service.repositories().task_groups().get(group_id);
    // A group that cannot be read is an error here, whereas set_project just drops it: here the
    // caller asked for this very group.
    if (!group)
      return store_failure(std::move(group.error()));
    if (group->project_id != task.project_id)
      return invalid("group belongs to a different project");
    task.group_id = std::string(group_id);
    return Edit::Write;
  });
}

// Adds the dependency only if `id` cannot be reached from `depends_on_id` along existing
// dependencies, because such a path plus the new link would close a circle.
ServiceResult<void> add_dependency(const Service& service, std::string_view id,
                                   std::string_view depends_on_id) {
  if (id == depends_on_id)
    return invalid("a task cannot depend on itself");
  const store::TaskRepository& repository = service.repositories().tasks();
  return change_task(service, id, [&](domain::Task& task) -> ServiceResult<Edit> {
    // Adding a dependency twice succeeds without a write and keeps the list free of repeats.
    if (std::ranges::find(task.depends_on, depends_on_id) != task.depends_on.end())
      return Edit::Skip;
    // Needed although the search reads this task again: the search passes over tasks it cannot
    // read, so a missing one would otherwise be added.
    store::StoreResult<domain::Task> blocker = repository.get(depends_on_id);
    if (!blocker)
      return store_failure(std::move(blocker.error()));
    // Breadth-first over the dependency lists that can be read, each task once.
    std::deque<std::string> queue;
    queue.emplace_back(depends_on_id);
    std::set<std::string, std::less<>> visited;
    while (!queue.empty()) {
      std::string next = std::move(queue.front());
      queue.pop_front();
      // If A already depends on B, adding A to B starts the search at A, queues B from A's list
      // and then meets B, the task being changed, so the link is refused.
      if (next == id)
        return invalid("that would create a circular dependency");
      // A task reached by two paths is expanded once, and a circle already in the stored data
      // cannot keep the loop running.
      if (!visited.insert(next).second)
        continue;
      store::StoreResult<domain::Task> reached = repository.get(next);
      if (!reached)
        continue;  // an unreadable task ends that branch of the search, not the rule
      for (std::string& further : reached->depends_on)
        queue.push_back(std::move(further));
    }
    task.depends_on.emplace_back(depends_on_id);
    return Edit::Write;
  });
}

// The other task is not looked up, so a link to one that no longer exists can still be removed. If
// there was no such link, nothing is written.
ServiceResult<void> remove_dependency(const Service& service, std::string_view id,
                                      std::string_view depends_on_id) {
  return change_task(service, id, [&](domain::Task& task) -> ServiceResult<Edit> {
    if (std::erase(task.depends_on, depends_on_id) == 0)
      return Edit::Skip;
    return Edit::Write;
  });
}

ServiceResult<void> set_attributes(const Service& service, std::string_view id,
                                   gocompat::json::GoAnyMap attributes) {
  return change_task(service, id, [&](domain::Task& task) -> ServiceResult<Edit> {
    // Replaces the whole map and merges nothing. The argument is moved from, which works because
    // change_task calls the edit at most once.
    task.attributes = std::move(attributes);
    return Edit::Write;
  });
}

ServiceResult<void> remove(const Service& service, std::string_view id) {
  const store::TaskRepository& repository = service.repositories().tasks();
  {
    // Released at the end of this block, before the other tasks are locked one by one. If it were
    // held across that loop, two deletions of tasks that depend on each other could each wait for
    // the other's lock.
    RecordLocks::Guard guard = service.record_locks().lock(RecordKind::Task, id);
    store::StoreResult<void> removed = repository.remove(id);
    if (!removed)
      return store_failure(std::move(removed.error()));
  }
  // Listed after the removal, so the links are looked for among the tasks that remain.
  store::StoreResult<std::vector<domain::Task>> tasks = repository.list_all();
  if (!tasks)
    return store_failure(std::move(tasks.error()));
  // Used for the listed copy and again for the fresh one, as rewrite_matching needs.
  auto lists_it = [&](const domain::Task& task) {
    return std::ranges::find(task.depends_on, id) != task.depends_on.end();
  };
  return rewrite_matching(service, *tasks, lists_it,
                          [&](domain::Task& task) { std::erase(task.depends_on, id); });
}

ServiceResult<void> detach_project_tasks(const Service& service, std::string_view project_id) {
  // An empty id stands for "no project", and tasks without one have nothing to be detached from.
  if (project_id.empty())
    return {};
  const store::TaskRepository& repository = service.repositories().tasks();
  store::StoreResult<std::vector<domain::Task>> tasks = repository.list_for_project(project_id);
  if (!tasks)
    return store_failure(std::move(tasks.error()));
  // Each task once, in task order (two files may hold one id).
  std::vector<std::string> ids;
  ids.reserve(tasks->size());
  // Holds views into the strings of `tasks`, so it is emptied before the tasks are. `ids` has its
  // own copies and outlives both.
  std::unordered_set<std::string_view> seen;
  for (const domain::Task& task : *tasks) {
    if (seen.insert(task.id).second)
      ids.push_back(task.id);
  }
  seen.clear();
  // The batch below reads each task again by id, so the listed records need not stay in memory
  // with it.
  tasks->clear();
  // What set_project with an empty project does to each task, written in one batch instead of a
  // flushed file per task: a project may hold a hundred thousand of them. Every task's lock is
  // held meanwhile, so no change of a task read before the batch lands after it.
  std::vector<std::string> detached;
  {
    // The guards end with this block, after the batch has been written.
    std::vector<RecordLocks::Guard> guards = service.record_locks().lock_all(RecordKind::Task, ids);
    // The callback returns true for a task it changed. The ids that come back are the ones whose
    // reminders must follow, so a task that has moved elsewhere keeps its reminders where they
    // are.
    store::StoreResult<std::vector<std::string>> changed =
        repository.change_each(ids, [&](domain::Task& task) {
          // A task moved to another project since the listing stays there.
          if (task.project_id != project_id)
            return false;
          task.project_id.clear();
          task.group_id.reset();
          task.deadline_id.reset();
          return true;
        });
    if (!changed)
      return store_failure(std::move(changed.error()));
    detached = std::move(*changed);
  }
  // Outside the tasks' record locks: reminders are another kind.
  const store::ReminderRepository& reminders = service.repositories().reminders();
  // std::nullopt takes the reminders out of the project, as set_project does for an empty project
  // id. The first failure ends the loop.
  for (const std::string& id : detached) {
    if (store::StoreResult<void> moved = reminders.move_context_to_project(id, std::nullopt);
        !moved)
      return store_failure(std::move(moved.error()));
  }
  return {};
}

namespace {

// Clears `field` from every task whose field equals `id`.
ServiceResult<void> clear_refs(const Service& service, std::string_view id,
                               std::optional<std::string> domain::Task::*field) {
  // `field` is a pointer to member, so one function serves the group, status and deadline
  // references alike.
  store::StoreResult<std::vector<domain::Task>> tasks = service.repositories().tasks().list_all();
  if (!tasks)
    return store_failure(std::move(tasks.error()));
  // An absent reference compares unequal to every id, even an empty one, so tasks without the
  // reference are never rewritten.
  return rewrite_matching(
      service, *tasks, [&](const domain::Task& task) { return task.*field == id; },
      [&](domain::Task& task) { (task.*field).reset(); });
}

}  // namespace

ServiceResult<void> clear_group_refs(const Service& service, std::string_view group_id) {
  return clear_refs(service, group_id, &domain::Task::group_id);
}

// Once the status id is gone, only the start and done dates express the task's state, as after
// set_builtin_status.
ServiceResult<void> clear_status_refs(const Service& service, std::string_view status_id) {
  return clear_refs(service, status_id, &domain::Task::status_id);
}

ServiceResult<void> clear_deadline_refs(const Service& service, std::string_view deadline_id) {
  return clear_refs(service, deadline_id, &domain::Task::deadline_id);
}

}  // namespace service::tasks
