#pragma once
// The record store over one data folder: a KindStore per record kind.
//
// Data folder layout (<data> is the folder given to Store::open):
//   <data>/<projectId>/project.json         Project
//   <data>/<projectId>/<kind folder>/<id>.json   for wiki, meetings, topics,
//       standups, deadlines, actors, threads, messages (folders made on first use)
//   <data>/tasks|reminders|statuses|task_groups/<id>.json   (made by open)
// Other content of the data folder belongs to other subsystems.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "store/clock.h"
#include "store/ids.h"
#include "store/kind_store.h"
#include "store/store_error.h"

namespace store {

// Owns the thirteen kind stores; held in shared ownership for the whole run.
// All kinds share one clock and one id generator. Thread-safe.
class Store {
 public:
  // Creates the data folder (with missing parents) and then, in this order,
  // its tasks, reminders, statuses and task_groups folders. Fails with
  // StoreError::Io carrying the first folder that cannot be made; the ones
  // made before it stay. Existing folders and files are left as they are and
  // no record is read. REQUIRES: `clock` and `ids` are not null.
  static StoreResult<std::shared_ptr<Store>> open(std::string_view data_folder,
                                                  std::shared_ptr<const Clock> clock,
                                                  std::shared_ptr<const IdGenerator> ids);

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const std::string& data_folder() const { return data_folder_; }

  // The kind's store: folder, clock, ids and lock.
  const KindStore& kind(Kind kind) const { return *kinds_[static_cast<std::size_t>(kind)]; }

  // The data reset: empties the tasks folder (every file not beginning with
  // "."; sub-folders stay) under the tasks lock, and only when that succeeded
  // removes every project folder (a sub-folder holding project.json) under
  // the projects lock. Reminders, statuses, task groups and other folders
  // stay. Fails only with the tasks folder's StoreError::Io.
  StoreResult<void> purge_projects_and_tasks() const;

 private:
  Store() = default;

  std::string data_folder_;
  std::array<std::unique_ptr<KindStore>, kAllKinds.size()> kinds_;
};

namespace tasks {

// Under the tasks write lock, removes every file of the tasks folder whose
// name does not begin with "." (fs::remove_all_files).
StoreResult<void> remove_all_files(const KindStore& tasks);

}  // namespace tasks

namespace projects {

// Under the projects write lock, removes every sub-folder of the data folder
// that holds project.json, with everything in it. Listing and removal
// failures are passed over; it never fails.
void remove_all(const KindStore& projects);

}  // namespace projects

}  // namespace store
