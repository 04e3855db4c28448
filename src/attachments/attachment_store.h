#pragma once
// The attachment store: the files attached to each project of the data folder, one metadata
// record per file, and the references from content that keep an attachment alive. When an
// attachment loses its last reference its files are deleted.
//
// Thread safety: every operation may be called from any thread. Upload, remove and the two
// reference changes run one at a time under the store's one lock (taken for their whole run,
// never reentered, no other lock taken while it is held); reads take no lock and see refs.json
// old or new, whole. Ids and project ids that are not one plain path element name nothing: the
// operation answers its not-found case and touches no file.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "attachments/attachment.h"
#include "attachments/attachment_error.h"
#include "store/clock.h"
#include "store/ids.h"

namespace attachments {

// An attachment's record and the lower-cased extension its files are named with.
struct FoundAttachment {
  Attachment record;
  std::string ext;
};

class AttachmentStore {
 public:
  // Creates the root folder with its parents and the store over it. CreateRoot {root, error}
  // when the folder cannot be made. REQUIRES: clock and ids are not null.
  static AttachmentResult<std::shared_ptr<AttachmentStore>> create(
      std::string root, std::shared_ptr<const store::Clock> clock,
      std::shared_ptr<const store::IdGenerator> ids);

  AttachmentStore(const AttachmentStore&) = delete;
  AttachmentStore& operator=(const AttachmentStore&) = delete;

  const std::string& root() const { return root_; }

  // Stores the bytes as a new attachment of the project, or answers unchanged the project's
  // attachment whose content has the same digest. The digest is computed before the lock is
  // taken. The data file is on the device before its meta file exists, and both appear whole
  // (written to a new file of our own beside them and renamed, never through a link standing
  // there), so every meta file has its complete data file.
  // Errors: NotFound for an unusable project id; Io when a folder or file cannot be written (no
  // meta file then); Encode when the record cannot be written; NewId when no id can be made.
  AttachmentResult<Attachment> upload(std::string_view project_id, std::string_view filename,
                                      std::string_view mime_type, std::string_view data);

  // upload() of the bytes read from the open file `source` to its end, copied in parts and never
  // held whole. A read of the source that fails is Io {source_path, error}; nothing is left.
  AttachmentResult<Attachment> upload_from(std::string_view project_id, std::string_view filename,
                                           std::string_view mime_type, int source,
                                           std::string_view source_path);

  // "data:{mimeType};base64,{bytes}" of the attachment's data file.
  AttachmentResult<std::string> data_url(std::string_view id, std::string_view project_id) const;

  // The data file's path ({root}/{project}/attachments/{id}{ext}); its existence is not checked.
  AttachmentResult<std::string> file_path(std::string_view id, std::string_view project_id) const;

  // Deletes the attachment's data and meta files and its entry in refs.json. An id the project
  // does not hold is success and changes nothing; a file that exists but cannot be removed is
  // Io {its path, error} (the data file is removed first, and a failure there keeps the meta).
  AttachmentResult<void> remove(std::string_view id, std::string_view project_id);

  // The project's attachments by createdAt, then id; a project without an attachments folder
  // has none; meta files that cannot be read or decoded are left out. Io when the folder
  // exists but cannot be listed.
  AttachmentResult<std::vector<Attachment>> list(std::string_view project_id) const;

  // Records that the context refers to the attachment, unless an equal reference is recorded
  // (then nothing is written).
  AttachmentResult<void> add_reference(std::string_view attachment_id,
                                       std::string_view context_type, std::string_view context_id);

  // Drops the attachment's references from the context and answers how many are left; at none
  // (also when it had none) the attachment's files are deleted.
  AttachmentResult<std::size_t> remove_reference(std::string_view attachment_id,
                                                 std::string_view context_type,
                                                 std::string_view context_id);

  AttachmentResult<std::size_t> count_references(std::string_view attachment_id) const;
  AttachmentResult<std::vector<AttachmentReference>> list_references(
      std::string_view attachment_id) const;

  // The attachment's record in the project: "attachment {} not found" when the folder cannot be
  // listed, "... not found in project {}" when no meta file names it; Io or Decode for a meta
  // file that cannot be read.
  AttachmentResult<FoundAttachment> find_in_project(std::string_view project_id,
                                                    std::string_view id) const;

  // The project folder that holds the attachment: ReadRoot when the root cannot be listed,
  // "attachment {} not found in any project" when none does.
  AttachmentResult<std::string> find_project(std::string_view id) const;

 private:
  AttachmentStore(std::string root, std::shared_ptr<const store::Clock> clock,
                  std::shared_ptr<const store::IdGenerator> ids);

  // Writes the meta file of a data file in place; a failure removes the data file.
  // REQUIRES: the lock is held.
  AttachmentResult<Attachment> write_record(std::string_view project_id, std::string_view filename,
                                            std::string_view mime_type, std::int64_t size,
                                            std::string digest, std::string id,
                                            std::string_view ext);
  // REQUIRES: the lock is held.
  AttachmentResult<void> remove_files(std::string_view id, std::string_view project_id);

  std::string root_;
  std::shared_ptr<const store::Clock> clock_;
  std::shared_ptr<const store::IdGenerator> ids_;
  std::mutex lock_;
};

}  // namespace attachments
