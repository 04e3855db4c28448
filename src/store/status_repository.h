#pragma once
// The operations through which the services reach the user's task statuses.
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

class StatusRepository {
 public:
  virtual ~StatusRepository() = default;

  // Every status by name then id.
  virtual StoreResult<std::vector<domain::Status>> list() const = 0;
  virtual StoreResult<domain::Status> create(domain::Status status) const = 0;
  virtual StoreResult<void> rename(std::string_view id, std::string name) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

}  // namespace store
