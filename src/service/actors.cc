/*
 * Checks and shapes actor records on their way between callers and the store. Listing, reading and
 * removal pass straight through, with the store's answer converted by from_store. Creation and
 * update first trim the names and refuse an empty first one. Only update reads a record before
 * writing it, so only update takes the record lock.
 */
#include "service/actors.h"

#include "service/white_space.h"

namespace service::actors {

ServiceResult<std::vector<domain::Actor>> list(const Service& service,
                                               std::string_view project_id) {
  return from_store(service.repositories().actors().list(project_id));
}

ServiceResult<domain::Actor> get(const Service& service, std::string_view id) {
  return from_store(service.repositories().actors().get(id));
}

ServiceResult<domain::Actor> create(const Service& service, std::string_view project_id,
                                    std::string_view name, std::string_view last_name) {
  std::string_view trimmed = trim_white_space(name);
  if (trimmed.empty())
    return invalid("name cannot be empty");
  domain::Actor actor;
  actor.project_id = std::string(project_id);
  actor.name = std::string(trimmed);
  actor.last_name = std::string(trim_white_space(last_name));
  // Present but empty, so that the attributes read as {} and not as absent.
  actor.attributes = gocompat::json::GoAnyMap{};
  return from_store(service.repositories().actors().create(std::move(actor)));
}

ServiceResult<void> update(const Service& service, std::string_view id, std::string_view name,
                           std::string_view last_name, gocompat::json::ContentMap attributes) {
  std::string_view trimmed = trim_white_space(name);
  if (trimmed.empty())
    return invalid("name cannot be empty");
  // Held until return, so the read, the change and the write below form one step and two updates
  // of one actor cannot mix their fields.
  RecordLocks::Guard guard = service.record_locks().lock(RecordKind::Actor, id);
  auto actor = service.repositories().actors().get(id);
  if (!actor)
    return store_failure(std::move(actor.error()));
  // Only the names and attributes change; the other fields, such as project_id, are written back
  // as they were read.
  actor->name = std::string(trimmed);
  actor->last_name = std::string(trim_white_space(last_name));
  actor->attributes = attributes ? std::move(attributes) : gocompat::json::GoAnyMap{};
  auto written = service.repositories().actors().update(std::move(*actor));
  if (!written)
    return store_failure(std::move(written.error()));
  return {};
}

ServiceResult<void> remove(const Service& service, std::string_view id) {
  return from_store(service.repositories().actors().remove(id));
}

}  // namespace service::actors
