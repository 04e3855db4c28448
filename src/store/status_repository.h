#pragma once
// The repository of the user's task statuses; every repository keeps the contract set out in
// store/repositories.h.

#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store_error.h"

namespace store {

// The operations through which the services reach the user's task statuses.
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
