/*
 * Searches the project folders for the one whose `owner_folder` holds the owner's id.
 * owner_project leaves an absent owner as an empty optional; require_owner_project builds on it
 * for callers that need a project, turning that empty answer into an Other error.
 */
#include "store/per_project_file_repository.h"

#include "json/text.h"

namespace store::kinds {

StoreResult<std::optional<std::string>> owner_project(const KindStore& kind,
                                                      std::string_view owner_folder,
                                                      std::string_view owner_id) {
  if (!is_plain_id(owner_id))
    return not_found();
  return find_project_of(kind.folder(), owner_folder, owner_id);
}

StoreResult<std::string> require_owner_project(const KindStore& kind, std::string_view owner_folder,
                                               std::string_view owner_id, std::string_view label) {
  auto project = owner_project(kind, owner_folder, owner_id);
  if (!project)
    return std::unexpected(std::move(project.error()));
  // An id that is not plain has already left above as NotFound.
  if (!project->has_value()) {
    std::string message(label);
    message += ' ';
    message += gocompat::strings::quote(owner_id);
    message += " not found in any project";
    return std::unexpected(StoreError::Other{domain::DomainError{std::move(message)}});
  }
  return std::move(**project);
}

}  // namespace store::kinds
