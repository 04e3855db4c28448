/*
 * Builds the preview's JSON in one string through an object writer, which is ended before the
 * string is returned.
 */
#include "dto/link_preview_record.h"

#include "dto/wire_writer.h"

namespace dto::atlassian {
namespace {}  // namespace

// Any kind other than Jira gives "confluence".
std::string_view kind_word(LinkPreviewKind kind) noexcept {
  return kind == LinkPreviewKind::Jira ? "jira" : "confluence";
}

std::string LinkPreviewDto::to_json() const {
  std::string out;
  wire::ObjectWriter object(out);
  write_text(object, "type", kind_word(kind));
  write_text(object, "title", title);
  write_text(object, "subtitle", subtitle);
  if (!status.empty())
    write_text(object, "status", status);
  if (!issue_type.empty())
    write_text(object, "issueType", issue_type);
  // Written even when empty, unlike status and issueType.
  write_text(object, "url", url);
  object.end();
  return out;
}

}  // namespace dto::atlassian
