#pragma once
// The operations through which the services reach a project's meeting notes.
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

class MeetingRepository {
 public:
  virtual ~MeetingRepository() = default;

  // The project's notes without their nodes, newest date first, then id.
  virtual StoreResult<std::vector<domain::MeetingNote>> list(std::string_view project_id) const = 0;
  virtual StoreResult<domain::MeetingNote> get(std::string_view id) const = 0;
  virtual StoreResult<domain::MeetingNote> create(domain::MeetingNote note) const = 0;
  // Keeps the stored createdAt and nodes, stamps updatedAt.
  virtual StoreResult<domain::MeetingNote> update(domain::MeetingNote note) const = 0;
  virtual StoreResult<domain::NodeList> set_nodes(
      std::string_view id, domain::NodeList nodes,
      std::optional<gocompat::json::GoTime> updated_at) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

}  // namespace store
