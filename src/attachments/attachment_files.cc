/*
 * Names, lists, reads and writes the files in a project's attachments folder. An attachment's data
 * file and meta file share the stem of id plus extension, and one reference file serves the whole
 * project. The path builders only join strings, while the readers and writers go through store::fs
 * and the codec and wrap a failure together with its path. No lock is taken here, so a caller that
 * loads the reference map, changes it and saves it must keep other writers out meanwhile, or the
 * later save discards the earlier one.
 */
#include "attachments/attachment_files.h"

#include <utility>

#include "attachments/codec.h"
#include "json/path.h"
#include "json/text.h"
#include "store/fs.h"

namespace attachments {
namespace {

using gocompat::filepath::Flavour;

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string file_extension(std::string_view filename) {
  return gocompat::strings::to_lower(gocompat::filepath::ext_windows(filename));
}

// The Windows rules apply on whichever platform this runs, so the same id is accepted or refused
// everywhere.
bool is_usable_id(std::string_view id) {
  return gocompat::filepath::is_plain_element(Flavour::Windows, id);
}

// Accepts the id alone or the id with a single extension before the suffix. For id "a1" the stems
// "a1" and "a1.png" match; "a12.png" fails because "2.png" is left over, and "a1.tar.gz" fails on
// its second dot.
bool is_meta_file_of(std::string_view name, std::string_view id) {
  if (!ends_with(name, kMetaSuffix))
    return false;
  std::string_view stem = name.substr(0, name.size() - kMetaSuffix.size());
  if (stem.substr(0, id.size()) != id)
    return false;
  stem.remove_prefix(id.size());
  // This test must precede front(), which is undefined on an empty view.
  if (stem.empty())
    return true;
  return stem.front() == '.' && stem.find('.', 1) == std::string_view::npos;
}

std::string attachments_folder_path(std::string_view root, std::string_view project_id) {
  return gocompat::filepath::join_slash({root, project_id, "attachments"});
}

// The extension is appended as given, so it must bring its own dot.
std::string data_file_path(std::string_view root, std::string_view project_id, std::string_view id,
                           std::string_view ext) {
  const std::string name = std::string(id) + std::string(ext);
  return gocompat::filepath::join_slash({root, project_id, "attachments", name});
}

std::string meta_file_path(std::string_view root, std::string_view project_id, std::string_view id,
                           std::string_view ext) {
  const std::string name = std::string(id) + std::string(ext) + std::string(kMetaSuffix);
  return gocompat::filepath::join_slash({root, project_id, "attachments", name});
}

std::string refs_file_path(std::string_view root, std::string_view project_id) {
  return gocompat::filepath::join_slash({root, project_id, "attachments", kRefsFileName});
}

std::expected<std::vector<std::string>, std::error_code> attachments_folder_entries(
    std::string_view folder) {
  auto listing = store::fs::read_dir_sorted(folder);
  if (!listing)
    return std::unexpected(listing.error());
  std::vector<std::string> names;
  names.reserve(listing->size());
  for (auto& entry : *listing)
    names.push_back(std::move(entry.name));
  return names;
}

AttachmentResult<Attachment> read_meta_file(const std::string& path) {
  auto bytes = store::fs::read_file(path);
  if (!bytes)
    return std::unexpected(AttachmentError::Io{path, bytes.error()});
  auto record = codec::parse_attachment(*bytes);
  if (!record)
    return std::unexpected(AttachmentError::Decode{path, std::move(record.error())});
  return std::move(*record);
}

// Returns the first match in the order of the entries. A meta file that cannot be read or decoded
// is passed over, so an empty result does not prove that every record was compared. Digests
// compare byte for byte, so the caller's must be in lower-case hex like the stored ones.
std::optional<Attachment> find_same_content(std::string_view folder,
                                            const std::vector<std::string>& entries,
                                            std::string_view digest) {
  for (const std::string& name : entries) {
    if (!ends_with(name, kMetaSuffix))
      continue;
    auto record = read_meta_file(store::fs::join_native(folder, name));
    if (record && record->sha256 == digest)
      return std::move(*record);
  }
  return std::nullopt;
}

AttachmentResult<ReferenceMap> load_attachment_refs(std::string_view root,
                                                    std::string_view project_id) {
  std::string path = refs_file_path(root, project_id);
  auto bytes = store::fs::read_file(path);
  if (!bytes) {
    // A project without a reference file simply has no references; any other read failure is
    // reported, so that it is not mistaken for an empty map.
    if (store::fs::is_not_found(bytes.error()))
      return ReferenceMap{};
    return std::unexpected(AttachmentError::Io{std::move(path), bytes.error()});
  }
  auto map = codec::parse_refs(*bytes);
  if (!map)
    return std::unexpected(AttachmentError::Decode{std::move(path), std::move(map.error())});
  // Parsing can succeed and still yield no map, which counts as no references, like a missing
  // file.
  if (!map->has_value())
    return ReferenceMap{};
  return std::move(**map);
}

AttachmentResult<void> save_attachment_refs(std::string_view root, std::string_view project_id,
                                            const ReferenceMap& map) {
  std::string path = refs_file_path(root, project_id);
  // The whole map is encoded before the file is touched, so a failed encoding leaves the stored
  // references as they were.
  auto text = codec::serialize_refs(map);
  if (!text)
    return std::unexpected(AttachmentError::Encode{std::move(path), std::move(text.error())});
  if (auto written = store::fs::write_atomic(path, *text); !written)
    return std::unexpected(
        AttachmentError::Io{std::move(written.error().path), written.error().error});
  return {};
}

AttachmentResult<void> write_file(const std::string& path, std::string_view bytes) {
  // The error carries the path that write_atomic reports, not the one passed in.
  if (auto written = store::fs::write_atomic(path, bytes); !written)
    return std::unexpected(
        AttachmentError::Io{std::move(written.error().path), written.error().error});
  return {};
}

}  // namespace attachments
