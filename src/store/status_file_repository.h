#pragma once
// The user's task statuses: one file per status in the top-level statuses
// folder. Statuses carry no times; nothing here checks names or ids inside
// files. Lists hold the kind's lock shared, changes hold it exclusively. Ids
// that are not plain path elements give NotFound with no file-system call.
// Safe from any number of threads.

#include <string>
#include <string_view>
#include <vector>

#include "store/kind_store.h"
#include "store/records.h"
#include "store/status_repository.h"
#include "store/store_error.h"

namespace store {

// The statuses kind over its KindStore, whose folder is <data>/statuses.
class StatusFileRepository final : public StatusRepository {
 public:
  // REQUIRES: `kind` outlives this object (it needs no clock).
  explicit StatusFileRepository(const KindStore& kind) : kind_(kind) {}
  StatusFileRepository(const StatusFileRepository&) = delete;
  StatusFileRepository& operator=(const StatusFileRepository&) = delete;

  // Every status by name then id (bytes). A missing folder is Io (not found)
  // with its path; the first file that cannot be read or decoded fails the
  // list with its error.
  StoreResult<std::vector<domain::Status>> list() const override;
  // Fills an empty id and writes the file, replacing one of the same id.
  StoreResult<domain::Status> create(domain::Status status) const override;
  // Sets the name; any failure to read the status is NotFound.
  StoreResult<void> rename(std::string_view id, std::string name) const override;
  // NotFound when there is no such file; Io with the path otherwise. Tasks
  // naming the status keep their statusId.
  StoreResult<void> remove(std::string_view id) const override;

 private:
  const KindStore& kind_;
};

}  // namespace store
