/*
 * Maps each record kind to its folder name and its place in the data folder, and builds the store
 * object that the kind's reads and writes go through.
 */
#include "store/kind_store.h"

#include <utility>

namespace store {

std::string_view kind_folder_name(Kind kind) {
  switch (kind) {
    case Kind::projects:
      return "";
    case Kind::wiki:
      return "wiki";
    case Kind::meetings:
      return "meetings";
    case Kind::actors:
      return "actors";
    case Kind::tasks:
      return "tasks";
    case Kind::topics:
      return "topics";
    case Kind::standups:
      return "standups";
    case Kind::task_groups:
      return "task_groups";
    case Kind::statuses:
      return "statuses";
    case Kind::deadlines:
      return "deadlines";
    case Kind::reminders:
      return "reminders";
    case Kind::threads:
      return "threads";
    case Kind::messages:
      return "messages";
  }
  // Reached only by a value outside the enumerators, which then looks the same as projects.
  return "";
}

// Projects answer false here too, as does a newly added kind until it is listed.
bool is_top_level_kind(Kind kind) {
  return kind == Kind::tasks || kind == Kind::reminders || kind == Kind::statuses ||
         kind == Kind::task_groups;
}

// A null `listings` gives this store a private WatchedListings, while a null clock is kept as
// null.
KindStore::KindStore(std::string folder, std::shared_ptr<const Clock> clock,
                     std::shared_ptr<const IdGenerator> ids,
                     std::shared_ptr<WatchedListings> listings)
    : folder_(std::move(folder)),
      clock_(std::move(clock)),
      ids_(std::move(ids)),
      listings_(listings ? std::move(listings) : std::make_shared<WatchedListings>()) {}

}  // namespace store
