/*
 * Decides from the stored version, and for version 0 from the folder's content, whether there is
 * anything to migrate. A non-zero version is answered without touching the disk. For version 0 the
 * data folder is listed once, and that listing seeds a depth-first walk which stops at the first
 * data file or the first folder it cannot list.
 */
#include "migration/detect.h"

#include "migration/data_version.h"
#include "store/fs.h"

namespace migration::detect {

std::string DetectError::display() const {
  if (const auto* invalid = std::get_if<InvalidVersion>(&value))
    return "data version " + std::to_string(invalid->version) + " is not one any version writes";
  return "cannot read the data folder to tell its version";
}

namespace {

std::string join_relative(const std::string& folder, const std::string& name) {
  // Top-level names get no leading slash, which the settings file test relies on, as it accepts
  // only a single plain name.
  return folder.empty() ? name : folder + "/" + name;
}

// Whether anything below `folder` (already listed) is data. Explicit work list: folder depth
// never decides whether the stack holds.
std::expected<bool, MigrationError> holds_data(const DataPaths& paths,
                                               std::vector<store::fs::FolderEntry> top) {
  struct Pending {
    std::string path;
    std::string relative;
  };
  std::vector<std::pair<Pending, std::vector<store::fs::FolderEntry>>> stack;
  stack.push_back({{paths.data_dir, ""}, std::move(top)});
  // Runs parallel to `stack`: next[k] is the entry to visit next in stack[k], so both must grow
  // and shrink together.
  std::vector<std::size_t> next{0};
  while (!stack.empty()) {
    auto& [folder, entries] = stack.back();
    std::size_t& i = next.back();
    if (i == entries.size()) {
      stack.pop_back();
      next.pop_back();
      continue;
    }
    // The index moves on before a subfolder is pushed, so the walk resumes at the next sibling.
    // The push may move the stack's elements, so `folder`, `entries` and `entry` must not be used
    // after it.
    const store::fs::FolderEntry& entry = entries[i++];
    std::string relative = join_relative(folder.relative, entry.name);
    if (!entry.is_folder) {
      if (is_settings_file(paths, relative))
        continue;
      return true;
    }
    // Reached only for folders, so a plain file named "_backup" has already counted as data.
    if (folder.relative.empty() && entry.name == "_backup")
      continue;
    std::string path = store::fs::join_native(folder.path, entry.name);
    auto listing = store::fs::read_dir_sorted(path);
    if (!listing)
      return std::unexpected(MigrationError::io(std::move(path), listing.error()));
    Pending inner{std::move(path), std::move(relative)};
    stack.push_back({std::move(inner), std::move(*listing)});
    next.push_back(0);
  }
  return false;
}

}  // namespace

std::expected<DataState, DetectError> detect_data_state(std::int64_t stored_version,
                                                        const DataPaths& paths) {
  if (stored_version < 0)
    return std::unexpected(DetectError{DetectError::InvalidVersion{stored_version}});
  if (stored_version >= LATEST_DATA_VERSION)
    return DataState::Current;
  if (stored_version > 0)
    return DataState::Outdated;
  auto listing = store::fs::read_dir_sorted(paths.data_dir);
  if (!listing) {
    // Only a missing folder counts as fresh; a path that names a file, for instance, is an error.
    if (store::fs::is_not_found(listing.error()))
      return DataState::Fresh;
    return std::unexpected(DetectError{
        DetectError::FolderUnreadable{MigrationError::io(paths.data_dir, listing.error())}});
  }
  auto found = holds_data(paths, std::move(*listing));
  if (!found)
    return std::unexpected(DetectError{DetectError::FolderUnreadable{std::move(found.error())}});
  return *found ? DataState::Outdated : DataState::Fresh;
}

}  // namespace migration::detect
