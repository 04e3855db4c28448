#pragma once
// The repository of a project's stand-ups; every repository keeps the contract set out in
// store/repositories.h.

#include <string_view>
#include <utility>
#include <vector>

#include "store/records.h"
#include "store/store_error.h"

namespace store {

// The operations through which the services reach a project's stand-ups.
class StandupRepository {
 public:
  virtual ~StandupRepository() = default;

  // The project's stand-ups without nodes, newest day first.
  virtual StoreResult<std::vector<domain::Standup>> list(std::string_view project_id) const = 0;
  virtual StoreResult<domain::Standup> get(std::string_view id) const = 0;
  // The project's stand-ups in `list`'s order, each whole, for searches over
  // their nodes: the file repository reads each listed file once; this
  // default gets every listed id. The first that cannot be read fails the list.
  virtual StoreResult<std::vector<domain::Standup>> list_whole(std::string_view project_id) const {
    auto listed = list(project_id);
    if (!listed)
      return listed;
    std::vector<domain::Standup> whole;
    whole.reserve(listed->size());
    for (const domain::Standup& standup : *listed) {
      auto full = get(standup.id);
      if (!full)
        return std::unexpected(std::move(full.error()));
      whole.push_back(std::move(*full));
    }
    return whole;
  }
  // The project's first stored stand-up of that day; StoreError::NotFound when none.
  virtual StoreResult<domain::Standup> find_by_day(std::string_view project_id,
                                                   std::string_view day) const = 0;
  // StoreError::Other for an empty projectId, StoreError::AlreadyExists when
  // the project has a stand-up of that day.
  virtual StoreResult<domain::Standup> create(domain::Standup standup) const = 0;
  // Replaces the nodes and stamps updatedAt.
  virtual StoreResult<domain::NodeList> set_nodes(std::string_view id,
                                                  domain::NodeList nodes) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

}  // namespace store
