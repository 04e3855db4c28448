#pragma once
// A project's stand-ups: "{id}.json" in the "standups" folder of the project's
// folder, at most one per project and day (tested at create, under the same
// hold of the write lock as the write). There is no update: only the nodes
// are replaced, always with a new updatedAt.
//
// Reads hold the kind's lock shared, changes hold it exclusively. Ids and
// project ids that are not plain path elements give NotFound with no
// file-system call. Safe from any number of threads.

#include <string_view>
#include <vector>

#include "store/kind_store.h"
#include "store/records.h"
#include "store/standup_repository.h"
#include "store/store_error.h"

namespace store {

class StandupFileRepository final : public StandupRepository {
 public:
  // REQUIRES: `kind` (folder: the data folder; with a clock) outlives this.
  explicit StandupFileRepository(const KindStore& kind) : kind_(kind) {}
  StandupFileRepository(const StandupFileRepository&) = delete;
  StandupFileRepository& operator=(const StandupFileRepository&) = delete;

  // The project's stand-ups without nodes, newest day first (same day: file
  // name order). Empty without a "standups" folder; the first unreadable file
  // fails the list.
  StoreResult<std::vector<domain::Standup>> list(std::string_view project_id) const override;
  // As `list`, each stand-up whole as its listed file holds it.
  StoreResult<std::vector<domain::Standup>> list_whole(std::string_view project_id) const override;
  StoreResult<domain::Standup> get(std::string_view id) const override;
  // The first stand-up, in file-name order, whose day equals `day` bytewise.
  // NotFound when there is none or no folder; a file that cannot be read
  // ends the search with its error.
  StoreResult<domain::Standup> find_by_day(std::string_view project_id,
                                           std::string_view day) const override;
  // Other "a standup belongs to a project" for an empty projectId (before
  // anything else); AlreadyExists when the project has a stand-up of that
  // day; otherwise fills an empty id, stamps both times and writes.
  StoreResult<domain::Standup> create(domain::Standup standup) const override;
  // Replaces the nodes and sets updatedAt from the clock.
  StoreResult<domain::NodeList> set_nodes(std::string_view id,
                                          domain::NodeList nodes) const override;
  // NotFound when no project holds it; any removal failure, a file gone in
  // between included, is Io with the file's path.
  StoreResult<void> remove(std::string_view id) const override;

 private:
  StoreResult<domain::Standup> scan_for_day(const std::string& folder, std::string_view day) const;

  const KindStore& kind_;
};

}  // namespace store
