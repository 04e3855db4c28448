/*
 * Carries out a project's stand-up operations through the service's repositories and turns store
 * results into service results. Finding by day and creating check the project id first, while
 * listing and removing pass their arguments straight on. No state is kept between calls.
 */
#include "service/standups.h"

namespace service::standups {

ServiceResult<std::vector<domain::Standup>> list(const Service& service,
                                                 std::string_view project_id) {
  return from_store(service.repositories().standups().list(project_id));
}

ServiceResult<std::optional<domain::Standup>> get_day(const Service& service,
                                                      std::string_view project_id,
                                                      const domain::Day& day) {
  if (project_id.empty())
    return invalid("a standup belongs to a project");
  auto found = service.repositories().standups().find_by_day(project_id, day);
  // Not found becomes a success holding an empty optional, so callers check two layers: the result
  // for failure, then the optional for absence. Other store errors stay errors.
  if (!found) {
    if (found.error().is<store::StoreError::NotFound>())
      return std::optional<domain::Standup>();
    return store_failure(std::move(found.error()));
  }
  return std::optional<domain::Standup>(std::move(*found));
}

ServiceResult<domain::Standup> create(const Service& service, std::string_view project_id,
                                      const domain::Day& day) {
  if (project_id.empty())
    return invalid("a standup belongs to a project");
  domain::Day today = domain::day::from_go_time(service.clock().now());
  if (auto allowed = domain::day::check_standup_day(day, today); !allowed)
    return std::unexpected(ServiceError(std::move(allowed.error())));
  domain::Standup standup;
  standup.project_id = std::string(project_id);
  standup.day = day;
  // No lookup for an existing stand-up comes first. The store's create decides on duplicates, so
  // two callers racing for one day cannot both pass an earlier check here.
  return from_store(service.repositories().standups().create(std::move(standup)));
}

ServiceResult<void> remove(const Service& service, std::string_view id) {
  return from_store(service.repositories().standups().remove(id));
}

}  // namespace service::standups
