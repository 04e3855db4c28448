#pragma once
// The repository of a project's people; every repository keeps the contract set out in
// store/repositories.h.

#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store_error.h"

namespace store {

// The operations through which the services reach a project's people.
class ActorRepository {
 public:
  virtual ~ActorRepository() = default;

  // The project's actors by name then id.
  virtual StoreResult<std::vector<domain::Actor>> list(std::string_view project_id) const = 0;
  virtual StoreResult<domain::Actor> get(std::string_view id) const = 0;
  virtual StoreResult<domain::Actor> create(domain::Actor actor) const = 0;
  // Keeps the stored createdAt, stamps updatedAt.
  virtual StoreResult<domain::Actor> update(domain::Actor actor) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

}  // namespace store
