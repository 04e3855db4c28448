#pragma once
// The operations that the per-project kinds whose records own a node list
// (wiki pages, meeting notes, topics) have in common; the contract every
// repository keeps is set out in store/repositories.h.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/go_time.h"
#include "store/records.h"
#include "store/store_error.h"

namespace store {

// What a change of a record's node list in place (NodeRepository::change_nodes) works on and
// tells back.
struct NodeListEdit {
  // The stored list, entries and nested children as read; the change alters it where it is.
  domain::NodeList& nodes;
  // The index, in the changed list, of every entry the change added or gave a text, content or
  // time of its own (not one moved from another entry of the list). Positions are numbers that
  // the file holds exactly and need no naming; nor do entries only moved or removed.
  std::vector<std::size_t> touched = {};
  // What the record's updatedAt becomes; absent: it stays.
  std::optional<gocompat::json::GoTime> updated_at = std::nullopt;
};

// Changes the list and answers true to have the record written; or answers false, having left
// the list exactly as it was, and nothing is written.
using NodeListChange = std::function<bool(NodeListEdit&)>;

// `Record` has an id, a projectId, createdAt, updatedAt and nodes.
template <class Record>
class NodeRepository {
 public:
  virtual ~NodeRepository() = default;

  // The project's records in the kind's list order, without their nodes (and
  // whatever else the kind leaves out of listings).
  virtual StoreResult<std::vector<Record>> list(std::string_view project_id) const = 0;
  // The record of that id in the first project folder holding it, whole.
  virtual StoreResult<Record> get(std::string_view id) const = 0;
  // The project's records in `list`'s order, each whole, for searches over
  // their nodes: the file repositories read each listed file once; this
  // default gets every listed id. The first record that cannot be read fails
  // the list.
  virtual StoreResult<std::vector<Record>> list_whole(std::string_view project_id) const {
    auto listed = list(project_id);
    if (!listed)
      return listed;
    std::vector<Record> whole;
    whole.reserve(listed->size());
    for (const Record& record : *listed) {
      auto full = get(record.id);
      if (!full)
        return std::unexpected(std::move(full.error()));
      whole.push_back(std::move(*full));
    }
    return whole;
  }
  // `get` of each id in turn: the records in that order, or the first
  // failure. The file repositories look at the project folders once for all
  // of them; this default gets every id.
  virtual StoreResult<std::vector<Record>> get_each(std::span<const std::string> ids) const {
    std::vector<Record> whole;
    whole.reserve(ids.size());
    for (const std::string& id : ids) {
      auto full = get(id);
      if (!full)
        return std::unexpected(std::move(full.error()));
      whole.push_back(std::move(*full));
    }
    return whole;
  }
  // As `get_each`, the records as shared immutable values: the file
  // repositories hand out the ones they keep, without copying them; this
  // default copies what `get_each` gives into new ones.
  virtual StoreResult<std::vector<std::shared_ptr<const Record>>> get_each_shared(
      std::span<const std::string> ids) const {
    auto whole = get_each(ids);
    if (!whole)
      return std::unexpected(std::move(whole.error()));
    std::vector<std::shared_ptr<const Record>> shared;
    shared.reserve(whole->size());
    for (Record& record : *whole)
      shared.push_back(std::make_shared<const Record>(std::move(record)));
    return shared;
  }
  virtual StoreResult<Record> create(Record record) const = 0;
  // Keeps the stored createdAt and nodes (and whatever else the kind keeps),
  // stamps updatedAt.
  virtual StoreResult<Record> update(Record record) const = 0;
  // Replaces the nodes; updatedAt becomes `updated_at` when given, else stays.
  virtual StoreResult<domain::NodeList> set_nodes(
      std::string_view id, domain::NodeList nodes,
      std::optional<gocompat::json::GoTime> updated_at) const = 0;
  // Runs `change` over the nodes of the record of `id` and writes the record when it answers
  // true: true when written, false when the change declined. A record that does not exist is
  // changed as an empty list, and NotFound answered when the change would write it; any other
  // failure to read it is answered before the change runs. The file repositories change the
  // record they keep where it is, under the kind's lock, and decode only the entries the change
  // names; this default gets the record, changes its copy and sets its nodes.
  virtual StoreResult<bool> change_nodes(std::string_view id, const NodeListChange& change) const {
    auto record = get(id);
    if (!record && !record.error().template is<StoreError::NotFound>())
      return std::unexpected(std::move(record.error()));
    domain::NodeList none;
    NodeListEdit edit{record ? record->nodes : none};
    if (!change(edit))
      return false;
    if (!record)
      return not_found();
    auto written = set_nodes(id, std::move(edit.nodes), edit.updated_at);
    if (!written)
      return std::unexpected(std::move(written.error()));
    return true;
  }
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

}  // namespace store
