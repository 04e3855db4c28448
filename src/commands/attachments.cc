/*
 * Carries out the attachment commands by calling the store and turning its answer into what a
 * command returns: a record moved into a DTO, a narrowed count, a text, or the display text of the
 * error. Uploads come either as bytes in memory or as a file picked in a dialog, which is opened
 * here and handed to the store as a descriptor. Opening an attachment takes more steps, since the
 * id, the path and the kind of file are settled before the launcher is called. The store, dialog
 * and launcher are borrowed from the caller, and nothing is kept between calls.
 */
#include "commands/attachments.h"

#include <unistd.h>

#include <limits>
#include <utility>

#include "json/path.h"
#include "json/text.h"
#include "service/media_type.h"
#include "store/fs.h"

namespace commands::attachments {
namespace {

// The result carries only the error text, so one helper serves commands of different value types:
// it converts to a CommandResult of any of them.
std::unexpected<std::string> failure(const ::attachments::AttachmentError& error) {
  return std::unexpected(error.display());
}

CommandResult<AttachmentDto> upload_bytes(AttachmentStore& store, std::string_view project_id,
                                          std::string_view filename, std::string_view mime_type,
                                          std::string_view bytes) {
  auto record = store.upload(project_id, filename, mime_type, bytes);
  if (!record)
    return failure(record.error());
  return AttachmentDto::from_attachment(std::move(*record));
}

}  // namespace

// The comparison is made in std::size_t, before the cast, so a count above the limit is refused
// and does not wrap: 2147483647 passes, 2147483648 gives the error text.
CommandResult<std::int32_t> narrow_reference_count(std::size_t count) {
  if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return std::unexpected("reference count " + std::to_string(count) + " is too large");
  return static_cast<std::int32_t>(count);
}

CommandResult<AttachmentDto> upload_attachment(AttachmentStore& store, std::string_view project_id,
                                               std::string_view filename,
                                               std::string_view mime_type,
                                               std::span<const std::uint8_t> data) {
  // A view over the caller's bytes, not a copy; the length is given, so zero bytes inside the data
  // do not end it.
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  return upload_bytes(store, project_id, filename, mime_type, bytes);
}

CommandResult<std::optional<AttachmentDto>> pick_and_upload_attachment(
    commands::files::DialogHost& dialogs, AttachmentStore& store, std::string_view project_id) {
  auto picked = commands::files::pick_attachment_file(dialogs);
  if (!picked)
    return std::unexpected(std::move(picked.error()));
  // Two layers: the outer expected tells whether the dialog worked, the inner optional whether a
  // file was chosen. Both must hold before the double dereference below.
  if (!picked->has_value())
    return std::optional<AttachmentDto>();
  const std::string& path = **picked;
  // Opened with the path's original bytes; the valid-text form serves only the message, since a
  // replaced byte would name another file.
  auto opened = store::fs::open_regular_file(path);
  if (!opened)
    return std::unexpected("open " + gocompat::strings::to_valid_utf8(path) + ": " +
                           opened.error().message());
  const int source = *opened;
  // Only the last element counts, not the folders above it: for "/x/Photo.PNG" the name is
  // "Photo.PNG" and the media type is looked up from ".PNG".
  const std::string name = gocompat::strings::to_valid_utf8(gocompat::filepath::base_windows(path));
  const std::string media_type =
      service::attachments::mime_type_for(gocompat::filepath::ext_windows(name));
  auto record = store.upload_from(project_id, name, media_type, source, path);
  ::close(source);
  // The descriptor is already closed at this point, so a refused upload releases it just as a
  // stored one does.
  if (!record)
    return failure(record.error());
  return std::optional<AttachmentDto>(AttachmentDto::from_attachment(std::move(*record)));
}

CommandResult<std::string> get_attachment_data_url(const AttachmentStore& store,
                                                   std::string_view id,
                                                   std::string_view project_id) {
  auto url = store.data_url(id, project_id);
  if (!url)
    return failure(url.error());
  return std::move(*url);
}

CommandResult<std::string> get_attachment_path(const AttachmentStore& store, std::string_view id,
                                               std::string_view project_id) {
  auto path = store.file_path(id, project_id);
  if (!path)
    return failure(path.error());
  // Where bytes were replaced, this text no longer names the file; open_attachment therefore works
  // from the store's own path and not from this answer.
  return gocompat::strings::to_valid_utf8(*path);
}

CommandResult<void> open_attachment(const AttachmentStore& store, opener::Launcher& launcher,
                                    std::string_view id, std::string_view project_id) {
  // An id that only begins another attachment's file names finds that record; it is no id of
  // this project's, and nothing is opened for it.
  auto found = store.find_in_project(project_id, id);
  if (!found)
    return failure(found.error());
  if (found->record.id != id)
    return failure(::attachments::attachment_not_found_in_project(id, project_id));
  auto path = store.file_path(id, project_id);
  if (!path)
    return failure(path.error());
  // The status is that of the entry itself, not of a link's target, so a link put in the data
  // file's place fails the regular-file check below.
  auto status = store::fs::entry_status(*path);
  if (!status)
    return std::unexpected(gocompat::strings::to_valid_utf8(*path) + ": " +
                           status.error().message());
  if (status->type != store::fs::EntryStatus::Type::regular)
    return std::unexpected(gocompat::strings::to_valid_utf8(*path) + ": " +
                           store::fs::not_regular_file_error().message());
  // The opener takes its one argument as given: a path that could pass for an option does not.
  const std::string target = path->starts_with('-') ? "./" + *path : *path;
  if (auto opened = launcher.open(target); !opened)
    return std::unexpected(opened.error().display());
  return {};
}

CommandResult<void> delete_attachment(AttachmentStore& store, std::string_view id,
                                      std::string_view project_id) {
  if (auto removed = store.remove(id, project_id); !removed)
    return failure(removed.error());
  return {};
}

CommandResult<std::vector<AttachmentDto>> list_attachments(const AttachmentStore& store,
                                                           std::string_view project_id) {
  auto records = store.list(project_id);
  if (!records)
    return failure(records.error());
  // An empty answer of the store becomes an empty list, not an error.
  std::vector<AttachmentDto> answer;
  answer.reserve(records->size());
  for (auto& record : *records)
    answer.push_back(AttachmentDto::from_attachment(std::move(record)));
  return answer;
}

CommandResult<void> add_attachment_reference(AttachmentStore& store, std::string_view attachment_id,
                                             std::string_view context_type,
                                             std::string_view context_id) {
  if (auto added = store.add_reference(attachment_id, context_type, context_id); !added)
    return failure(added.error());
  return {};
}

CommandResult<std::int32_t> remove_attachment_reference(AttachmentStore& store,
                                                        std::string_view attachment_id,
                                                        std::string_view context_type,
                                                        std::string_view context_id) {
  auto left = store.remove_reference(attachment_id, context_type, context_id);
  if (!left)
    return failure(left.error());
  return narrow_reference_count(*left);
}

CommandResult<std::int32_t> count_attachment_references(const AttachmentStore& store,
                                                        std::string_view attachment_id) {
  auto count = store.count_references(attachment_id);
  if (!count)
    return failure(count.error());
  return narrow_reference_count(*count);
}

CommandResult<std::vector<AttachmentReferenceDto>> list_attachment_references(
    const AttachmentStore& store, std::string_view attachment_id) {
  auto references = store.list_references(attachment_id);
  if (!references)
    return failure(references.error());
  std::vector<AttachmentReferenceDto> answer;
  answer.reserve(references->size());
  for (auto& reference : *references)
    answer.push_back(AttachmentReferenceDto::from_attachment_reference(std::move(reference)));
  return answer;
}

}  // namespace commands::attachments
