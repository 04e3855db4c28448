#pragma once
// The repository of projects; every repository keeps the contract set out in store/repositories.h.

#include <optional>
#include <string_view>
#include <vector>

#include "json/go_time.h"
#include "store/records.h"
#include "store/store_error.h"

namespace store {

// The operations through which the services reach projects.
class ProjectRepository {
 public:
  virtual ~ProjectRepository() = default;

  // Every project of the data folder (each sub-folder holding project.json),
  // node lists emptied, in createdAt order then id.
  virtual StoreResult<std::vector<domain::Project>> list() const = 0;
  // The project with its nodes.
  virtual StoreResult<domain::Project> get(std::string_view id) const = 0;
  // Nothing when the project stands (its folder holds project.json, whatever that file holds),
  // else NotFound; reads no record.
  virtual StoreResult<void> exists(std::string_view id) const = 0;
  // Fills an empty id, stamps createdAt = updatedAt, makes the project folder
  // and writes project.json; returns the project as written.
  virtual StoreResult<domain::Project> create(domain::Project project) const = 0;
  // Keeps the stored createdAt and nodes, stamps updatedAt; returns it as written.
  virtual StoreResult<domain::Project> update(domain::Project project) const = 0;
  // Replaces the nodes; updatedAt becomes `updated_at` when given, else stays.
  virtual StoreResult<domain::NodeList> set_nodes(
      std::string_view id, domain::NodeList nodes,
      std::optional<gocompat::json::GoTime> updated_at) const = 0;
  // Removes the project folder with everything in it.
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

}  // namespace store
