#pragma once
// The bodies of the attachment commands: each passes its arguments to the attachment store
// exactly as received (no trimming, no checks) and answers the wire record, or the display text
// of the store's error. Safe from any thread; the store serialises its own changes.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "attachments/attachment_store.h"
#include "commands/command_result.h"
#include "desktop/pickers.h"
#include "dto/attachment_records.h"
#include "platform/opener.h"

namespace commands::attachments {

using ::attachments::AttachmentStore;
using dto::attachments::AttachmentDto;
using dto::attachments::AttachmentReferenceDto;

// The store's count as the 32-bit integer the commands answer; "reference count {count} is too
// large" above 2147483647.
CommandResult<std::int32_t> narrow_reference_count(std::size_t count);

// Stores `data` as an attachment of the project, or answers the project's attachment of the same
// content unchanged.
CommandResult<AttachmentDto> upload_attachment(AttachmentStore& store, std::string_view project_id,
                                               std::string_view filename,
                                               std::string_view mime_type,
                                               std::span<const std::uint8_t> data);

// Shows the open-file dialog "Choose file to attach" and uploads the chosen file: nothing when
// the user cancelled (and nothing is written), the picker's error text, or "open {path}: {system
// error}" when the file cannot be read. The file is read through the path exactly as the dialog
// gave it; the stored name is its last element ("\" and "/" both separate) made valid text, and
// the media type comes from that name's extension.
CommandResult<std::optional<AttachmentDto>> pick_and_upload_attachment(
    commands::files::DialogHost& dialogs, AttachmentStore& store, std::string_view project_id);

// "data:{mimeType};base64,{content}".
CommandResult<std::string> get_attachment_data_url(const AttachmentStore& store,
                                                   std::string_view id,
                                                   std::string_view project_id);

// The data file's full path as text (parts that are not valid UTF-8 as U+FFFD).
CommandResult<std::string> get_attachment_path(const AttachmentStore& store, std::string_view id,
                                               std::string_view project_id);

// Opens the attachment's data file in the desktop's program for it. The file is found from the
// two ids alone, as get_attachment_path finds it; only a regular file is handed over (a link or
// anything else standing under its name is refused, and nothing starts). Answers the store's error
// text, "{path}: {system error}" for a data file that is missing or no regular file, or the
// opener's failure text.
CommandResult<void> open_attachment(const AttachmentStore& store, opener::Launcher& launcher,
                                    std::string_view id, std::string_view project_id);

// Deletes the attachment's files and references; an id the project does not hold is success.
CommandResult<void> delete_attachment(AttachmentStore& store, std::string_view id,
                                      std::string_view project_id);

// The project's attachments in the store's order.
CommandResult<std::vector<AttachmentDto>> list_attachments(const AttachmentStore& store,
                                                           std::string_view project_id);

// The context type is free text here: stored as given.
CommandResult<void> add_attachment_reference(AttachmentStore& store, std::string_view attachment_id,
                                             std::string_view context_type,
                                             std::string_view context_id);

// The references left; at none the attachment's files are gone.
CommandResult<std::int32_t> remove_attachment_reference(AttachmentStore& store,
                                                        std::string_view attachment_id,
                                                        std::string_view context_type,
                                                        std::string_view context_id);

CommandResult<std::int32_t> count_attachment_references(const AttachmentStore& store,
                                                        std::string_view attachment_id);

CommandResult<std::vector<AttachmentReferenceDto>> list_attachment_references(
    const AttachmentStore& store, std::string_view attachment_id);

}  // namespace commands::attachments
