/*
 * Binds the shared record operations in kinds to domain::Actor. Each method passes on the kind
 * store, the folder name and its argument, and returns the result unchanged, so errors reach the
 * caller as the shared code made them.
 */
#include "store/actor_file_repository.h"

#include <utility>

#include "store/per_project_file_repository.h"

namespace store {
namespace {

constexpr std::string_view kFolder = "actors";

}  // namespace

StoreResult<std::vector<domain::Actor>> ActorFileRepository::list(
    std::string_view project_id) const {
  return kinds::list_in_project<domain::Actor>(kind_, kFolder, project_id,
                                               kinds::LoadPolicy::kFolderOptional,
                                               kinds::whole_record<domain::Actor>);
}

StoreResult<domain::Actor> ActorFileRepository::get(std::string_view id) const {
  return kinds::get_by_id<domain::Actor>(kind_, kFolder, id);
}

StoreResult<domain::Actor> ActorFileRepository::create(domain::Actor record) const {
  return kinds::create_in_project(kind_, kFolder, std::move(record));
}

StoreResult<domain::Actor> ActorFileRepository::update(domain::Actor record) const {
  // The callback gets the stored record and the one to be written. Only created_at is carried
  // over, so a value the caller put there is overwritten.
  return kinds::update_in_project(
      kind_, kFolder, std::move(record),
      [](domain::Actor stored, domain::Actor& into) { into.created_at = stored.created_at; });
}

StoreResult<void> ActorFileRepository::remove(std::string_view id) const {
  return kinds::remove_by_id(kind_, kFolder, id);
}

}  // namespace store
