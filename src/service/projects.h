#pragma once
// The project rules: listing, creating, renaming and deleting projects (with what hangs on
// them), the project image, its headline deadline and the sections it shows.
//
// Rules that change one project read it, change fields and write it back under the project's
// record lock, so two of them at once never undo each other. All operations are safe from any
// number of threads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/service.h"
#include "service/service_error.h"
#include "store/records.h"

namespace service::projects {

// Every project in store order (creation instant, then id), node lists empty.
ServiceResult<std::vector<domain::Project>> list(const Service& service);

// Creates a project with a new id, the trimmed name, no image, no headline deadline and the
// sections ["wiki"]. Fails with "project name cannot be empty" before anything is written.
ServiceResult<domain::Project> create(const Service& service, std::string_view name);

// "project name cannot be empty" before the store is touched; a missing project is "not found".
ServiceResult<void> rename(const Service& service, std::string_view id, std::string_view name);

// Deletes the project, holding its lock (see hold_standing) throughout: it is read first and a
// missing one fails with "not found" before anything changes. Then, in order, its tasks are moved
// to no project (their group and deadline cleared, their context's reminders following them), its
// folder goes with every per-project record and attachment, its reminders are deleted (a reminder
// that cannot be removed fails the operation) and so are its task groups. The first failure ends
// it; earlier steps stay.
ServiceResult<void> remove(const Service& service, std::string_view id);

// The lock of project `id`, held, while the project stands; "not found" (and nothing held) when
// its folder holds no project.json. The project's deletion holds this lock from its look for
// the project to its last step, so a task or group written naming the project while the lock is
// held is one the deletion sees; one written after it finds the project gone. Lock order: a
// project's lock comes before any task's lock; nothing that holds a task's lock asks for it.
ServiceResult<RecordLocks::Guard> hold_standing(const Service& service, std::string_view id);

ServiceResult<void> clear_image(const Service& service, std::string_view id);

// Sets the headline deadline (absent clears it); the deadline is not looked up.
ServiceResult<void> set_deadline(const Service& service, std::string_view id,
                                 std::optional<std::string> deadline_id);

// Stores the sections named by `sections` once each, in canonical order; other words are
// dropped and an empty list is kept as an empty, present list.
ServiceResult<domain::Project> set_sections(const Service& service, std::string_view id,
                                            const std::vector<std::string>& sections);

// Reads the picture at `path` (see read_image_file: at most 5 MB, regular files only) and
// stores it as a data URL whose media type comes from the path's extension.
ServiceResult<domain::Project> set_image_from_file(const Service& service, std::string_view id,
                                                   const std::string& path);

// Clears the headline deadline of every project that shows `deadline_id` (any project may show
// any deadline); only those projects are written.
ServiceResult<void> clear_deadline_refs(const Service& service, std::string_view deadline_id);

}  // namespace service::projects
