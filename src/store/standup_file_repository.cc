/*
 * Keeps stand-ups in a folder per project and allows one per project and day. The day lives inside
 * the record and not in the file name, so both looking up a day and creating a stand-up read
 * through the project's files. Creation does that scan and its write under one exclusive lock.
 * Operations that get just an id leave it to the shared helpers to find the file among the
 * projects.
 */
#include "store/standup_file_repository.h"

#include <utility>

#include "store/fs.h"
#include "store/per_project_file_repository.h"

namespace store {
namespace {

constexpr std::string_view kFolder = "standups";

// The stand-up as lists show it: every field but the nodes, which are not copied.
domain::Standup without_nodes(const domain::Standup& standup) {
  return {.id = standup.id,
          .project_id = standup.project_id,
          .day = standup.day,
          .nodes = {},
          .created_at = standup.created_at,
          .updated_at = standup.updated_at};
}

}  // namespace

// Takes no lock itself, so callers must already hold one. The first match ends the scan, and so
// does the first file that cannot be read: if the second of three files is broken and the third
// has the day, the answer is the second's error.
StoreResult<domain::Standup> StandupFileRepository::scan_for_day(const std::string& folder,
                                                                 std::string_view day) const {
  auto names = fs::list_json_names(folder);
  if (!names)
    return io_error(folder, names.error());
  // The listing worked but holds no value, which is kept apart from a listing error and answered
  // as no stand-up for that day.
  if (!names->has_value())
    return not_found();
  for (const std::string& path : **names) {
    auto standup = kinds::read_record<domain::Standup>(kind_, path);
    if (!standup)
      return std::unexpected(std::move(standup.error()));
    if (standup->day == day)
      return std::move(*standup);
  }
  return not_found();
}

StoreResult<std::vector<domain::Standup>> StandupFileRepository::list(
    std::string_view project_id) const {
  // Passes `without_nodes` as the projection, where `list_whole` passes one for the whole record;
  // the two are otherwise the same call.
  return kinds::list_in_project<domain::Standup>(kind_, kFolder, project_id,
                                                 kinds::LoadPolicy::kFolderOptional, without_nodes);
}

StoreResult<std::vector<domain::Standup>> StandupFileRepository::list_whole(
    std::string_view project_id) const {
  return kinds::list_in_project<domain::Standup>(kind_, kFolder, project_id,
                                                 kinds::LoadPolicy::kFolderOptional,
                                                 kinds::whole_record<domain::Standup>);
}

StoreResult<domain::Standup> StandupFileRepository::get(std::string_view id) const {
  return kinds::get_by_id<domain::Standup>(kind_, kFolder, id);
}

StoreResult<domain::Standup> StandupFileRepository::find_by_day(std::string_view project_id,
                                                                std::string_view day) const {
  auto folder = kinds::project_kind_folder(kind_.folder(), project_id, kFolder);
  if (!folder)
    return not_found();
  auto guard = lock::read(kind_);
  return scan_for_day(*folder, day);
}

StoreResult<domain::Standup> StandupFileRepository::create(domain::Standup standup) const {
  if (standup.project_id.empty())
    return std::unexpected(StoreError::Other{{"a standup belongs to a project"}});
  // The id is filled before it is checked, so the check below covers both given and generated ids.
  if (auto filled = kinds::fill_id(kind_, standup); !filled)
    return std::unexpected(std::move(filled.error()));
  auto folder = kinds::project_kind_folder(kind_.folder(), standup.project_id, kFolder);
  if (!folder || !kinds::is_plain_id(standup.id))
    return not_found();
  kinds::stamp_created(kind_, standup);

  // Held from the scan to the write. Otherwise two calls for the same day could both find it free
  // and both store a stand-up.
  auto guard = lock::write(kind_);
  auto existing = scan_for_day(*folder, standup.day);
  if (existing)
    return std::unexpected(StoreError::AlreadyExists{});
  // NotFound is the one outcome that lets creation go on. Any other error means the scan did not
  // see all the files, so one of them might already have this day.
  if (!existing.error().is<StoreError::NotFound>())
    return std::unexpected(std::move(existing.error()));
  if (auto written =
          kinds::create_in_project_folder(kind_, standup.project_id, *folder, standup.id, standup);
      !written)
    return std::unexpected(std::move(written.error()));
  return standup;
}

StoreResult<domain::NodeList> StandupFileRepository::set_nodes(std::string_view id,
                                                               domain::NodeList nodes) const {
  auto written =
      kinds::change_by_id<domain::Standup>(kind_, kFolder, id, [&](domain::Standup& standup) {
        // The nodes are moved into the record here and handed back below out of the record that
        // was written, so the tree is not copied in this method.
        standup.nodes = std::move(nodes);
        standup.updated_at = kind_.clock()->now();
        return StoreResult<void>();
      });
  if (!written)
    return std::unexpected(std::move(written.error()));
  return std::move(written->nodes);
}

StoreResult<void> StandupFileRepository::remove(std::string_view id) const {
  auto guard = lock::write(kind_);
  // The look-up happens under the same exclusive lock as the removal, so another change under that
  // lock cannot come between them.
  auto path = kinds::find_record_path(kind_.folder(), kFolder, id);
  if (!path)
    return std::unexpected(std::move(path.error()));
  auto removed = fs::remove_file(*path);
  // Done before the result is checked, so the path is forgotten even if the removal failed.
  kind_.memory().forget(*path);
  if (!removed)
    return io_error(*path, removed.error());
  return {};
}

}  // namespace store
