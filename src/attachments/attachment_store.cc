#include "attachments/attachment_store.h"

#include <algorithm>
#include <utility>

#include "attachments/attachment_files.h"
#include "attachments/codec.h"
#include "attachments/content_digest.h"
#include "json/text.h"
#include "store/fs.h"
#include "store/list_order.h"

namespace attachments {
namespace {

// A removal of a file that is already gone is no failure: the attachment is as asked.
AttachmentResult<void> remove_if_present(const std::string& path) {
  auto removed = store::fs::remove_file(path);
  if (!removed && !store::fs::is_not_found(removed.error()))
    return std::unexpected(AttachmentError::Io{path, removed.error()});
  return {};
}

gocompat::json::GoTime in_utc(gocompat::json::GoTime instant) {
  instant.offset = 0;
  return instant;
}

}  // namespace

AttachmentStore::AttachmentStore(std::string root, std::shared_ptr<const store::Clock> clock,
                                 std::shared_ptr<const store::IdGenerator> ids)
    : root_(std::move(root)), clock_(std::move(clock)), ids_(std::move(ids)) {}

AttachmentResult<std::shared_ptr<AttachmentStore>> AttachmentStore::create(
    std::string root, std::shared_ptr<const store::Clock> clock,
    std::shared_ptr<const store::IdGenerator> ids) {
  if (auto made = store::fs::create_dir_all(root); !made)
    return std::unexpected(AttachmentError::CreateRoot{std::move(root), made.error()});
  return std::shared_ptr<AttachmentStore>(
      new AttachmentStore(std::move(root), std::move(clock), std::move(ids)));
}

AttachmentResult<Attachment> AttachmentStore::upload(std::string_view project_id,
                                                     std::string_view filename,
                                                     std::string_view mime_type,
                                                     std::string_view data) {
  if (!is_usable_id(project_id))
    return std::unexpected(project_not_found(project_id));
  std::string digest = sha256_hex(data);

  const std::lock_guard guard(lock_);
  const std::string folder = attachments_folder_path(root_, project_id);
  // A folder that cannot be listed holds nothing to share content with.
  if (auto entries = attachments_folder_entries(folder)) {
    if (auto same = find_same_content(folder, *entries, digest))
      return std::move(*same);
  }

  const std::string ext = file_extension(filename);
  auto id = ids_->new_id();
  if (!id)
    return std::unexpected(AttachmentError::NewId{id.error().display()});
  if (auto made = store::fs::create_dir_all(folder); !made)
    return std::unexpected(AttachmentError::Io{folder, made.error()});

  const std::string data_path = data_file_path(root_, project_id, *id, ext);
  if (auto written = write_file(data_path, data); !written)
    return std::unexpected(std::move(written.error()));

  Attachment record{
      .id = *id,
      .project_id = std::string(project_id),
      .filename = std::string(filename),
      .mime_type = std::string(mime_type),
      .size = static_cast<std::int64_t>(data.size()),
      .sha256 = std::move(digest),
      .created_at = in_utc(clock_->now()),
  };
  const std::string meta_path = meta_file_path(root_, project_id, *id, ext);
  auto text = codec::encode_attachment(record);
  if (!text) {
    (void)store::fs::remove_file(data_path);
    return std::unexpected(AttachmentError::Encode{meta_path, std::move(text.error())});
  }
  if (auto written = store::fs::write_atomic(meta_path, *text); !written) {
    (void)store::fs::remove_file(data_path);
    return std::unexpected(
        AttachmentError::Io{std::move(written.error().path), written.error().error});
  }
  return record;
}

AttachmentResult<FoundAttachment> AttachmentStore::find_in_project(std::string_view project_id,
                                                                   std::string_view id) const {
  if (!is_usable_id(project_id))
    return std::unexpected(attachment_not_found(id));
  const std::string folder = attachments_folder_path(root_, project_id);
  auto entries = attachments_folder_entries(folder);
  if (!entries)
    return std::unexpected(attachment_not_found(id));
  if (!is_usable_id(id))
    return std::unexpected(attachment_not_found_in_project(id, project_id));
  for (const std::string& name : *entries) {
    if (!is_meta_file_of(name, id))
      continue;
    auto record = read_meta_file(store::fs::join_native(folder, name));
    if (!record)
      return std::unexpected(std::move(record.error()));
    std::string ext = file_extension(record->filename);
    return FoundAttachment{std::move(*record), std::move(ext)};
  }
  return std::unexpected(attachment_not_found_in_project(id, project_id));
}

AttachmentResult<std::string> AttachmentStore::find_project(std::string_view id) const {
  auto entries = store::fs::read_dir_sorted(root_);
  if (!entries)
    return std::unexpected(AttachmentError::ReadRoot{entries.error()});
  if (!is_usable_id(id))
    return std::unexpected(attachment_not_found_anywhere(id));
  for (const auto& entry : *entries) {
    if (!entry.is_folder || !gocompat::strings::is_valid_utf8(entry.name) ||
        !is_usable_id(entry.name))
      continue;
    if (find_in_project(entry.name, id))
      return entry.name;
  }
  return std::unexpected(attachment_not_found_anywhere(id));
}

AttachmentResult<std::string> AttachmentStore::data_url(std::string_view id,
                                                        std::string_view project_id) const {
  auto found = find_in_project(project_id, id);
  if (!found)
    return std::unexpected(std::move(found.error()));
  const std::string path = data_file_path(root_, project_id, id, found->ext);
  auto bytes = store::fs::read_file(path);
  if (!bytes)
    return std::unexpected(AttachmentError::Io{path, bytes.error()});
  return gocompat::strings::data_url(found->record.mime_type, *bytes);
}

AttachmentResult<std::string> AttachmentStore::file_path(std::string_view id,
                                                         std::string_view project_id) const {
  auto found = find_in_project(project_id, id);
  if (!found)
    return std::unexpected(std::move(found.error()));
  return data_file_path(root_, project_id, id, found->ext);
}

AttachmentResult<void> AttachmentStore::remove_files(std::string_view id,
                                                     std::string_view project_id) {
  auto found = find_in_project(project_id, id);
  if (!found)
    return {};
  // The data file goes first: a meta file left behind by a failure still has its data.
  if (auto removed = remove_if_present(data_file_path(root_, project_id, id, found->ext)); !removed)
    return removed;
  if (auto removed = remove_if_present(meta_file_path(root_, project_id, id, found->ext)); !removed)
    return removed;
  auto map = load_attachment_refs(root_, project_id);
  if (!map)
    return {};
  if (auto entry = map->find(id); entry != map->end()) {
    map->erase(entry);
    (void)save_attachment_refs(root_, project_id, *map);
  }
  return {};
}

AttachmentResult<void> AttachmentStore::remove(std::string_view id, std::string_view project_id) {
  if (!is_usable_id(id) || !is_usable_id(project_id))
    return {};
  const std::lock_guard guard(lock_);
  return remove_files(id, project_id);
}

AttachmentResult<std::vector<Attachment>> AttachmentStore::list(std::string_view project_id) const {
  if (!is_usable_id(project_id))
    return std::vector<Attachment>{};
  const std::string folder = attachments_folder_path(root_, project_id);
  auto entries = attachments_folder_entries(folder);
  if (!entries) {
    if (store::fs::is_not_found(entries.error()))
      return std::vector<Attachment>{};
    return std::unexpected(AttachmentError::Io{folder, entries.error()});
  }
  std::vector<Attachment> records;
  for (const std::string& name : *entries) {
    if (name.size() < kMetaSuffix.size() ||
        std::string_view(name).substr(name.size() - kMetaSuffix.size()) != kMetaSuffix)
      continue;
    if (auto record = read_meta_file(store::fs::join_native(folder, name)))
      records.push_back(std::move(*record));
  }
  store::sort_by_created_then_id(records);
  return records;
}

AttachmentResult<void> AttachmentStore::add_reference(std::string_view attachment_id,
                                                      std::string_view context_type,
                                                      std::string_view context_id) {
  const std::lock_guard guard(lock_);
  auto project = find_project(attachment_id);
  if (!project)
    return std::unexpected(std::move(project.error()));
  auto map = load_attachment_refs(root_, *project);
  if (!map)
    return std::unexpected(std::move(map.error()));
  auto& references = (*map)[std::string(attachment_id)];
  const bool present = std::ranges::any_of(references, [&](const AttachmentReference& r) {
    return r.context_type == context_type && r.context_id == context_id;
  });
  if (present)
    return {};
  references.push_back(AttachmentReference{std::string(attachment_id), std::string(context_type),
                                           std::string(context_id)});
  return save_attachment_refs(root_, *project, *map);
}

AttachmentResult<std::size_t> AttachmentStore::remove_reference(std::string_view attachment_id,
                                                                std::string_view context_type,
                                                                std::string_view context_id) {
  const std::lock_guard guard(lock_);
  auto project = find_project(attachment_id);
  if (!project)
    return std::unexpected(std::move(project.error()));
  auto map = load_attachment_refs(root_, *project);
  if (!map)
    return std::unexpected(std::move(map.error()));
  std::size_t kept = 0;
  if (auto entry = map->find(attachment_id); entry != map->end()) {
    std::erase_if(entry->second, [&](const AttachmentReference& r) {
      return r.context_type == context_type && r.context_id == context_id;
    });
    kept = entry->second.size();
    if (kept == 0)
      map->erase(entry);
  }
  if (auto saved = save_attachment_refs(root_, *project, *map); !saved)
    return std::unexpected(std::move(saved.error()));
  if (kept > 0)
    return kept;
  if (auto removed = remove_files(attachment_id, *project); !removed)
    return std::unexpected(std::move(removed.error()));
  return std::size_t{0};
}

AttachmentResult<std::size_t> AttachmentStore::count_references(
    std::string_view attachment_id) const {
  auto references = list_references(attachment_id);
  if (!references)
    return std::unexpected(std::move(references.error()));
  return references->size();
}

AttachmentResult<std::vector<AttachmentReference>> AttachmentStore::list_references(
    std::string_view attachment_id) const {
  auto project = find_project(attachment_id);
  if (!project)
    return std::unexpected(std::move(project.error()));
  auto map = load_attachment_refs(root_, *project);
  if (!map)
    return std::unexpected(std::move(map.error()));
  if (auto entry = map->find(attachment_id); entry != map->end())
    return std::move(entry->second);
  return std::vector<AttachmentReference>{};
}

}  // namespace attachments
