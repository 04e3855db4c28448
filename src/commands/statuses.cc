/*
 * Passes the status commands on to the service's status rules and turns records into StatusDto and
 * errors into their display text.
 */
#include "commands/statuses.h"

#include <utility>

#include "service/task_groups.h"

namespace commands::statuses {
namespace {

namespace rules = ::service::statuses;

// Shared by the commands that answer no record: only the error needs converting, from the
// service's type to the string a CommandResult holds.
CommandResult<void> done(const ::service::ServiceResult<void>& result) {
  if (!result)
    return std::unexpected(result.error().display());
  return {};
}

}  // namespace

CommandResult<std::vector<StatusDto>> list_statuses(const AppState& state) {
  auto statuses = rules::list(state.services);
  if (!statuses)
    return std::unexpected(statuses.error().display());
  std::vector<StatusDto> out;
  out.reserve(statuses->size());
  // Nothing is sorted here, so the answer keeps the order the service gave; the mutable reference
  // lets each record be moved out.
  for (domain::Status& status : *statuses)
    out.push_back(StatusDto::from_status(std::move(status)));
  return out;
}

CommandResult<StatusDto> create_status(const AppState& state, std::string_view name) {
  auto status = rules::create(state.services, name);
  if (!status)
    return std::unexpected(status.error().display());
  return StatusDto::from_status(std::move(*status));
}

CommandResult<void> rename_status(const AppState& state, std::string_view id,
                                  std::string_view name) {
  return done(rules::rename(state.services, id, name));
}

CommandResult<void> delete_status(const AppState& state, std::string_view id) {
  return done(rules::remove(state.services, id));
}

}  // namespace commands::statuses
