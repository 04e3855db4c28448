#pragma once
// The operations that the per-project kinds whose records own a node list
// (wiki pages, meeting notes, topics) have in common; the contract every
// repository keeps is set out in store/repositories.h.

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
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

}  // namespace store
