#pragma once
// The repository of a project's deadlines; every repository keeps the contract set out in
// store/repositories.h.

#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store_error.h"

namespace store {

// The operations through which the services reach a project's deadlines.
class DeadlineRepository {
 public:
  virtual ~DeadlineRepository() = default;

  // The project's deadlines by date then id.
  virtual StoreResult<std::vector<domain::Deadline>> list(std::string_view project_id) const = 0;
  // The deadlines of every project folder, by date then id.
  virtual StoreResult<std::vector<domain::Deadline>> list_all() const = 0;
  virtual StoreResult<domain::Deadline> get(std::string_view id) const = 0;
  virtual StoreResult<domain::Deadline> create(domain::Deadline deadline) const = 0;
  // Keeps the stored createdAt and done.
  virtual StoreResult<domain::Deadline> update(domain::Deadline deadline) const = 0;
  virtual StoreResult<domain::Deadline> set_done(std::string_view id, bool done) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

}  // namespace store
