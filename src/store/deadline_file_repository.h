#pragma once
// A project's deadlines: "{id}.json" in the "deadlines" folder of the
// project's folder. A deadline has no updatedAt; its done flag changes only
// through set_done; update finds the stored file by id in any project and
// keeps the stored createdAt, done and projectId, so an update never moves a
// deadline or leaves a file whose projectId names another project.
//
// Reads hold the kind's lock shared, changes hold it exclusively. Ids and
// project ids that are not plain path elements give NotFound with no
// file-system call. Safe from any number of threads.

#include <string_view>
#include <vector>

#include "store/deadline_repository.h"
#include "store/kind_store.h"
#include "store/records.h"
#include "store/store_error.h"

namespace store {

class DeadlineFileRepository final : public DeadlineRepository {
 public:
  // REQUIRES: `kind` (folder: the data folder; with a clock) outlives this.
  explicit DeadlineFileRepository(const KindStore& kind) : kind_(kind) {}
  DeadlineFileRepository(const DeadlineFileRepository&) = delete;
  DeadlineFileRepository& operator=(const DeadlineFileRepository&) = delete;

  // By date then id; empty without a "deadlines" folder; the first file that
  // cannot be read or decoded fails the list.
  StoreResult<std::vector<domain::Deadline>> list(std::string_view project_id) const override;
  // The deadlines of every project folder (sub-folders holding
  // "project.json"), by date then id. Io with the data folder's path when it
  // cannot be listed; any project's failing folder or file fails the whole.
  StoreResult<std::vector<domain::Deadline>> list_all() const override;
  StoreResult<domain::Deadline> get(std::string_view id) const override;
  // Fills an empty id, stamps createdAt and writes into the deadlines folder
  // of its projectId (made when missing).
  StoreResult<domain::Deadline> create(domain::Deadline deadline) const override;
  // Writes name, date and description of the caller's deadline where the
  // stored one was found, keeping the stored createdAt, done and projectId.
  StoreResult<domain::Deadline> update(domain::Deadline deadline) const override;
  // Sets done and returns the deadline as written.
  StoreResult<domain::Deadline> set_done(std::string_view id, bool done) const override;
  // NotFound when no project holds it or the file is gone; Io with the path
  // for any other removal failure.
  StoreResult<void> remove(std::string_view id) const override;

 private:
  const KindStore& kind_;
};

}  // namespace store
