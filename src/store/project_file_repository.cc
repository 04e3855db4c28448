#include "store/project_file_repository.h"

#include <expected>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "json/path.h"
#include "store/fs.h"
#include "store/kind_repository_support.h"
#include "store/list_order.h"

namespace store {

using gocompat::filepath::join_slash;

namespace {

// The project as its list shows it: every field but the nodes, which are not copied.
domain::Project without_nodes(const domain::Project& project) {
  return {.id = project.id,
          .name = project.name,
          .image_data_url = project.image_data_url,
          .deadline_id = project.deadline_id,
          .sections = project.sections,
          .nodes = {},
          .created_at = project.created_at,
          .updated_at = project.updated_at};
}

// Removes a project's folder with everything in it. project.json goes first: from then on no
// record is created in the folder (kinds::create_in_project_folder), and one created a moment
// before is there for the removal of the rest, which is tried again while a create that lost the
// race takes its record back. A folder that cannot be removed gets its project.json back, so that
// what is left stays a project the lists show and a later removal finds.
std::expected<void, std::error_code> remove_project_folder(const std::string& folder) {
  const std::string file = join_slash({folder, kProjectFileName});
  std::optional<std::string> project;
  if (auto bytes = fs::read_file(file); bytes && fs::remove_file(file))
    project = std::move(*bytes);
  constexpr int kTries = 100;
  for (int tried = 1;; ++tried) {
    auto removed = fs::remove_tree(folder);
    // A create that lost the race may add a file after the removal listed a folder, or take one
    // back before the removal reaches it.
    if (!removed && tried < kTries &&
        (removed.error() == std::make_error_code(std::errc::directory_not_empty) ||
         fs::is_not_found(removed.error())))
      continue;
    if (!removed && project && fs::exists(folder))
      (void)fs::write_atomic(file, *project);
    return removed;
  }
}

}  // namespace

std::optional<std::string> ProjectFileRepository::project_folder(std::string_view id) const {
  if (!kinds::is_plain_id(id))
    return std::nullopt;
  std::string folder = kind_.folder();
  folder += '/';
  folder += id;
  return folder;
}

std::optional<std::string> ProjectFileRepository::project_file(std::string_view id) const {
  auto folder = project_folder(id);
  if (!folder)
    return std::nullopt;
  return join_slash({*folder, kProjectFileName});
}

StoreResult<std::vector<domain::Project>> ProjectFileRepository::list() const {
  auto guard = lock::read(kind_);
  std::vector<domain::Project> projects;
  if (kinds::holds_writes(kind_)) {
    // The held project files are seen only through the support steps.
    auto names = kinds::project_folder_names(kind_.folder());
    if (!names)
      return std::unexpected(std::move(names.error()));
    projects.reserve(names->size());
    for (const std::string& name : *names) {
      auto project = kinds::read_shared<domain::Project>(
          kind_, join_slash({kind_.folder(), name, kProjectFileName}));
      if (!project)
        return std::unexpected(std::move(project.error()));
      if ((*project)->id == name)
        projects.push_back(without_nodes(**project));
    }
  } else {
    // The folders kinds::project_folder_names gives, each project file queried once: its stamp
    // tells that it exists and finds its kept record.
    auto entries = fs::read_dir_sorted(kind_.folder());
    if (!entries)
      return io_error(kind_.folder(), entries.error());
    for (const fs::FolderEntry& entry : *entries) {
      if (!entry.is_folder)
        continue;
      fs::StampedPath file{join_slash({kind_.folder(), entry.name, kProjectFileName}), {}};
      file.stamp = fs::stamp_of(file.path);
      if (!file.stamp && !fs::exists(file.path))
        continue;
      auto project = kinds::read_listed<domain::Project>(kind_, file);
      if (!project)
        return std::unexpected(std::move(project.error()));
      // A copy of a project's folder (a file-sync tool's conflict copy) holds the project's id
      // under another name: it is no second project.
      if ((*project)->id == entry.name)
        projects.push_back(without_nodes(**project));
    }
  }
  sort_in_list_order(std::span<domain::Project>(projects));
  return projects;
}

StoreResult<domain::Project> ProjectFileRepository::get(std::string_view id) const {
  auto path = project_file(id);
  if (!path)
    return not_found();
  auto guard = lock::read(kind_);
  return kinds::read_record<domain::Project>(kind_, *path);
}

StoreResult<void> ProjectFileRepository::exists(std::string_view id) const {
  auto folder = project_folder(id);
  if (!folder)
    return not_found();
  auto guard = lock::read(kind_);
  if (!kinds::project_stands(*folder))
    return not_found();
  return {};
}

StoreResult<domain::Project> ProjectFileRepository::create(domain::Project project) const {
  if (project.id.empty()) {
    auto id = kind_.ids().new_id();
    if (!id)
      return std::unexpected(std::move(id.error()));
    project.id = std::move(*id);
  }
  auto folder = project_folder(project.id);
  if (!folder)
    return not_found();
  project.created_at = kind_.clock()->now();
  project.updated_at = project.created_at;

  auto guard = lock::write(kind_);
  if (auto made = fs::create_dir_all(*folder); !made)
    return io_error(*folder, made.error());
  if (auto written = kinds::write_record(kind_, join_slash({*folder, kProjectFileName}), project);
      !written)
    return std::unexpected(std::move(written.error()));
  return project;
}

StoreResult<domain::Project> ProjectFileRepository::update(domain::Project project) const {
  auto path = project_file(project.id);
  if (!path)
    return not_found();
  auto guard = lock::write(kind_);
  auto stored = kinds::read_record<domain::Project>(kind_, *path);
  if (!stored)
    return std::unexpected(std::move(stored.error()));
  project.created_at = stored->created_at;
  project.nodes = std::move(stored->nodes);
  project.updated_at = kind_.clock()->now();
  if (auto written = kinds::write_record(kind_, *path, project); !written)
    return std::unexpected(std::move(written.error()));
  return project;
}

StoreResult<domain::NodeList> ProjectFileRepository::set_nodes(
    std::string_view id, domain::NodeList nodes,
    std::optional<gocompat::json::GoTime> updated_at) const {
  auto path = project_file(id);
  if (!path)
    return not_found();
  auto guard = lock::write(kind_);
  auto project = kinds::read_record<domain::Project>(kind_, *path);
  if (!project)
    return std::unexpected(std::move(project.error()));
  project->nodes = std::move(nodes);
  if (updated_at)
    project->updated_at = *updated_at;
  if (auto written = kinds::write_record(kind_, *path, *project); !written)
    return std::unexpected(std::move(written.error()));
  return std::move(project->nodes);
}

StoreResult<void> ProjectFileRepository::remove(std::string_view id) const {
  auto folder = project_folder(id);
  if (!folder)
    return not_found();
  auto guard = lock::write(kind_);
  if (!fs::project_json_exists(*folder))
    return not_found();
  auto removed = remove_project_folder(*folder);
  kind_.memory().forget(join_slash({*folder, kProjectFileName}));
  if (!removed)
    return io_error(*folder, removed.error());
  return {};
}

StoreResult<void> ProjectFileRepository::remove_all_projects(
    std::vector<std::string>* removed) const {
  auto guard = lock::write(kind_);
  const std::string& data = kind_.folder();
  auto entries = fs::read_dir_sorted(data);
  if (!entries) {
    if (fs::is_not_found(entries.error()))
      return {};
    return io_error(data, entries.error());
  }
  std::optional<StoreError> first_failure;
  for (const fs::FolderEntry& entry : *entries) {
    // A link is never a folder here, so nothing outside the data folder is reached.
    if (!entry.is_folder)
      continue;
    std::string folder = join_slash({data, entry.name});
    // The same test as the listing's: every folder listed as a project goes, whatever its
    // project.json holds.
    if (!fs::project_json_exists(folder))
      continue;
    auto gone = remove_project_folder(folder);
    kind_.memory().forget(join_slash({folder, kProjectFileName}));
    // Removed once the listing no longer shows it, even when some of its files stay.
    if (removed != nullptr && !fs::project_json_exists(folder))
      removed->push_back(entry.name);
    if (!gone && !first_failure)
      first_failure = StoreError::Io{std::move(folder), gone.error()};
  }
  if (first_failure)
    return std::unexpected(std::move(*first_failure));
  // The data folder flushed once for all the folders removed from it.
  if (auto flushed = fs::flush_folder(data); !flushed)
    return io_error(data, flushed.error());
  return {};
}

}  // namespace store
