#include "store/wiki_file_repository.h"

#include <utility>

#include "store/per_project_file_repository.h"

namespace store {
namespace {

constexpr std::string_view kFolder = "wiki";

}  // namespace

StoreResult<std::vector<domain::WikiPage>> WikiFileRepository::list(
    std::string_view project_id) const {
  return kinds::list_in_project<domain::WikiPage>(
      kind_, kFolder, project_id, kinds::LoadPolicy::kFolderOptional,
      [](domain::WikiPage& record) { record.nodes.clear(); });
}

StoreResult<domain::WikiPage> WikiFileRepository::get(std::string_view id) const {
  return kinds::get_by_id<domain::WikiPage>(kind_, kFolder, id);
}

StoreResult<domain::WikiPage> WikiFileRepository::create(domain::WikiPage record) const {
  return kinds::create_in_project(kind_, kFolder, std::move(record));
}

StoreResult<domain::WikiPage> WikiFileRepository::update(domain::WikiPage record) const {
  return kinds::update_in_project(kind_, kFolder, std::move(record),
                                  [](domain::WikiPage stored, domain::WikiPage& into) {
                                    into.created_at = stored.created_at;
                                    into.nodes = std::move(stored.nodes);
                                  });
}

StoreResult<domain::NodeList> WikiFileRepository::set_nodes(
    std::string_view id, domain::NodeList nodes,
    std::optional<gocompat::json::GoTime> updated_at) const {
  return kinds::set_nodes_by_id<domain::WikiPage>(kind_, kFolder, id, std::move(nodes), updated_at);
}

StoreResult<void> WikiFileRepository::remove(std::string_view id) const {
  return kinds::remove_by_id(kind_, kFolder, id);
}

}  // namespace store
