/*
 * Manages task groups and statuses in the same way: names are trimmed and refused when empty, then
 * the record goes to its repository. Removing either kind takes two steps, first the record and
 * then the task references to it, and clearing out a project repeats that for each of its groups.
 * Creating a group also holds its project, which statuses do not have.
 */
#include "service/task_groups.h"

#include <string>
#include <utility>

#include "service/projects.h"
#include "service/tasks/tasks.h"
#include "service/white_space.h"

namespace service {
namespace {

// Shared by create and rename of both kinds, so a blank name is refused in the same words
// everywhere.
constexpr std::string_view kNameEmpty = "name cannot be empty";

}  // namespace

namespace task_groups {

ServiceResult<std::vector<domain::TaskGroup>> list(const Service& service,
                                                   std::string_view project_id) {
  return from_store(service.repositories().task_groups().list_for_project(project_id));
}

ServiceResult<std::vector<domain::TaskGroup>> list_all(const Service& service) {
  return from_store(service.repositories().task_groups().list_all());
}

ServiceResult<domain::TaskGroup> create(const Service& service, std::string_view project_id,
                                        std::string_view name) {
  std::string_view trimmed = trim_white_space(name);
  if (trimmed.empty())
    return invalid(std::string(kNameEmpty));
  if (project_id.empty())
    return invalid("a group needs a project");
  // The guard inside `project` is not read again, but it must live until the function returns.
  // Letting it go earlier would end the hold before the group is written, when the project might
  // no longer stand.
  ServiceResult<RecordLocks::Guard> project = projects::hold_standing(service, project_id);
  if (!project)
    return std::unexpected(std::move(project.error()));
  // The id is left empty here, so callers take it from the record that the store returns.
  domain::TaskGroup group{"", std::string(project_id), std::string(trimmed)};
  return from_store(service.repositories().task_groups().create(std::move(group)));
}

ServiceResult<void> rename(const Service& service, std::string_view id, std::string_view name) {
  std::string_view trimmed = trim_white_space(name);
  if (trimmed.empty())
    return invalid(std::string(kNameEmpty));
  return from_store(service.repositories().task_groups().rename(id, std::string(trimmed)));
}

ServiceResult<void> remove(const Service& service, std::string_view id) {
  ServiceResult<void> removed = from_store(service.repositories().task_groups().remove(id));
  if (!removed)
    return removed;
  // An error from this step comes back after the group is already deleted, so a failed remove does
  // not mean that nothing changed.
  return tasks::clear_group_refs(service, id);
}

ServiceResult<void> delete_for_project(const Service& service, std::string_view project_id) {
  ServiceResult<std::vector<domain::TaskGroup>> groups = list(service, project_id);
  if (!groups)
    return std::unexpected(std::move(groups.error()));
  // Nothing is rolled back. If the second of three groups fails, the first stays deleted and the
  // third is not tried. A project without groups skips the loop and succeeds.
  for (const domain::TaskGroup& group : *groups) {
    ServiceResult<void> removed = remove(service, group.id);
    if (!removed)
      return removed;
  }
  return {};
}

}  // namespace task_groups

namespace statuses {

ServiceResult<std::vector<domain::Status>> list(const Service& service) {
  return from_store(service.repositories().statuses().list());
}

ServiceResult<domain::Status> create(const Service& service, std::string_view name) {
  std::string_view trimmed = trim_white_space(name);
  if (trimmed.empty())
    return invalid(std::string(kNameEmpty));
  domain::Status status{"", std::string(trimmed)};
  return from_store(service.repositories().statuses().create(std::move(status)));
}

ServiceResult<void> rename(const Service& service, std::string_view id, std::string_view name) {
  std::string_view trimmed = trim_white_space(name);
  if (trimmed.empty())
    return invalid(std::string(kNameEmpty));
  return from_store(service.repositories().statuses().rename(id, std::string(trimmed)));
}

ServiceResult<void> remove(const Service& service, std::string_view id) {
  ServiceResult<void> removed = from_store(service.repositories().statuses().remove(id));
  if (!removed)
    return removed;
  // As with groups, an error here is returned with the status already gone.
  return tasks::clear_status_refs(service, id);
}

}  // namespace statuses
}  // namespace service
