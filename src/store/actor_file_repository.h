#pragma once
// A project's people: "{id}.json" in the "actors" folder of the project's
// folder. Listed whole, by name (lastName takes no part) then id; update keeps
// the stored createdAt and writes the caller's attributes, absent ones too.
//
// Reads hold the kind's lock shared, changes hold it exclusively. A record
// found by id alone is looked for in the project folders (sub-folders holding
// "project.json") in byte order; update looks only in the project that the
// given record names. Ids and project ids that are not plain path elements
// give NotFound with no file-system call. Safe from any number of threads.

#include <optional>
#include <string_view>
#include <vector>

#include "json/go_time.h"
#include "store/actor_repository.h"
#include "store/kind_store.h"
#include "store/records.h"
#include "store/store_error.h"

namespace store {

class ActorFileRepository final : public ActorRepository {
 public:
  // REQUIRES: `kind` (folder: the data folder; with a clock) outlives this.
  explicit ActorFileRepository(const KindStore& kind) : kind_(kind) {}
  ActorFileRepository(const ActorFileRepository&) = delete;
  ActorFileRepository& operator=(const ActorFileRepository&) = delete;

  // The project's actors; an empty list when it has no "actors" folder. Io
  // with the folder's path when it cannot be listed; the first file that
  // cannot be read or decoded fails the list with its error.
  StoreResult<std::vector<domain::Actor>> list(std::string_view project_id) const override;
  // NotFound when no project holds it; Io or Decode with the file's path.
  StoreResult<domain::Actor> get(std::string_view id) const override;
  // Fills an empty id, stamps createdAt = updatedAt, makes the folder (Io
  // with its path) and writes the file; a record of the same id is replaced.
  StoreResult<domain::Actor> create(domain::Actor record) const override;
  // The read's error (NotFound when the file is not in the named project) is
  // returned and nothing is written; updatedAt comes from the clock.
  StoreResult<domain::Actor> update(domain::Actor record) const override;
  // NotFound when no project holds it or the file is gone; Io with the
  // path for any other removal failure.
  StoreResult<void> remove(std::string_view id) const override;

 private:
  const KindStore& kind_;
};

}  // namespace store
