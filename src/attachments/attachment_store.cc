/*
 * Keeps each project's attachments as files: the data, a meta file with the record, and one
 * refs.json map per project. An upload digests the bytes, looks among the project's records for
 * equal content and otherwise writes the data, then the record by which lookups find it. Reference
 * changes search the project folders for the owner, then edit and save its map; losing the last
 * reference deletes the files. Writers hold lock_ from the read they decide by to their last
 * write, while the lookups and private helpers they call take no lock.
 */
#include "attachments/attachment_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <utility>
#include <vector>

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

// Files are read and copied in parts of this size (a multiple of three, for Base64).
constexpr std::size_t kCopyChunk = 3 * 64 * 1024;

// Call this directly after the failed system call, since a later call may overwrite errno.
std::error_code last_error() {
  return {errno, std::system_category()};
}

// Owns the descriptor and closes it once on every way out of the scope; copying is deleted because
// two owners would close the same number twice.
struct FileDescriptor {
  explicit FileDescriptor(int opened) : fd(opened) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { ::close(fd); }
  int fd;
};

// One read(2) into `into`, retried when interrupted; 0 at the end of the file.
std::expected<std::size_t, std::error_code> read_some(int fd, std::span<std::uint8_t> into) {
  while (true) {
    const ssize_t got = ::read(fd, into.data(), into.size());
    if (got >= 0)
      return static_cast<std::size_t>(got);
    if (errno != EINTR)
      return std::unexpected(last_error());
  }
}

// Changes the offset alone; the other fields stay as the clock gave them.
gocompat::json::GoTime in_utc(gocompat::json::GoTime instant) {
  instant.offset = 0;
  return instant;
}

// Where a new attachment's data goes: a fresh id, the extension of its file name, and the data
// file's path in the project's attachments folder, which is made when missing.
struct NewDataFile {
  std::string id;
  std::string ext;
  std::string path;
};

// The id is made before the folder, so a failing id source leaves no new folder behind. With id
// "x", Photo.JPG gives the extension ".jpg" and a path ending in attachments/x.jpg; a name without
// an extension gives a path ending in x.
AttachmentResult<NewDataFile> new_data_file(const store::IdGenerator& ids, std::string_view root,
                                            std::string_view project_id, const std::string& folder,
                                            std::string_view filename) {
  auto id = ids.new_id();
  if (!id)
    return std::unexpected(AttachmentError::NewId{id.error().display()});
  if (auto made = store::fs::create_dir_all(folder); !made)
    return std::unexpected(AttachmentError::Io{folder, made.error()});
  std::string ext = file_extension(filename);
  std::string path = data_file_path(root, project_id, *id, ext);
  return NewDataFile{std::move(*id), std::move(ext), std::move(path)};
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
  // The constructor is private, so std::make_shared could not reach it; the pointer is built from
  // a plain new inside this member.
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

  // Held from the search to the written record: otherwise two uploads of the same bytes could both
  // find no match and store the content twice.
  const std::lock_guard guard(lock_);
  const std::string folder = attachments_folder_path(root_, project_id);
  // A folder that cannot be listed holds nothing to share content with.
  if (auto entries = attachments_folder_entries(folder)) {
    // The stored record wins over the arguments: bytes first uploaded as a.png and sent again as
    // b.png come back with the filename and media type of a.png.
    if (auto same = find_same_content(folder, *entries, digest))
      return std::move(*same);
  }

  auto target = new_data_file(*ids_, root_, project_id, folder, filename);
  if (!target)
    return std::unexpected(std::move(target.error()));
  if (auto written = write_file(target->path, data); !written)
    return std::unexpected(std::move(written.error()));
  return write_record(project_id, filename, mime_type, static_cast<std::int64_t>(data.size()),
                      std::move(digest), std::move(target->id), target->ext);
}

AttachmentResult<Attachment> AttachmentStore::upload_from(std::string_view project_id,
                                                          std::string_view filename,
                                                          std::string_view mime_type, int source,
                                                          std::string_view source_path) {
  if (!is_usable_id(project_id))
    return std::unexpected(project_not_found(project_id));
  const std::string folder = attachments_folder_path(root_, project_id);
  // Runs before the lock and before the content is known, because the copy needs a place to go. A
  // source that turns out to be a duplicate has thus used up an id and may have created the
  // folder.
  auto target = new_data_file(*ids_, root_, project_id, folder, filename);
  if (!target)
    return std::unexpected(std::move(target.error()));

  // The copy goes to the data file's temporary as it is read and digested; it takes the data
  // file's name only when no attachment of the project has the same content.
  auto file = store::fs::AtomicFile::create(target->path);
  if (!file)
    return std::unexpected(AttachmentError::Io{std::move(file.error().path), file.error().error});
  Sha256Parts digest;
  std::int64_t size = 0;
  std::vector<std::uint8_t> chunk(kCopyChunk);
  while (true) {
    // A read may fill less than the chunk, so only the first *got bytes are digested, counted and
    // written. An empty source ends at once with size 0 and the digest of no bytes, and so matches
    // an earlier empty attachment.
    auto got = read_some(source, chunk);
    if (!got)
      return std::unexpected(AttachmentError::Io{std::string(source_path), got.error()});
    if (*got == 0)
      break;
    const std::string_view part(reinterpret_cast<const char*>(chunk.data()), *got);
    digest.add(part);
    size += static_cast<std::int64_t>(*got);
    if (auto written = file->write(part); !written)
      return std::unexpected(
          AttachmentError::Io{std::move(written.error().path), written.error().error});
  }
  std::string sha = digest.hex();

  // Taken only after the copy, so a slow source does not hold up other writers. The search must
  // come after it, as another upload may have stored the same content during the copy.
  const std::lock_guard guard(lock_);
  if (auto entries = attachments_folder_entries(folder)) {
    // Returning without commit() means the copy never takes the data file's name.
    if (auto same = find_same_content(folder, *entries, sha))
      return std::move(*same);
  }
  if (auto committed = file->commit(); !committed)
    return std::unexpected(
        AttachmentError::Io{std::move(committed.error().path), committed.error().error});
  // The id is moved out while the extension is passed as a view; they are separate members, and
  // target outlives the call.
  return write_record(project_id, filename, mime_type, size, std::move(sha), std::move(target->id),
                      target->ext);
}

AttachmentResult<Attachment> AttachmentStore::write_record(std::string_view project_id,
                                                           std::string_view filename,
                                                           std::string_view mime_type,
                                                           std::int64_t size, std::string digest,
                                                           std::string id, std::string_view ext) {
  // Built from the same id and extension as the file just written, so the removals below hit that
  // very file.
  const std::string data_path = data_file_path(root_, project_id, id, ext);
  Attachment record{
      .id = id,
      .project_id = std::string(project_id),
      .filename = std::string(filename),
      .mime_type = std::string(mime_type),
      .size = size,
      .sha256 = std::move(digest),
      .created_at = in_utc(clock_->now()),
  };
  const std::string meta_path = meta_file_path(root_, project_id, id, ext);
  auto text = codec::encode_attachment(record);
  // Lookups go by meta files, so data without one could be neither found nor removed through the
  // store. The result of the clean-up is dropped because the encoding error is the one to report.
  if (!text) {
    (void)store::fs::remove_file(data_path);
    return std::unexpected(AttachmentError::Encode{meta_path, std::move(text.error())});
  }
  // Once this succeeds the attachment exists for readers, who take no lock; nothing after it can
  // fail.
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
  // Any listing failure, a missing folder included, becomes the message that names no project.
  if (!entries)
    return std::unexpected(attachment_not_found(id));
  // Checked after the listing, so a bad id in a project without a folder gets the same answer as a
  // good one.
  if (!is_usable_id(id))
    return std::unexpected(attachment_not_found_in_project(id, project_id));
  for (const std::string& name : *entries) {
    if (!is_meta_file_of(name, id))
      continue;
    // The first matching meta file decides: if it cannot be read or decoded, the search ends with
    // that error and does not try later names.
    auto record = read_meta_file(store::fs::join_native(folder, name));
    if (!record)
      return std::unexpected(std::move(record.error()));
    // The extension comes from the recorded filename, not from the meta file's own name. Uploads
    // name their files by the same rule, so the paths agree as long as a record's filename keeps
    // its extension: Photo.JPG in the record leads to {id}.jpg.
    std::string ext = file_extension(record->filename);
    return FoundAttachment{std::move(*record), std::move(ext)};
  }
  return std::unexpected(attachment_not_found_in_project(id, project_id));
}

AttachmentResult<std::string> AttachmentStore::find_project(std::string_view id) const {
  auto entries = store::fs::read_dir_sorted(root_);
  // The root is listed before the id is checked, so an unlistable root gives ReadRoot even for an
  // unusable id.
  if (!entries)
    return std::unexpected(AttachmentError::ReadRoot{entries.error()});
  if (!is_usable_id(id))
    return std::unexpected(attachment_not_found_anywhere(id));
  for (const auto& entry : *entries) {
    // Plain files in the root and folders whose names could not be project ids are passed over.
    if (!entry.is_folder || !gocompat::strings::is_valid_utf8(entry.name) ||
        !is_usable_id(entry.name))
      continue;
    // Every failure here counts as "not in this project", an unreadable meta file too, and the
    // search goes on. The first project that answers wins, at the cost of one folder listing for
    // each project tried.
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
  auto opened = store::fs::open_regular_file(path);
  if (!opened)
    return std::unexpected(AttachmentError::Io{path, opened.error()});
  const FileDescriptor file(*opened);
  struct stat st;
  if (::fstat(file.fd, &st) != 0)
    return std::unexpected(AttachmentError::Io{path, last_error()});
  // The file is encoded as it is read, into a text sized for it once: a large attachment is held
  // only as its Base64.
  const std::string_view media_type = found->record.mime_type;
  // The size serves only to reserve memory; the loop reads to the end of the file whatever it
  // says, so a file of another length is still encoded whole.
  const auto size = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
  std::string url;
  // Five characters for "data:", eight for ";base64,", and four for each three bytes or part of
  // three: 10 bytes need (10 + 2) / 3 * 4 = 16.
  url.reserve(5 + media_type.size() + 8 + (size + 2) / 3 * 4);
  url.append("data:");
  url.append(media_type);
  url.append(";base64,");
  std::vector<std::uint8_t> chunk(kCopyChunk);
  std::size_t held = 0;
  while (true) {
    // Reads in behind the bytes carried over. At most two are carried, so the span is never empty
    // and a result of 0 does mean the end of the file.
    auto got = read_some(file.fd, std::span(chunk).subspan(held));
    if (!got)
      return std::unexpected(AttachmentError::Io{path, got.error()});
    held += *got;
    // Base64 pads a group of fewer than three bytes, and padding may stand only at the end, so
    // whole groups alone are encoded until the file ends. A read of 100 bytes encodes 99 and
    // carries 1; 5 more make 6, all encoded. The final read of 0 encodes the one or two bytes
    // still held, if there are any.
    const std::size_t whole = *got == 0 ? held : held - held % 3;
    gocompat::strings::append_base64(url, std::span(chunk).first(whole));
    if (*got == 0)
      return url;
    // Moves the carried bytes to the front of the chunk, where the next read continues after them.
    std::copy(chunk.begin() + static_cast<std::ptrdiff_t>(whole),
              chunk.begin() + static_cast<std::ptrdiff_t>(held), chunk.begin());
    held -= whole;
  }
}

AttachmentResult<std::string> AttachmentStore::file_path(std::string_view id,
                                                         std::string_view project_id) const {
  // The lookup supplies the extension and turns an id without a record into an error instead of a
  // made-up path.
  auto found = find_in_project(project_id, id);
  if (!found)
    return std::unexpected(std::move(found.error()));
  return data_file_path(root_, project_id, id, found->ext);
}

AttachmentResult<void> AttachmentStore::remove_files(std::string_view id,
                                                     std::string_view project_id) {
  // A failed lookup of any kind counts as nothing to remove.
  auto found = find_in_project(project_id, id);
  if (!found)
    return {};
  // The data file goes first: a meta file left behind by a failure still has its data.
  if (auto removed = remove_if_present(data_file_path(root_, project_id, id, found->ext)); !removed)
    return removed;
  if (auto removed = remove_if_present(meta_file_path(root_, project_id, id, found->ext)); !removed)
    return removed;
  // The files are gone by now, so trouble with the map does not turn the removal into a failure.
  // An entry left behind belongs to an id that lookups no longer find.
  auto map = load_attachment_refs(root_, project_id);
  if (!map)
    return {};
  // After remove_reference the entry is already erased, so refs.json is not written a second time.
  if (auto entry = map->find(id); entry != map->end()) {
    map->erase(entry);
    (void)save_attachment_refs(root_, project_id, *map);
  }
  return {};
}

AttachmentResult<void> AttachmentStore::remove(std::string_view id, std::string_view project_id) {
  if (!is_usable_id(id) || !is_usable_id(project_id))
    return {};
  // Locking happens here and not in remove_files, because remove_reference calls that with the
  // lock held and a std::mutex must not be locked again by its own thread.
  const std::lock_guard guard(lock_);
  return remove_files(id, project_id);
}

AttachmentResult<std::vector<Attachment>> AttachmentStore::list(std::string_view project_id) const {
  if (!is_usable_id(project_id))
    return std::vector<Attachment>{};
  const std::string folder = attachments_folder_path(root_, project_id);
  auto entries = attachments_folder_entries(folder);
  if (!entries) {
    // A project gets its folder with its first upload, so a missing one means no attachments, not
    // an error.
    if (store::fs::is_not_found(entries.error()))
      return std::vector<Attachment>{};
    return std::unexpected(AttachmentError::Io{folder, entries.error()});
  }
  std::vector<Attachment> records;
  for (const std::string& name : *entries) {
    // The length test must come first: refs.json lies in this folder and has 9 characters against
    // the suffix's 10, so the subtraction would wrap round and substr would throw.
    if (name.size() < kMetaSuffix.size() ||
        std::string_view(name).substr(name.size() - kMetaSuffix.size()) != kMetaSuffix)
      continue;
    // No lock is held, so a record removed after the listing was taken fails to read here and is
    // simply left out.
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
  // Searched under the lock, so the attachment cannot be removed by this store between being found
  // and having its reference saved.
  auto project = find_project(attachment_id);
  if (!project)
    return std::unexpected(std::move(project.error()));
  auto map = load_attachment_refs(root_, *project);
  if (!map)
    return std::unexpected(std::move(map.error()));
  // Creates an empty list for the attachment's first reference. The list always has an element by
  // the time the map is saved, since the early return below needs a match in it.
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
  // Stays 0 when the map has no entry for the attachment, which leads to the same deletion as
  // losing the last reference.
  std::size_t kept = 0;
  if (auto entry = map->find(attachment_id); entry != map->end()) {
    std::erase_if(entry->second, [&](const AttachmentReference& r) {
      return r.context_type == context_type && r.context_id == context_id;
    });
    kept = entry->second.size();
    // An empty list is not kept, so a map that loses its last entry is saved as an empty object.
    if (kept == 0)
      map->erase(entry);
  }
  // The map is saved before any file is deleted, so a failed save leaves the attachment whole. If
  // the deletion fails afterwards, the references are already gone, but while the meta file stands
  // the same call can be repeated: it finds nothing to drop, counts 0 and tries the files again.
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
  // An attachment without references gives 0, while an id that no project holds gives the error.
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
  // The map is a local copy decoded for this call, so its list can be moved out without touching
  // what is stored.
  if (auto entry = map->find(attachment_id); entry != map->end())
    return std::move(entry->second);
  return std::vector<AttachmentReference>{};
}

}  // namespace attachments
