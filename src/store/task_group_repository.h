#pragma once
// The repository of task groups; every repository keeps the contract set out in
// store/repositories.h.

#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store_error.h"

namespace store {

// The operations through which the services reach task groups.
class TaskGroupRepository {
 public:
  virtual ~TaskGroupRepository() = default;

  // Every group by name then id.
  virtual StoreResult<std::vector<domain::TaskGroup>> list_all() const = 0;
  virtual StoreResult<std::vector<domain::TaskGroup>> list_for_project(
      std::string_view project_id) const = 0;
  // Any failure to read the group is StoreError::NotFound.
  virtual StoreResult<domain::TaskGroup> get(std::string_view id) const = 0;
  virtual StoreResult<domain::TaskGroup> create(domain::TaskGroup group) const = 0;
  virtual StoreResult<void> rename(std::string_view id, std::string name) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

}  // namespace store
