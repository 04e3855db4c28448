#pragma once
// The operations through which the services reach a project's people.
// Every operation returns its result or a StoreError; reads take the kind's
// lock shared and changes take it exclusively, for that one operation only.
// Ids and project ids that are not one plain path element name nothing on
// disk: the answer is StoreError::NotFound and no file is touched.
// Implementations are safe to call from any number of threads at once.

#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store_error.h"

namespace store {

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
