#pragma once
// The operations through which the services reach a project's wiki pages.
// Every operation returns its result or a StoreError; reads take the kind's
// lock shared and changes take it exclusively, for that one operation only.
// Ids and project ids that are not one plain path element name nothing on
// disk: the answer is StoreError::NotFound and no file is touched.
// Implementations are safe to call from any number of threads at once.

#include <optional>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store_error.h"

namespace store {

class WikiRepository {
 public:
  virtual ~WikiRepository() = default;

  // The project's pages without their nodes, by position then id.
  virtual StoreResult<std::vector<domain::WikiPage>> list(std::string_view project_id) const = 0;
  // The page of that id in the first project folder holding it, with nodes.
  virtual StoreResult<domain::WikiPage> get(std::string_view id) const = 0;
  virtual StoreResult<domain::WikiPage> create(domain::WikiPage page) const = 0;
  // Keeps the stored createdAt and nodes, stamps updatedAt.
  virtual StoreResult<domain::WikiPage> update(domain::WikiPage page) const = 0;
  virtual StoreResult<domain::NodeList> set_nodes(
      std::string_view id, domain::NodeList nodes,
      std::optional<gocompat::json::GoTime> updated_at) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

}  // namespace store
