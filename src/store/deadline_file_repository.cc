/*
 * Keeps deadlines as one file each inside their project's folder, mostly by passing the folder
 * name and a small change function to the shared per-project helpers. Calls that have only an id
 * let those helpers find the file. Listing across projects is put together here: it takes the
 * lock, walks the project folders, gathers the records and sorts them.
 */
#include "store/deadline_file_repository.h"

#include <utility>

#include "store/per_project_file_repository.h"

namespace store {
namespace {

constexpr std::string_view kFolder = "deadlines";

}  // namespace

StoreResult<std::vector<domain::Deadline>> DeadlineFileRepository::list(
    std::string_view project_id) const {
  return kinds::list_in_project<domain::Deadline>(kind_, kFolder, project_id,
                                                  kinds::LoadPolicy::kFolderOptional,
                                                  kinds::whole_record<domain::Deadline>);
}

StoreResult<std::vector<domain::Deadline>> DeadlineFileRepository::list_all() const {
  // Held until the function returns, so the folder names and all the files are read under one
  // shared lock, with no change by a lock-holding writer in between.
  auto guard = lock::read(kind_);
  auto projects = kinds::project_folder_names(kind_.folder());
  if (!projects)
    return std::unexpected(std::move(projects.error()));
  std::vector<domain::Deadline> all;
  for (const std::string& project : *projects) {
    auto some = kinds::load_folder<domain::Deadline>(
        kind_, *kinds::project_kind_folder(kind_.folder(), project, kFolder),
        kinds::LoadPolicy::kFolderOptional);
    if (!some)
      return std::unexpected(std::move(some.error()));
    for (domain::Deadline& deadline : *some)
      all.push_back(std::move(deadline));
  }
  // The records were gathered project by project, so one sort over the whole is needed: a day-1
  // deadline in project B must come before a day-31 one in A.
  sort_in_list_order(std::span<domain::Deadline>(all));
  return all;
}

StoreResult<domain::Deadline> DeadlineFileRepository::get(std::string_view id) const {
  return kinds::get_by_id<domain::Deadline>(kind_, kFolder, id);
}

StoreResult<domain::Deadline> DeadlineFileRepository::create(domain::Deadline deadline) const {
  return kinds::create_in_project(kind_, kFolder, std::move(deadline));
}

StoreResult<domain::Deadline> DeadlineFileRepository::update(domain::Deadline deadline) const {
  // Copied because the callback moves the deadline away, and the id used for the lookup must stay
  // valid throughout the call.
  const std::string id = deadline.id;
  return kinds::change_by_id<domain::Deadline>(kind_, kFolder, id, [&](domain::Deadline& stored) {
    // The kept fields must be taken from the stored record before it is overwritten below. A field
    // added later that callers may not change needs a line here too, or the caller's value
    // replaces it.
    deadline.created_at = stored.created_at;
    deadline.done = stored.done;
    deadline.project_id = std::move(stored.project_id);
    // Moves out of the captured deadline, so the callback can do its work only once per call.
    stored = std::move(deadline);
    return StoreResult<void>();
  });
}

StoreResult<domain::Deadline> DeadlineFileRepository::set_done(std::string_view id,
                                                               bool done) const {
  return kinds::change_by_id<domain::Deadline>(kind_, kFolder, id, [&](domain::Deadline& deadline) {
    deadline.done = done;
    return StoreResult<void>();
  });
}

StoreResult<void> DeadlineFileRepository::remove(std::string_view id) const {
  return kinds::remove_by_id(kind_, kFolder, id);
}

}  // namespace store
