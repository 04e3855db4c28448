/*
 * Carries out the actor commands by calling the service's actor operations and translating what
 * comes back: a domain actor becomes a wire record, a service error becomes its display text.
 * Calls that answer a single actor share one translation, the list converts its elements itself,
 * and update and delete, which answer no value, go through `from_service`. Nothing is kept between
 * calls.
 */
#include "commands/actors.h"

#include <utility>

#include "service/actors.h"

namespace commands::actors {
namespace {

using service::ServiceResult;

// Takes the result by value, so the actor inside can be handed on by move instead of being copied.
CommandResult<ActorDto> one(ServiceResult<domain::Actor> actor) {
  if (!actor)
    return std::unexpected(actor.error().display());
  return ActorDto::from_actor(std::move(*actor));
}

}  // namespace

CommandResult<std::vector<ActorDto>> list_actors(const service::Service& services,
                                                 std::string_view project_id) {
  auto listed = service::actors::list(services, project_id);
  if (!listed)
    return std::unexpected(listed.error().display());
  std::vector<ActorDto> answer;
  answer.reserve(listed->size());
  // The reference is not const so that each actor can be moved out; `listed` is local and not read
  // again. The service's order is kept.
  for (domain::Actor& actor : *listed)
    answer.push_back(ActorDto::from_actor(std::move(actor)));
  return answer;
}

CommandResult<ActorDto> get_actor(const service::Service& services, std::string_view id) {
  return one(service::actors::get(services, id));
}

CommandResult<ActorDto> create_actor(const service::Service& services, std::string_view project_id,
                                     std::string_view name, std::string_view last_name) {
  return one(service::actors::create(services, project_id, name, last_name));
}

CommandResult<void> update_actor(const service::Service& services, std::string_view id,
                                 std::string_view name, std::string_view last_name,
                                 gocompat::json::ContentMap attributes) {
  return from_service(
      service::actors::update(services, id, name, last_name, std::move(attributes)));
}

CommandResult<void> delete_actor(const service::Service& services, std::string_view id) {
  return from_service(service::actors::remove(services, id));
}

}  // namespace commands::actors
