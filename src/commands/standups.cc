/*
 * Turns the arguments of the stand-up commands into service calls and the outcomes into wire
 * records. Where a call names a day, domain::day::parse runs first and its failure ends the call,
 * so a bad day is reported even when the project is bad too. Errors from the service leave as
 * their display text.
 */
#include "commands/standups.h"

#include <utility>

#include "service/standups.h"
#include "store/day.h"

namespace commands::standups {

CommandResult<std::vector<StandupDto>> list_standups(const service::Service& services,
                                                     std::string_view project_id) {
  auto listed = service::standups::list(services, project_id);
  if (!listed)
    return std::unexpected(listed.error().display());
  std::vector<StandupDto> answer;
  answer.reserve(listed->size());
  // The loop variable is a mutable reference so that each record can be moved out; the service's
  // list is spent afterwards.
  for (domain::Standup& standup : *listed)
    answer.push_back(StandupDto::from_standup(std::move(standup)));
  return answer;
}

CommandResult<StandupDto> create_standup(const service::Service& services,
                                         std::string_view project_id, std::string_view day) {
  auto parsed = domain::day::parse(day);
  if (!parsed)
    return std::unexpected(std::move(parsed.error().message));
  auto created = service::standups::create(services, project_id, *parsed);
  if (!created)
    return std::unexpected(created.error().display());
  return StandupDto::from_standup(std::move(*created));
}

CommandResult<std::optional<StandupDto>> get_standup_day(const service::Service& services,
                                                         std::string_view project_id,
                                                         std::string_view day) {
  auto parsed = domain::day::parse(day);
  if (!parsed)
    return std::unexpected(std::move(parsed.error().message));
  auto found = service::standups::get_day(services, project_id, *parsed);
  if (!found)
    return std::unexpected(found.error().display());
  // Two layers are unwrapped: the outer one tells whether the lookup worked, the inner one whether
  // the day has a stand-up. A day without one is a success holding nullopt, not an error.
  if (!found->has_value())
    return std::optional<StandupDto>();
  return std::optional<StandupDto>(StandupDto::from_standup(std::move(**found)));
}

CommandResult<void> delete_standup(const service::Service& services, std::string_view id) {
  if (auto removed = service::standups::remove(services, id); !removed)
    return std::unexpected(removed.error().display());
  return {};
}

}  // namespace commands::standups
