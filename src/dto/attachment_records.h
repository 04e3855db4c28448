#pragma once
// The wire records of attachments: one attached file's metadata and one reference from content
// to it. Every key is always written. The conversions take any stored record with the fields of
// the attachment store's records (the attachment store lies beside this library, not below it).

#include <cstdint>
#include <string>
#include <utility>

#include "dto/wire_writer.h"
#include "json/go_time.h"

namespace dto::attachments {

// Keys: id, projectId, filename, mimeType, size (a bare integer), sha256, createdAt.
struct AttachmentDto {
  std::string id{};
  std::string project_id{};
  std::string filename{};
  std::string mime_type{};
  std::int64_t size = 0;
  std::string sha256{};
  gocompat::json::GoTime created_at{};

  // REQUIRES: Stored has the fields id, project_id, filename, mime_type, size, sha256 and
  // created_at of the same types.
  template <class Stored>
  static AttachmentDto from_attachment(Stored attachment) {
    return AttachmentDto{.id = std::move(attachment.id),
                         .project_id = std::move(attachment.project_id),
                         .filename = std::move(attachment.filename),
                         .mime_type = std::move(attachment.mime_type),
                         .size = attachment.size,
                         .sha256 = std::move(attachment.sha256),
                         .created_at = attachment.created_at};
  }
  // Fails only on a createdAt without RFC 3339 text; nothing stays in `out` then.
  wire::WriteResult serialize(std::string& out) const;
};

// Keys: attachmentId, contextType, contextId.
struct AttachmentReferenceDto {
  std::string attachment_id{};
  std::string context_type{};
  std::string context_id{};

  // REQUIRES: Stored has the text fields attachment_id, context_type and context_id.
  template <class Stored>
  static AttachmentReferenceDto from_attachment_reference(Stored reference) {
    return AttachmentReferenceDto{.attachment_id = std::move(reference.attachment_id),
                                  .context_type = std::move(reference.context_type),
                                  .context_id = std::move(reference.context_id)};
  }
  // Never fails.
  wire::WriteResult serialize(std::string& out) const;
};

}  // namespace dto::attachments
