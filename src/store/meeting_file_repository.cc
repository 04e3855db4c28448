/*
 * Stores meeting notes by handing each operation to the shared per-project steps, together with
 * the kind's store and its folder name. What is particular to notes lies in two callbacks: one
 * drops nodes from listed notes, the other keeps stored fields during an update.
 */
#include "store/meeting_file_repository.h"

#include <utility>

#include "store/per_project_file_repository.h"

namespace store {
namespace {

constexpr std::string_view kFolder = "meetings";

}  // namespace

StoreResult<std::vector<domain::MeetingNote>> MeetingFileRepository::list(
    std::string_view project_id) const {
  // The callback empties the nodes of a record it is given; get passes no such callback.
  return kinds::list_in_project<domain::MeetingNote>(
      kind_, kFolder, project_id, kinds::LoadPolicy::kFolderOptional,
      [](domain::MeetingNote& record) { record.nodes.clear(); });
}

StoreResult<domain::MeetingNote> MeetingFileRepository::get(std::string_view id) const {
  return kinds::get_by_id<domain::MeetingNote>(kind_, kFolder, id);
}

StoreResult<domain::MeetingNote> MeetingFileRepository::create(domain::MeetingNote record) const {
  return kinds::create_in_project(kind_, kFolder, std::move(record));
}

StoreResult<domain::MeetingNote> MeetingFileRepository::update(domain::MeetingNote record) const {
  // Creation time and nodes come from the stored note, overwriting whatever the caller put there.
  // A node change therefore has to go through set_nodes, not update.
  return kinds::update_in_project(kind_, kFolder, std::move(record),
                                  [](domain::MeetingNote stored, domain::MeetingNote& into) {
                                    into.created_at = stored.created_at;
                                    into.nodes = std::move(stored.nodes);
                                  });
}

StoreResult<domain::NodeList> MeetingFileRepository::set_nodes(
    std::string_view id, domain::NodeList nodes,
    std::optional<gocompat::json::GoTime> updated_at) const {
  return kinds::set_nodes_by_id<domain::MeetingNote>(kind_, kFolder, id, std::move(nodes),
                                                     updated_at);
}

StoreResult<void> MeetingFileRepository::remove(std::string_view id) const {
  return kinds::remove_by_id(kind_, kFolder, id);
}

}  // namespace store
