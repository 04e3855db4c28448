#pragma once
// The attachment store's two records: one attached file's metadata and one reference from
// content to an attachment, and a project's map of references.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "json/go_time.h"

namespace attachments {

// The metadata of one file attached to a project. The record is written once and never changed.
struct Attachment {
  std::string id;
  std::string project_id;
  std::string filename;   // the name the file had when it was attached
  std::string mime_type;  // as the uploader gave it; may be empty
  std::int64_t size = 0;  // bytes
  std::string sha256;     // 64 lower-case hex digits of the content's digest
  gocompat::json::GoTime created_at;

  friend bool operator==(const Attachment&, const Attachment&) = default;
};

// One context (page, note, task, project home, topic, stand-up) whose content embeds the
// attachment.
struct AttachmentReference {
  std::string attachment_id;
  std::string context_type;
  std::string context_id;

  friend bool operator==(const AttachmentReference&, const AttachmentReference&) = default;
};

// A project's references: attachment id to its references in the order they were added. Keys
// compare by their bytes, which is the order of the stored file.
using ReferenceMap = std::map<std::string, std::vector<AttachmentReference>, std::less<>>;

}  // namespace attachments
