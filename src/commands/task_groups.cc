/*
 * Passes the task group commands on to the service's group rules and converts the results. The two
 * list commands meet in wire_list, and the commands that answer no record meet in done. In each
 * case an error becomes its display text.
 */
#include "commands/task_groups.h"

#include <utility>

#include "service/task_groups.h"

namespace commands::task_groups {
namespace {

namespace rules = ::service::task_groups;

// Takes the result by value, so the caller's temporary is owned here and its groups can be moved
// into the records one by one. The order is the service's, and an empty list is a success.
CommandResult<std::vector<TaskGroupDto>> wire_list(
    ::service::ServiceResult<std::vector<domain::TaskGroup>> groups) {
  if (!groups)
    return std::unexpected(groups.error().display());
  std::vector<TaskGroupDto> out;
  out.reserve(groups->size());
  for (domain::TaskGroup& group : *groups)
    out.push_back(TaskGroupDto::from_task_group(std::move(group)));
  return out;
}

// A success has no value to carry, so only the error side is converted to the string a
// CommandResult holds.
CommandResult<void> done(const ::service::ServiceResult<void>& result) {
  if (!result)
    return std::unexpected(result.error().display());
  return {};
}

}  // namespace

CommandResult<std::vector<TaskGroupDto>> list_task_groups(const AppState& state,
                                                          std::string_view project_id) {
  return wire_list(rules::list(state.services, project_id));
}

CommandResult<std::vector<TaskGroupDto>> list_all_task_groups(const AppState& state) {
  return wire_list(rules::list_all(state.services));
}

CommandResult<TaskGroupDto> create_task_group(const AppState& state, std::string_view project_id,
                                              std::string_view name) {
  auto group = rules::create(state.services, project_id, name);
  if (!group)
    return std::unexpected(group.error().display());
  return TaskGroupDto::from_task_group(std::move(*group));
}

CommandResult<void> rename_task_group(const AppState& state, std::string_view id,
                                      std::string_view name) {
  return done(rules::rename(state.services, id, name));
}

CommandResult<void> delete_task_group(const AppState& state, std::string_view id) {
  return done(rules::remove(state.services, id));
}

}  // namespace commands::task_groups
