#pragma once
// Where a project's attachments lie under the data folder and the file steps the store is built
// from:
//   {root}/{projectId}/attachments/{id}{ext}            the attached bytes
//   {root}/{projectId}/attachments/{id}{ext}.meta.json  the Attachment record
//   {root}/{projectId}/attachments/refs.json            the project's reference map
// Paths are joined with "/" and cleaned lexically. None of these takes a lock; the store
// serialises its writers. REQUIRES (paths): ids and project ids are plain path elements (the
// store checks them before calling).

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "attachments/attachment.h"
#include "attachments/attachment_error.h"

namespace attachments {

inline constexpr std::string_view kMetaSuffix = ".meta.json";
inline constexpr std::string_view kRefsFileName = "refs.json";

// The lower-cased extension of a file name, full stop included: from the last "." of the last
// element, "/" and "\" both ending elements; empty when there is none. Photo.JPG gives ".jpg",
// archive.tar.gz ".gz". Pure.
std::string file_extension(std::string_view filename);

// True when the id is one plain path element (no separator, no "." or "..", no control
// character), so that it names a file or folder directly below the one it is joined to. Pure.
bool is_usable_id(std::string_view id);

// True when `name` is the meta file name of the attachment `id`: the name without ".meta.json"
// is the id itself, or the id, ".", and one extension holding no further full stop. A name that
// merely begins with the id names another attachment. Pure.
bool is_meta_file_of(std::string_view name, std::string_view id);

std::string attachments_folder_path(std::string_view root, std::string_view project_id);
std::string data_file_path(std::string_view root, std::string_view project_id, std::string_view id,
                           std::string_view ext);
std::string meta_file_path(std::string_view root, std::string_view project_id, std::string_view id,
                           std::string_view ext);
std::string refs_file_path(std::string_view root, std::string_view project_id);

// The names in the attachments folder, sorted by their bytes, or the listing's system error (a
// missing folder is the not-found kind).
std::expected<std::vector<std::string>, std::error_code> attachments_folder_entries(
    std::string_view folder);

// Reads and decodes one meta file. Io or Decode with `path` on failure.
AttachmentResult<Attachment> read_meta_file(const std::string& path);

// The first attachment, in name order, among the meta files of `entries` (a listing of `folder`)
// whose sha256 equals `digest`; meta files that cannot be read or decoded are passed over.
std::optional<Attachment> find_same_content(std::string_view folder,
                                            const std::vector<std::string>& entries,
                                            std::string_view digest);

// The project's reference map: empty when refs.json does not exist or holds null; Io on any
// other read failure, Decode when it does not decode (both with refs.json's path).
AttachmentResult<ReferenceMap> load_attachment_refs(std::string_view root,
                                                    std::string_view project_id);

// Replaces refs.json with the map's text through the atomic writer (a reader sees the old or the
// new map whole). Io with the path the writer reports. The folder is not created here.
AttachmentResult<void> save_attachment_refs(std::string_view root, std::string_view project_id,
                                            const ReferenceMap& map);

// Replaces `path` with `bytes` through the atomic writer: every byte goes to a new temporary file
// of our own beside it, which is flushed and renamed into place, and the folder is flushed, so
// that a file written after it never survives a crash without it. Nothing standing at the path or
// at the temporary's name (a link someone planted) is written through. Io with the path the writer
// reports on failure.
AttachmentResult<void> write_file(const std::string& path, std::string_view bytes);

}  // namespace attachments
