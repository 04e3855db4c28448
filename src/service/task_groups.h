#pragma once
// Task groups (per project) and custom statuses (global): listing, creating, renaming and
// deleting them; deleting one also clears it from every task that points at it.
// Names are trimmed; neither kind's names need be unique. All operations are safe from any
// number of threads.

#include <string_view>
#include <vector>

#include "service/service.h"
#include "service/service_error.h"
#include "store/records.h"

namespace service::task_groups {

// The project's groups, by name then id.
ServiceResult<std::vector<domain::TaskGroup>> list(const Service& service,
                                                   std::string_view project_id);

// Every group, by name then id.
ServiceResult<std::vector<domain::TaskGroup>> list_all(const Service& service);

// Fails with "name cannot be empty", then "a group needs a project" (the project id is not
// trimmed), then "not found" for a project that does not stand, before anything is written; the
// project's lock is held to the write (projects::hold_standing).
ServiceResult<domain::TaskGroup> create(const Service& service, std::string_view project_id,
                                        std::string_view name);

// "name cannot be empty" before the store is touched; a missing group is "not found".
ServiceResult<void> rename(const Service& service, std::string_view id, std::string_view name);

// Deletes the group (its error returned, no task touched), then clears it from every task.
ServiceResult<void> remove(const Service& service, std::string_view id);

// Deletes each group of the project as `remove` does, in list order; stops at the first error.
ServiceResult<void> delete_for_project(const Service& service, std::string_view project_id);

}  // namespace service::task_groups

namespace service::statuses {

// Every status, by name then id.
ServiceResult<std::vector<domain::Status>> list(const Service& service);

// Fails with "name cannot be empty" before anything is written.
ServiceResult<domain::Status> create(const Service& service, std::string_view name);

// "name cannot be empty" before the store is touched; a missing status is "not found".
ServiceResult<void> rename(const Service& service, std::string_view id, std::string_view name);

// Deletes the status (its error returned, no task touched), then clears it from every task.
ServiceResult<void> remove(const Service& service, std::string_view id);

}  // namespace service::statuses
