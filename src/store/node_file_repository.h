#pragma once
// The file repository of a per-project kind whose records own nodes and that
// has no operations beyond NodeRepository's: "{id}.json" in the kind's folder
// of the project's folder (store/wiki_file_repository.h,
// store/meeting_file_repository.h). Listed without their nodes in the kind's
// list order; update keeps the stored createdAt and nodes.
//
// Reads hold the kind's lock shared, changes hold it exclusively. A record
// found by id alone is looked for in the project folders (sub-folders holding
// "project.json") in byte order; update looks only in the project that the
// given record names. Ids and project ids that are not plain path elements
// give NotFound with no file-system call. Safe from any number of threads.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/go_time.h"
#include "store/kind_store.h"
#include "store/node_repository.h"
#include "store/records.h"
#include "store/store_error.h"
#include "store/wiki_repository.h"

namespace store {

// The interface a kind's NodeFileRepository serves.
template <class Record>
struct NodeInterface {
  using type = NodeRepository<Record>;
};
template <>
struct NodeInterface<domain::WikiPage> {
  using type = WikiRepository;
};

// Made for domain::WikiPage and domain::MeetingNote (node_file_repository.cc);
// the wiki's own steps are WikiFileRepository's (store/wiki_file_repository.h).
template <class Record>
class NodeFileRepository : public NodeInterface<Record>::type {
 public:
  // REQUIRES: `kind` (folder: the data folder; with a clock) outlives this.
  explicit NodeFileRepository(const KindStore& kind) : kind_(kind) {}
  NodeFileRepository(const NodeFileRepository&) = delete;
  NodeFileRepository& operator=(const NodeFileRepository&) = delete;

  // The project's records; an empty list when it has no folder of the kind.
  // Io with the folder's path when it cannot be listed; the first file that
  // cannot be read or decoded fails the list with its error.
  StoreResult<std::vector<Record>> list(std::string_view project_id) const override;
  // NotFound when no project holds it; Io or Decode with the file's path.
  StoreResult<Record> get(std::string_view id) const override;
  // As `list`, each record whole as its listed file holds it.
  StoreResult<std::vector<Record>> list_whole(std::string_view project_id) const override;
  // As `get` of each id in turn, under one hold of the lock, the project
  // folders and each project's kind folder listed once for all ids.
  StoreResult<std::vector<Record>> get_each(std::span<const std::string> ids) const override;
  // As `get_each`, the records kept in the kind's memory shared, not copied.
  StoreResult<std::vector<std::shared_ptr<const Record>>> get_each_shared(
      std::span<const std::string> ids) const override;
  // Fills an empty id, stamps createdAt = updatedAt, makes the folder (Io
  // with its path) and writes the file; a record of the same id is replaced.
  StoreResult<Record> create(Record record) const override;
  // The read's error (NotFound when the file is not in the named project) is
  // returned and nothing is written; updatedAt comes from the clock.
  StoreResult<Record> update(Record record) const override;
  // Replaces the nodes; updatedAt becomes `updated_at` when given, else stays.
  StoreResult<domain::NodeList> set_nodes(
      std::string_view id, domain::NodeList nodes,
      std::optional<gocompat::json::GoTime> updated_at) const override;
  // Changes the record it keeps in place (kinds::change_nodes_at).
  StoreResult<bool> change_nodes(std::string_view id, const NodeListChange& change) const override;
  // NotFound when no project holds it or the file is gone; Io with the
  // path for any other removal failure.
  StoreResult<void> remove(std::string_view id) const override;

 protected:
  const KindStore& kind() const { return kind_; }

 private:
  const KindStore& kind_;
};

extern template class NodeFileRepository<domain::WikiPage>;
extern template class NodeFileRepository<domain::MeetingNote>;

}  // namespace store
