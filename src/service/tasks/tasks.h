#pragma once
// The task rules: creating tasks and changing their title, status, progress, priority, dates,
// project, deadline, group, dependencies and attributes; listing, deleting, and clearing
// references to records that go away.
//
// Every rule that changes one task reads it, changes fields in memory and writes it back while
// holding that task's record lock (Service::record_locks), so two rules changing the same task
// at once never undo each other's fields. Everything else is one repository call per step;
// each operation stops at its first error, and what it wrote before stays written. Store errors
// are passed on unchanged. All operations are safe from any number of threads.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/go_any.h"
#include "json/go_time.h"
#include "service/service.h"
#include "service/service_error.h"
#include "store/priority.h"
#include "store/records.h"

namespace service::tasks {

// The built-in progress of a task: neither date set, started, or started and done.
enum class BuiltinStatus { Todo, Doing, Done };

// Creates a task with the trimmed title, priority "none", no references and, when `start_now`,
// started at the clock's now. The store assigns id, position and times. Fails with
// "title cannot be empty" before anything is written, then with "not found" when `project_id` is
// not empty and names no project that stands (projects::hold_standing, held to the write).
ServiceResult<domain::Task> create(const Service& service, std::string_view project_id,
                                   std::string_view title, bool start_now);

// Every task in task order.
ServiceResult<std::vector<domain::Task>> list(const Service& service);
// As `list`, the tasks shared with the store's memory, for answers that only read them.
ServiceResult<std::vector<std::shared_ptr<const domain::Task>>> list_shared(const Service& service);

// Sets the trimmed title; "title cannot be empty" before any read.
ServiceResult<void> update_title(const Service& service, std::string_view id,
                                 std::string_view title);

// Sets the custom status (empty: none). The status is not looked up.
ServiceResult<void> set_status(const Service& service, std::string_view id,
                               std::string_view status_id);

// Drops the custom status and sets the dates of the built-in progress: todo clears both, doing
// keeps or sets the start and clears done, done keeps or sets both and moves a start whose day
// lies after the done day onto the done instant.
ServiceResult<void> set_builtin_status(const Service& service, std::string_view id,
                                       BuiltinStatus status);

ServiceResult<void> set_priority(const Service& service, std::string_view id,
                                 domain::Priority priority);

// Sets the start (absent clears start and done). Fails with "start date cannot be after the end
// date" when its day, in its own offset, comes after the done day in the done instant's offset.
ServiceResult<void> set_started_at(const Service& service, std::string_view id,
                                   std::optional<gocompat::json::GoTime> start);

// Sets the done instant (absent clears it and keeps the start); a task without a start is
// started at the same instant. Fails with "end date cannot be before the start date" when the
// start's day comes after the done day.
ServiceResult<void> set_done_at(const Service& service, std::string_view id,
                                std::optional<gocompat::json::GoTime> done);

// Moves the task to `project_id` (empty: no project). A group or deadline of another project is
// cleared; the name of a cleared group is returned (else the empty text). Then the reminders of
// the task's context follow it. Moving to the task's own project writes nothing. A project that
// does not stand fails with "not found" before the task is read (projects::hold_standing, held
// to the end).
ServiceResult<std::string> set_project(const Service& service, std::string_view id,
                                       std::string_view project_id);

// Sets the deadline (empty: none); one of another project fails with "deadline belongs to a
// different project", a missing one with "not found".
ServiceResult<void> set_deadline(const Service& service, std::string_view id,
                                 std::string_view deadline_id);

// Sets the group (empty: none); one of another project fails with "group belongs to a
// different project", a missing one with "not found".
ServiceResult<void> set_group(const Service& service, std::string_view id,
                              std::string_view group_id);

// Makes the task wait for `depends_on_id`. Fails with "a task cannot depend on itself" before
// any read, "that would create a circular dependency" when `id` is reachable from it through the
// dependency lists that can be read; an existing dependency writes nothing.
ServiceResult<void> add_dependency(const Service& service, std::string_view id,
                                   std::string_view depends_on_id);

// Removes every occurrence of `depends_on_id`; writes nothing when there is none.
ServiceResult<void> remove_dependency(const Service& service, std::string_view id,
                                      std::string_view depends_on_id);

// Replaces the attributes as a whole.
ServiceResult<void> set_attributes(const Service& service, std::string_view id,
                                   gocompat::json::GoAnyMap attributes);

// Deletes the task, then removes its id from every other task's dependencies (only those tasks
// are written). Reminders and other records that mention it are left alone.
ServiceResult<void> remove(const Service& service, std::string_view id);

// Moves every task of the project to no project (an empty id does nothing); a task listed in it
// and moved elsewhere before its lock was taken stays where it went.
ServiceResult<void> detach_project_tasks(const Service& service, std::string_view project_id);

// Clear the group, custom status or deadline from every task that names it; only those tasks
// are written.
ServiceResult<void> clear_group_refs(const Service& service, std::string_view group_id);
ServiceResult<void> clear_status_refs(const Service& service, std::string_view status_id);
ServiceResult<void> clear_deadline_refs(const Service& service, std::string_view deadline_id);

}  // namespace service::tasks
