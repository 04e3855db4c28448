/*
 * Writes the two attachment records as JSON objects, member by member in a fixed order, appending
 * to the caller's string.
 */
#include "dto/attachment_records.h"

namespace dto::attachments {
namespace {}  // namespace

wire::WriteResult AttachmentDto::serialize(std::string& out) const {
  // Declared before the first write, so that a createdAt that fails takes back the members already
  // appended: that return leaves without commit().
  wire::Rollback rollback(out);
  wire::ObjectWriter object(out);
  write_text(object, "id", id);
  write_text(object, "projectId", project_id);
  write_text(object, "filename", filename);
  write_text(object, "mimeType", mime_type);
  object.key("size");
  wire::write_i64(out, size);
  write_text(object, "sha256", sha256);
  if (auto written = wire::write_time_field(object, "createdAt", created_at); !written)
    return written;
  object.end();
  return rollback.commit();
}

wire::WriteResult AttachmentReferenceDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  write_text(object, "attachmentId", attachment_id);
  write_text(object, "contextType", context_type);
  write_text(object, "contextId", context_id);
  object.end();
  return {};
}

}  // namespace dto::attachments
