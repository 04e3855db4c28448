#include "migration/backup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "json/go_any.h"
#include "json/path.h"
#include "json/text.h"
#include "migration/zip_handle.h"
#include "store/fs.h"

namespace migration::backup {

namespace json = gocompat::json;
using detail::zip_failure;
using detail::ZipHandle;

namespace {

// MS-DOS date 1980-01-01 and time 00:00:00: every entry carries it, whatever the file's times.
constexpr zip_uint16_t kDosDate = 0x0021;
constexpr zip_uint16_t kDosTime = 0x0000;
// A plain file readable by all and written by its owner, in the Unix form of the attributes.
constexpr zip_uint32_t kPlainFileAttributes = (S_IFREG | 0644u) << 16;

MigrationError system_error_at(std::string path, int error) {
  return MigrationError::io(std::move(path), std::error_code(error, std::system_category()));
}

// A data file opened for reading as it stands in the data folder: a link is never followed (it
// could lead out of the folder), a FIFO or a device is never waited on. ELOOP tells a link.
std::expected<int, std::error_code> open_data_file(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return std::unexpected(std::error_code(errno, std::system_category()));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const std::error_code error = S_ISDIR(st.st_mode)
                                      ? std::make_error_code(std::errc::is_a_directory)
                                      : store::fs::not_regular_file_error();
    ::close(fd);
    return std::unexpected(error);
  }
  return fd;
}

bool is_link(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Held while a temporary archive is made and locked, and while abandoned ones are looked for, so
// that a temporary is never seen between being made and being locked.
std::mutex& temporaries_lock() {
  static std::mutex lock;
  return lock;
}

// "." + "backup-…" + ".zip" + "." + a number + ".tmp", or the form without the number.
bool is_backup_temporary(std::string_view name) {
  if (!name.starts_with(".backup-") || !name.ends_with(".tmp"))
    return false;
  const auto zip = name.rfind(".zip.");
  if (zip == std::string_view::npos)
    return false;
  std::string_view number = name.substr(zip + 5);
  number.remove_suffix(3);  // "tmp"
  if (number.empty())
    return true;
  if (!number.ends_with("."))
    return false;
  number.remove_suffix(1);
  return !number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos;
}

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> identity_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

std::optional<Identity> folder_identity_no_follow(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

std::string_view parent_of(std::string_view path) {
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

std::string_view name_of(std::string_view path) {
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The settings store's temporaries are ".settings-{pid}-{nanoseconds}-{n}.json".
bool is_settings_temporary(std::string_view name) {
  return name.starts_with(".settings-") && name.ends_with(".json");
}

// What the walk leaves out besides the top-level "_backup" folder, told by the identity of the
// folders concerned so that another spelling of the same folder is caught too.
struct Exclusions {
  std::optional<Identity> settings_folder;
  std::string settings_name;
  std::optional<Identity> backups_folder;
  std::optional<Identity> target_folder;
  std::string archive_name;
};

// The temporaries of the archive `archive_name`, ours and those an interrupted backup left:
// "." + the name + "." + a number + ".tmp" (store::fs::Temporary::fresh), or the form without
// the number that earlier backups used.
bool is_archive_temporary(std::string_view name, std::string_view archive_name) {
  return name.size() > archive_name.size() + 1 && name.front() == '.' &&
         name.substr(1, archive_name.size()) == archive_name &&
         name.substr(1 + archive_name.size()).starts_with(".") && name.ends_with(".tmp");
}

// The first failure met by a data file's source while the library writes the archive: the
// library keeps only its own error code, we need the file's path.
struct SourceFailure {
  std::optional<MigrationError> error;
};

// A data file streamed into its entry when the archive is written: opened, read and closed then,
// so that no more than one file is open at a time whatever the size of the data folder.
struct FileSource {
  std::string path;
  std::uint64_t size = 0;
  bool large = false;
  int fd = -1;
  SourceFailure* failure = nullptr;
  zip_error_t error{};

  zip_int64_t fail(int code, std::error_code system_error) {
    if (!failure->error)
      failure->error = MigrationError::io(path, system_error);
    zip_error_set(&error, code,
                  system_error.category() == std::generic_category() ||
                          system_error.category() == std::system_category()
                      ? system_error.value()
                      : 0);
    return -1;
  }
};

zip_int64_t file_source_callback(void* userdata, void* data, zip_uint64_t length,
                                 zip_source_cmd_t command) {
  auto* source = static_cast<FileSource*>(userdata);
  switch (command) {
    case ZIP_SOURCE_OPEN: {
      // Opened again as it was when listed: a regular file, without waiting on anything else
      // that took its place meanwhile.
      auto opened = open_data_file(source->path);
      if (!opened)
        return source->fail(ZIP_ER_OPEN, opened.error());
      source->fd = *opened;
      return 0;
    }
    case ZIP_SOURCE_READ:
      for (;;) {
        const ssize_t got = ::read(source->fd, data, length);
        if (got >= 0)
          return got;
        if (errno != EINTR)
          return source->fail(ZIP_ER_READ, std::error_code(errno, std::system_category()));
      }
    case ZIP_SOURCE_CLOSE:
      if (source->fd >= 0)
        ::close(source->fd);
      source->fd = -1;
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      // Without a stated size the library writes the large-file form; with one it would decide
      // by its own, slightly higher, bound.
      if (!source->large) {
        st->size = source->size;
        st->valid |= ZIP_STAT_SIZE;
      }
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
      if (source->fd >= 0)
        ::close(source->fd);
      zip_error_fini(&source->error);
      delete source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// Deflate at level 6, the fixed date and the plain-file mode on the entry just added.
std::expected<void, MigrationError> set_entry_options(zip_t* archive, zip_int64_t index,
                                                      const std::string& archive_path) {
  const auto i = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 6) != 0 ||
      zip_file_set_dostime(archive, i, kDosTime, kDosDate, 0) != 0 ||
      zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, kPlainFileAttributes) != 0)
    return std::unexpected(zip_failure(archive_path, zip_get_error(archive)));
  return {};
}

struct Walk {
  const DataPaths& paths;
  const Exclusions& exclusions;
  const std::string& archive_path;
  zip_t* archive;
  SourceFailure* failure;
};

std::string join_parts(const std::vector<std::string>& parts) {
  std::string name;
  for (const std::string& part : parts) {
    if (!name.empty())
      name.push_back('/');
    name += part;
  }
  return name;
}

std::expected<void, MigrationError> add_file(const Walk& walk, const std::string& path,
                                             const std::vector<std::string>& parts) {
  // Only regular files are archived. A link is left out, whatever it leads to: followed, it
  // could bring a file from outside the data folder into the archive, and a restore would write
  // that file's content where the link stood. A FIFO or a device is an error at once, never a
  // read that waits or runs on.
  auto opened = open_data_file(path);
  if (!opened) {
    if (opened.error().value() == ELOOP && is_link(path))
      return {};
    return std::unexpected(MigrationError::io(path, opened.error()));
  }
  const int fd = *opened;
  struct stat st {};
  const bool stated = ::fstat(fd, &st) == 0;
  const int stat_error = errno;
  ::close(fd);
  if (!stated)
    return std::unexpected(system_error_at(path, stat_error));

  auto* source = new FileSource{path,
                                static_cast<std::uint64_t>(st.st_size),
                                needs_large_file(static_cast<std::uint64_t>(st.st_size)),
                                -1,
                                walk.failure,
                                {}};
  zip_error_init(&source->error);
  zip_error_t create_error;
  zip_error_init(&create_error);
  zip_source_t* zip_source =
      zip_source_function_create(file_source_callback, source, &create_error);
  if (zip_source == nullptr) {
    MigrationError error = zip_failure(walk.archive_path, &create_error);
    zip_error_fini(&create_error);
    zip_error_fini(&source->error);
    delete source;
    return std::unexpected(std::move(error));
  }
  zip_error_fini(&create_error);
  const zip_int64_t index =
      zip_file_add(walk.archive, join_parts(parts).c_str(), zip_source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(zip_source);
    return std::unexpected(zip_failure(walk.archive_path, zip_get_error(walk.archive)));
  }
  return set_entry_options(walk.archive, index, walk.archive_path);
}

// The recursive walk: every data file below `folder` (whose path below the data folder is
// `parts`), in byte order of the names, each folder's subtree before the next entry.
std::expected<void, MigrationError> add_data_files(const Walk& walk, const std::string& folder,
                                                   const std::optional<Identity>& folder_identity,
                                                   std::vector<std::string>& parts) {
  auto listing = store::fs::read_dir_sorted(folder);
  if (!listing)
    return std::unexpected(MigrationError::io(folder, listing.error()));
  const Exclusions& skip = walk.exclusions;
  const bool in_settings_folder = folder_identity && folder_identity == skip.settings_folder;
  const bool in_target_folder = folder_identity && folder_identity == skip.target_folder;
  // Only the data folder itself can be walked and be the backups folder (any other is left out
  // whole): its archives are backups, not data.
  const bool in_backups_folder = folder_identity && folder_identity == skip.backups_folder;
  for (const store::fs::FolderEntry& entry : *listing) {
    const std::string path = store::fs::join_native(folder, entry.name);
    if (!gocompat::strings::is_valid_utf8(entry.name))
      return std::unexpected(
          MigrationError::text(path, "a file name that is not UTF-8 cannot be archived"));
    if (entry.is_folder) {
      if (parts.empty() && entry.name == SAFETY_BACKUP_FOLDER)
        continue;
      const std::optional<Identity> identity = folder_identity_no_follow(path);
      if (identity && identity == skip.backups_folder)
        continue;
      parts.push_back(entry.name);
      auto added = add_data_files(walk, path, identity, parts);
      parts.pop_back();
      if (!added)
        return added;
      continue;
    }
    if (parts.empty() && is_settings_file(walk.paths, entry.name))
      continue;
    if (in_settings_folder &&
        (entry.name == skip.settings_name || is_settings_temporary(entry.name)))
      continue;
    if (in_target_folder &&
        (entry.name == skip.archive_name || is_archive_temporary(entry.name, skip.archive_name)))
      continue;
    if (in_backups_folder &&
        (is_backup_archive_name(entry.name) || is_backup_temporary(entry.name)))
      continue;
    parts.push_back(entry.name);
    auto added = add_file(walk, path, parts);
    parts.pop_back();
    if (!added)
      return added;
  }
  return {};
}

std::string two_digits(int value) {
  const unsigned v = static_cast<unsigned>(value) % 100;
  return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// The archive file the library writes: a new temporary of ours (store::fs::AtomicFile), which
// the library fills, seeking back over headers as it goes; it is put in place after the library
// is done. The library keeps only its own error code, so the first failure is kept here with
// its path.
struct ArchiveSink {
  store::fs::AtomicFile& file;
  std::optional<MigrationError> failure;
  zip_error_t error{};

  zip_int64_t fail(const store::fs::AtomicWriteError& failed, int code) {
    if (!failure)
      failure = MigrationError::io(failed.path, failed.error);
    zip_error_set(&error, code,
                  failed.error.category() == std::generic_category() ? failed.error.value() : 0);
    return -1;
  }
};

zip_int64_t archive_sink_callback(void* userdata, void* data, zip_uint64_t length,
                                  zip_source_cmd_t command) {
  auto* sink = static_cast<ArchiveSink*>(userdata);
  switch (command) {
    case ZIP_SOURCE_STAT:
      // Nothing to read: the library starts a new archive.
      zip_error_set(&sink->error, ZIP_ER_READ, ENOENT);
      return -1;
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
      // The temporary is made before and put in place (or removed) after the library's run.
      return 0;
    case ZIP_SOURCE_WRITE: {
      auto written = sink->file.write(std::string_view(static_cast<const char*>(data), length));
      if (!written)
        return sink->fail(written.error(), ZIP_ER_WRITE);
      return static_cast<zip_int64_t>(length);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
      auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &sink->error);
      if (args == nullptr)
        return -1;
      auto moved = sink->file.seek(args->offset, args->whence);
      if (!moved)
        return sink->fail(moved.error(), ZIP_ER_SEEK);
      return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
      auto at = sink->file.seek(0, SEEK_CUR);
      if (!at)
        return sink->fail(at.error(), ZIP_ER_TELL);
      return static_cast<zip_int64_t>(*at);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&sink->error, data, length);
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
          ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_REMOVE,
          ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_WRITE,
          -1);
    default:
      // Reading back is never asked of a new archive.
      zip_error_set(&sink->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// Everything after the temporary archive is made; any failure leaves it to be removed.
std::expected<void, MigrationError> write_archive(const DataPaths& paths,
                                                  const std::string& archive_path,
                                                  store::fs::AtomicFile& file,
                                                  const BackupManifest& manifest,
                                                  const Exclusions& exclusions) {
  ArchiveSink sink{file, std::nullopt, {}};
  zip_error_init(&sink.error);
  struct ErrorFini {
    zip_error_t* error;
    ~ErrorFini() { zip_error_fini(error); }
  } fini{&sink.error};

  zip_error_t create_error;
  zip_error_init(&create_error);
  zip_source_t* target = zip_source_function_create(archive_sink_callback, &sink, &create_error);
  if (target == nullptr) {
    MigrationError failure = zip_failure(archive_path, &create_error);
    zip_error_fini(&create_error);
    return std::unexpected(std::move(failure));
  }
  ZipHandle archive(zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &create_error));
  if (archive.get() == nullptr) {
    zip_source_free(target);
    MigrationError failure = zip_failure(archive_path, &create_error);
    zip_error_fini(&create_error);
    return std::unexpected(std::move(failure));
  }
  zip_error_fini(&create_error);

  SourceFailure source_failure;
  struct stat data_stat {};
  if (::stat(paths.data_dir.c_str(), &data_stat) == 0) {
    Walk walk{paths, exclusions, archive_path, archive.get(), &source_failure};
    std::vector<std::string> parts;
    if (auto added = add_data_files(walk, paths.data_dir, identity_of(paths.data_dir), parts);
        !added)
      return added;
  } else if (!store::fs::is_not_found(std::error_code(errno, std::system_category()))) {
    return std::unexpected(system_error_at(paths.data_dir, errno));
  }

  auto manifest_text = codec::encode_object(manifest);
  if (!manifest_text)
    return std::unexpected(MigrationError::encode(archive_path, manifest_text.error()));
  zip_source_t* manifest_source =
      zip_source_buffer(archive.get(), manifest_text->data(), manifest_text->size(), 0);
  if (manifest_source == nullptr)
    return std::unexpected(zip_failure(archive_path, zip_get_error(archive.get())));
  const zip_int64_t index = zip_file_add(archive.get(), std::string(MANIFEST_ENTRY).c_str(),
                                         manifest_source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(manifest_source);
    return std::unexpected(zip_failure(archive_path, zip_get_error(archive.get())));
  }
  if (auto set = set_entry_options(archive.get(), index, archive_path); !set)
    return set;

  // The library reads every data file now and writes the archive into our temporary.
  if (zip_close(archive.get()) != 0) {
    if (source_failure.error)
      return std::unexpected(std::move(*source_failure.error));
    if (sink.failure)
      return std::unexpected(std::move(*sink.failure));
    return std::unexpected(zip_failure(archive_path, zip_get_error(archive.get())));
  }
  archive.release();
  return {};
}

}  // namespace

BackupManifest new_manifest(const json::GoTime& created_at, std::int64_t data_version) {
  json::GoTime whole = created_at;
  whole.nanoseconds = 0;
  BackupManifest manifest;
  manifest.emplace("createdAt", json::GoAny(json::time::format_rfc3339(whole)));
  manifest.emplace("dataVersion", json::GoAny(static_cast<double>(data_version)));
  return manifest;
}

bool is_backup_temporary_name(std::string_view name) {
  return is_backup_temporary(name);
}

bool is_backup_archive_name(std::string_view name) {
  return gocompat::filepath::ext_windows(name) == ".zip";
}

std::string safety_backup_dir(std::string_view data_dir) {
  return store::fs::join_native(data_dir, SAFETY_BACKUP_FOLDER);
}

std::string archive_file_name(const json::GoTime& now) {
  const json::time::CivilDate date = json::time::civil_date(now);
  const json::time::ClockTime clock = json::time::clock(now);
  char year[16];
  std::snprintf(year, sizeof year, "%04d", static_cast<int>(date.year));
  return "backup-" + std::string(year) + two_digits(date.month) + two_digits(date.day) + "-" +
         two_digits(clock.hour) + two_digits(clock.minute) + two_digits(clock.second) + ".zip";
}

std::uint64_t deflate_bound(std::uint64_t size) {
  return size + size / 4096 + size / 16384 + size / 33554432 + 13;
}

bool needs_large_file(std::uint64_t size) {
  return deflate_bound(size) >= 0xFFFFFFFFull;
}

std::expected<std::string, MigrationError> create_backup(
    const DataPaths& paths, std::string_view target_dir, const BackupManifest& manifest,
    const store::Clock& clock, const std::optional<std::string>& backups_dir) {
  const std::string target(target_dir);
  if (auto made = store::fs::create_dir_all(target); !made)
    return std::unexpected(MigrationError::io(target, made.error()));

  const std::string name = archive_file_name(clock.now());
  const std::string archive_path = store::fs::join_native(target, name);
  // A hidden temporary of its own, so that backups taken side by side do not meet. It is locked
  // for as long as it is written (the lock goes with the process), so that one a killed backup
  // left is told from one being written.
  std::unique_lock made(temporaries_lock());
  auto file =
      store::fs::AtomicFile::create(archive_path, {.temporary = store::fs::Temporary::fresh});
  if (!file)
    return std::unexpected(MigrationError::io(file.error().path, file.error().error));
  struct Held {
    int fd;
    ~Held() {
      if (fd >= 0)
        ::close(fd);
    }
  } const held{::open(file->temporary().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (held.fd >= 0)
    (void)::flock(held.fd, LOCK_SH);
  made.unlock();

  Exclusions exclusions;
  if (paths.settings_file) {
    exclusions.settings_folder = identity_of(std::string(parent_of(*paths.settings_file)));
    exclusions.settings_name = std::string(name_of(*paths.settings_file));
  }
  if (backups_dir && !backups_dir->empty())
    exclusions.backups_folder = identity_of(*backups_dir);
  exclusions.target_folder = identity_of(target);
  exclusions.archive_name = name;

  // On failure the temporary goes with `file`.
  if (auto written = write_archive(paths, archive_path, *file, manifest, exclusions); !written)
    return std::unexpected(std::move(written.error()));
  // Put in place without replacing anything: names are whole seconds, and a second backup within
  // one would otherwise take the first one's place. The temporary is flushed through the
  // descriptor held on it; `file` then only closes it (its name is gone once renamed).
  if (held.fd < 0)
    return std::unexpected(
        MigrationError::io(file->temporary(), std::error_code(EBADF, std::system_category())));
  if (::fsync(held.fd) != 0)
    return std::unexpected(system_error_at(file->temporary(), errno));
  if (auto placed = store::fs::rename_no_replace(file->temporary(), archive_path); !placed) {
    if (placed.error() == std::errc::file_exists)
      return std::unexpected(MigrationError::text(
          archive_path,
          "a backup of this name already exists, and backups are named by the second they are "
          "made: try again in a moment"));
    return std::unexpected(MigrationError::io(archive_path, placed.error()));
  }
  if (auto flushed = store::fs::flush_folder(target); !flushed)
    return std::unexpected(MigrationError::io(target, flushed.error()));
  return archive_path;
}

void remove_abandoned_temporaries(std::string_view folder) {
  std::lock_guard held(temporaries_lock());
  auto listing = store::fs::read_dir_sorted(folder);
  if (!listing)
    return;
  for (const store::fs::FolderEntry& entry : *listing) {
    if (entry.is_folder || !is_backup_temporary(entry.name))
      continue;
    const std::string path = store::fs::join_native(folder, entry.name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      continue;
    struct stat st;
    // Only a file no backup holds: its writer is gone.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      (void)::unlink(path.c_str());
    ::close(fd);
  }
}

}  // namespace migration::backup
