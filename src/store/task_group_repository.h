#pragma once
// The operations through which the services reach task groups.
// Every operation returns its result or a StoreError; reads take the kind's
// lock shared and changes take it exclusively, for that one operation only.
// Ids and project ids that are not one plain path element name nothing on
// disk: the answer is StoreError::NotFound and no file is touched.
// Implementations are safe to call from any number of threads at once.

#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store_error.h"

namespace store {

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
