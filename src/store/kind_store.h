#pragma once
// One record kind's share of the store: its folder, the shared clock and id
// generator, and the reader-writer lock that serialises the kind's file work.

#include <array>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "store/clock.h"
#include "store/ids.h"
#include "store/record_memory.h"
#include "store/watched_listing.h"

namespace store {

// The thirteen record kinds, in the order of the store's accessors.
enum class Kind {
  projects,
  wiki,
  meetings,
  actors,
  tasks,
  topics,
  standups,
  task_groups,
  statuses,
  deadlines,
  reminders,
  threads,
  messages,
};

inline constexpr std::array<Kind, 13> kAllKinds = {
    Kind::projects,  Kind::wiki,     Kind::meetings,    Kind::actors,   Kind::tasks,
    Kind::topics,    Kind::standups, Kind::task_groups, Kind::statuses, Kind::deadlines,
    Kind::reminders, Kind::threads,  Kind::messages};

// The name of the kind's folder: inside each project folder for the eight
// per-project kinds ("wiki", "meetings", "topics", "standups", "deadlines",
// "actors", "threads", "messages"), directly in the data folder for the four
// top-level kinds ("tasks", "reminders", "statuses", "task_groups"); empty for
// projects, whose records are "project.json" in each project folder.
std::string_view kind_folder_name(Kind kind);

// True for the four kinds kept in a folder of their own at the top of the
// data folder.
bool is_top_level_kind(Kind kind);

// The name of a project's own record file in its project folder.
inline constexpr std::string_view kProjectFileName = "project.json";

// Owns the kind's lock and the memory of its decoded records; shared by
// reference, never copied. The clock is absent for statuses and task groups,
// whose records carry no times.
class KindStore {
 public:
  // REQUIRES: `ids` is not null. `listings` may be shared by the kinds of one store; without
  // one the kind keeps its own.
  KindStore(std::string folder, std::shared_ptr<const Clock> clock,
            std::shared_ptr<const IdGenerator> ids,
            std::shared_ptr<WatchedListings> listings = nullptr);
  KindStore(const KindStore&) = delete;
  KindStore& operator=(const KindStore&) = delete;

  // The data folder for projects and the per-project kinds; the kind's own
  // folder (data folder joined with its name) for the top-level kinds.
  const std::string& folder() const { return folder_; }

  // The shared clock, or null for a kind without times.
  const Clock* clock() const { return clock_.get(); }

  const IdGenerator& ids() const { return *ids_; }

  // The kind's lock, for operations that read (shared) or change files
  // (exclusive). It guards no data of its own; acquisitions block until
  // granted and never fail, and a failure inside a locked section leaves the
  // lock usable.
  std::shared_mutex& lock() const { return lock_; }

  // The kind's decoded records, reused while their files are unchanged
  // (store/record_memory.h); every record it holds is of the kind's one
  // record type. Thread-safe on its own; used by the kind's repository under
  // the kind's lock.
  RecordMemory& memory() const { return memory_; }

  // The listings of the kind's folders, kept while the kernel reports their changes
  // (store/watched_listing.h). Thread-safe on its own.
  WatchedListings& listings() const { return *listings_; }

 private:
  std::string folder_;
  std::shared_ptr<const Clock> clock_;
  std::shared_ptr<const IdGenerator> ids_;
  mutable std::shared_mutex lock_;
  mutable RecordMemory memory_;
  std::shared_ptr<WatchedListings> listings_;
};

namespace lock {

// Holds the kind's lock shared until the guard is dropped: any number of
// readers of one kind run together.
[[nodiscard]] inline std::shared_lock<std::shared_mutex> read(const KindStore& kind) {
  return std::shared_lock(kind.lock());
}

// Holds the kind's lock exclusively until the guard is dropped: no other read
// or write of the kind runs meanwhile. Never take a second kind's lock while
// holding one.
[[nodiscard]] inline std::unique_lock<std::shared_mutex> write(const KindStore& kind) {
  return std::unique_lock(kind.lock());
}

}  // namespace lock

}  // namespace store
