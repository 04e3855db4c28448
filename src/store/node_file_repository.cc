#include "store/node_file_repository.h"

#include <utility>

#include "store/per_project_file_repository.h"

namespace store {
namespace {

// The kind's folder inside each project folder.
template <class Record>
constexpr std::string_view kFolder = {};
template <>
constexpr std::string_view kFolder<domain::WikiPage> = "wiki";
template <>
constexpr std::string_view kFolder<domain::MeetingNote> = "meetings";

}  // namespace

template <class Record>
StoreResult<std::vector<Record>> NodeFileRepository<Record>::list(
    std::string_view project_id) const {
  return kinds::list_in_project<Record>(kind_, kFolder<Record>, project_id,
                                        kinds::LoadPolicy::kFolderOptional,
                                        [](Record& record) { record.nodes.clear(); });
}

template <class Record>
StoreResult<std::vector<Record>> NodeFileRepository<Record>::list_whole(
    std::string_view project_id) const {
  return kinds::list_in_project<Record>(kind_, kFolder<Record>, project_id,
                                        kinds::LoadPolicy::kFolderOptional, [](Record&) {});
}

template <class Record>
StoreResult<Record> NodeFileRepository<Record>::get(std::string_view id) const {
  return kinds::get_by_id<Record>(kind_, kFolder<Record>, id);
}

template <class Record>
StoreResult<Record> NodeFileRepository<Record>::create(Record record) const {
  return kinds::create_in_project(kind_, kFolder<Record>, std::move(record));
}

template <class Record>
StoreResult<Record> NodeFileRepository<Record>::update(Record record) const {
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
StoreResult<void> NodeFileRepository<Record>::remove(std::string_view id) const {
  return kinds::remove_by_id(kind_, kFolder<Record>, id);
}

template class NodeFileRepository<domain::WikiPage>;
template class NodeFileRepository<domain::MeetingNote>;

}  // namespace store
