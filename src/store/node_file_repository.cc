/*
 * Implements storage for records that carry a node list, once for wiki pages and once for meeting
 * notes. Each method picks the folder name by record type and passes it with the kind's store to
 * the shared per-project steps. Lists can leave the nodes out, an update keeps the stored ones,
 * and nodes are changed through separate methods, so editing a title cannot overwrite a record's
 * content.
 */
#include "store/node_file_repository.h"

#include <utility>

#include "store/per_project_file_repository.h"

namespace store {
namespace {

// The kind's folder inside each project folder.
template <class Record>
constexpr std::string_view kFolder = {};
// Chosen at compile time by record type. A further type needs its own specialisation here, an
// overload of without_nodes and an explicit instantiation at the end.
template <>
constexpr std::string_view kFolder<domain::WikiPage> = "wiki";
template <>
constexpr std::string_view kFolder<domain::MeetingNote> = "meetings";

// The record as lists show it: every field but the nodes, which are not copied.
domain::WikiPage without_nodes(const domain::WikiPage& page) {
  // Fields are copied by name, so a field added to the record must be added here as well, or lists
  // will show its default value.
  return {.id = page.id,
          .project_id = page.project_id,
          .parent_page_id = page.parent_page_id,
          .title = page.title,
          .position = page.position,
          .created_at = page.created_at,
          .updated_at = page.updated_at,
          .nodes = {}};
}
domain::MeetingNote without_nodes(const domain::MeetingNote& note) {
  return {.id = note.id,
          .project_id = note.project_id,
          .title = note.title,
          .date = note.date,
          .created_at = note.created_at,
          .updated_at = note.updated_at,
          .nodes = {}};
}

}  // namespace

template <class Record>
StoreResult<std::vector<Record>> NodeFileRepository<Record>::list(
    std::string_view project_id) const {
  // The callback gets a const reference and builds a new record, so the source keeps its nodes and
  // a long node list costs nothing to skip.
  return kinds::list_in_project<Record>(kind_, kFolder<Record>, project_id,
                                        kinds::LoadPolicy::kFolderOptional,
                                        [](const Record& record) { return without_nodes(record); });
}

template <class Record>
StoreResult<std::vector<Record>> NodeFileRepository<Record>::list_whole(
    std::string_view project_id) const {
  // Differs from list only in the last argument, which takes the place of the node-dropping
  // callback.
  return kinds::list_in_project<Record>(kind_, kFolder<Record>, project_id,
                                        kinds::LoadPolicy::kFolderOptional,
                                        kinds::whole_record<Record>);
}

template <class Record>
StoreResult<Record> NodeFileRepository<Record>::get(std::string_view id) const {
  return kinds::get_by_id<Record>(kind_, kFolder<Record>, id);
}

template <class Record>
StoreResult<std::vector<Record>> NodeFileRepository<Record>::get_each(
    std::span<const std::string> ids) const {
  return kinds::get_each_by_id<Record>(kind_, kFolder<Record>, ids);
}

template <class Record>
StoreResult<std::vector<std::shared_ptr<const Record>>> NodeFileRepository<Record>::get_each_shared(
    std::span<const std::string> ids) const {
  // Hands out pointers to const records, so callers can read them but not change them through the
  // pointer; get_each returns records by value instead.
  return kinds::get_each_shared_by_id<Record>(kind_, kFolder<Record>, ids);
}

template <class Record>
StoreResult<Record> NodeFileRepository<Record>::create(Record record) const {
  return kinds::create_in_project(kind_, kFolder<Record>, std::move(record));
}

template <class Record>
StoreResult<Record> NodeFileRepository<Record>::update(Record record) const {
  // stored is taken by value, so its nodes can be moved out without another copy. Both assignments
  // replace what the caller sent in those two fields.
  return kinds::update_in_project(kind_, kFolder<Record>, std::move(record),
                                  [](Record stored, Record& into) {
                                    into.created_at = stored.created_at;
                                    into.nodes = std::move(stored.nodes);
                                  });
}

template <class Record>
StoreResult<domain::NodeList> NodeFileRepository<Record>::set_nodes(
    std::string_view id, domain::NodeList nodes,
    std::optional<gocompat::json::GoTime> updated_at) const {
  return kinds::set_nodes_by_id<Record>(kind_, kFolder<Record>, id, std::move(nodes), updated_at);
}

template <class Record>
StoreResult<bool> NodeFileRepository<Record>::change_nodes(std::string_view id,
                                                           const NodeListChange& change) const {
  // The caller's change is passed on by reference, whereas set_nodes takes a complete replacement
  // list.
  return kinds::change_nodes_by_id<Record>(kind_, kFolder<Record>, id, change);
}

template <class Record>
StoreResult<void> NodeFileRepository<Record>::remove(std::string_view id) const {
  return kinds::remove_by_id(kind_, kFolder<Record>, id);
}

// The member bodies are visible only in this source file, so these instantiations supply the code
// that other translation units link against.
template class NodeFileRepository<domain::WikiPage>;
template class NodeFileRepository<domain::MeetingNote>;

}  // namespace store
