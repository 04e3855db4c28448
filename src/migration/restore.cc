#include "migration/restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <unordered_set>

#include "json/go_any.h"
#include "json/path.h"
#include "json/text.h"
#include "migration/archive.h"
#include "migration/restore_swap.h"
#include "migration/zip_handle.h"
#include "store/fs.h"
#include "store/kind_store.h"

namespace migration::backup {

namespace json = gocompat::json;
namespace filepath = gocompat::filepath;
using detail::zip_failure;
using detail::ZipHandle;

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

MigrationError system_error_at(std::string path, int error) {
  return MigrationError::io(std::move(path), std::error_code(error, std::system_category()));
}

std::vector<std::string_view> split_parts(std::string_view name) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(name.substr(start));
      return parts;
    }
    parts.push_back(name.substr(start, slash - start));
    start = slash + 1;
  }
}

std::string fold(std::string_view text) {
  return filepath::fold_case(filepath::Flavour::Windows, text);
}

std::string join(const std::vector<std::string>& parts, std::size_t count) {
  std::string joined;
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0)
      joined.push_back('/');
    joined += parts[i];
  }
  return joined;
}

// The parts of `path` below `data_dir` when it lies strictly inside it.
std::optional<std::vector<std::string>> parts_inside(const std::string& data_dir,
                                                     const std::string& path) {
  auto parts = parts_below(data_dir, path);
  if (!parts || parts->empty())
    return std::nullopt;
  return parts;
}

// Whether `a` and `b` name the same folder, however spelt.
bool same_folder(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         S_ISDIR(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether an entry of these parts is a record file the store reads whole: a ".json" file outside
// the attachments folders, which hold whatever files a person attached.
bool is_record_entry(const std::vector<std::string>& parts) {
  if (!parts.back().ends_with(".json"))
    return false;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i)
    if (parts[i] == "attachments")
      return false;
  return true;
}

bool starts_with_parts(const std::vector<std::string>& folded_name,
                       const std::vector<std::string>& folded_prefix) {
  if (folded_prefix.empty() || folded_name.size() < folded_prefix.size())
    return false;
  for (std::size_t i = 0; i < folded_prefix.size(); ++i)
    if (folded_name[i] != folded_prefix[i])
      return false;
  return true;
}

struct NameRules {
  const DataPaths& paths;
  // Folded parts of the backups folder when it lies inside the data folder; empty otherwise.
  std::vector<std::string> backups_folded;
  // Parts of the settings file when it lies deeper inside the data folder; empty otherwise.
  std::vector<std::string> settings_parts;
  // Folded whole names of all entries.
  std::unordered_set<std::string> folded_names;
};

bool is_settings_path(const NameRules& rules, const std::string& joined,
                      const std::vector<std::string>& parts, std::size_t count) {
  if (count == 1 && is_settings_file(rules.paths, joined))
    return true;
  if (rules.settings_parts.size() != count)
    return false;
  for (std::size_t i = 0; i < count; ++i)
    if (parts[i] != rules.settings_parts[i])
      return false;
  return true;
}

// The reason the entry may not be restored, or nullopt; `shown` is set to the name the refusal
// names (the entry, or one of its folder prefixes).
std::optional<std::string_view> refusal_reason(const NameRules& rules,
                                               const archive::CentralEntry& entry,
                                               std::string& shown) {
  const std::string& name = entry.name;
  shown = name;
  if (name.find('\0') != std::string::npos)
    return "its name holds a NUL";
  const std::vector<std::string_view> views = split_parts(name);
  for (std::string_view part : views)
    if (part.empty())
      return "it is absolute, a folder, or has an empty part";
  for (std::string_view part : views)
    if (part == "." || part == "..")
      return "it has a . or .. part";
  if (!gocompat::strings::is_valid_utf8(name))
    return "its name is not UTF-8";
  for (std::string_view part : views)
    if (!filepath::is_valid_file_name(filepath::Flavour::Windows, part))
      return "a name in it is not allowed here";
  if (name == SAFETY_BACKUP_FOLDER)
    return "it would replace the folder a restore keeps";
  if (views.size() > 1 && fold(views.front()) == fold(SAFETY_BACKUP_FOLDER))
    return "it would reach the folder a restore keeps";
  if (views.size() == 1 && fold(name) == fold(SAFETY_BACKUP_FOLDER))
    return "it would reach the folder a restore keeps";

  std::vector<std::string> parts(views.begin(), views.end());
  std::vector<std::string> folded;
  for (const std::string& part : parts)
    folded.push_back(fold(part));
  if (!rules.backups_folded.empty()) {
    if (folded == rules.backups_folded)
      return "it would replace the folder a restore keeps";
    if (starts_with_parts(folded, rules.backups_folded) ||
        starts_with_parts(rules.backups_folded, folded))
      return "it would reach the folder a restore keeps";
  }
  for (std::size_t count = 1; count < parts.size(); ++count) {
    const std::string prefix = join(parts, count);
    if (is_settings_path(rules, prefix, parts, count)) {
      shown = prefix;
      return "it would put a folder where the settings file is";
    }
    if (rules.folded_names.contains(fold(prefix))) {
      shown = prefix;
      return "it is a file and also a folder of another entry";
    }
  }
  if (entry.is_link)
    return "it is a link";
  return std::nullopt;
}

std::expected<void, MigrationError> check_names(const NameRules& rules,
                                                const std::vector<archive::CentralEntry>& entries,
                                                const std::string& archive_path) {
  auto refuse = [&](std::string_view shown, std::string_view reason) {
    return MigrationError::text(
        archive_path,
        "cannot restore the entry " + quote_entry_name(shown) + ": " + std::string(reason));
  };
  std::map<std::string, std::string> first_by_fold;
  for (const archive::CentralEntry& entry : entries) {
    auto [at, inserted] = first_by_fold.try_emplace(fold(entry.name), entry.name);
    if (!inserted && at->second != entry.name)
      return std::unexpected(refuse(entry.name, "another entry has the same name here"));
  }
  for (const archive::CentralEntry& entry : entries) {
    std::string shown;
    if (auto reason = refusal_reason(rules, entry, shown))
      return std::unexpected(refuse(shown, *reason));
  }
  return {};
}

// Whether `shown` is how a reader that takes names as C strings shows `name`, which holds a NUL:
// each NUL as a space, or the name ended at the first one.
bool shown_without_nul(std::string_view name, std::string_view shown) {
  const auto nul = name.find('\0');
  if (nul == std::string_view::npos)
    return false;
  if (shown == name.substr(0, nul))
    return true;
  if (shown.size() != name.size())
    return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (shown[i] != (name[i] == '\0' ? ' ' : name[i]))
      return false;
  return true;
}

// The ZIP library's view of the archive, accepted only when it lists exactly the scanned names
// in the scanned order. The library keeps byte-identical duplicates apart; a reader that keys
// its entries by name would list them once, so they are merged here before comparing, which
// refuses such an archive.
std::expected<std::unique_ptr<ZipHandle>, MigrationError> check_entries(
    const std::string& archive_path, const std::vector<archive::CentralEntry>& scanned) {
  // Opened as the directory reading opened it: a regular file, without waiting on anything else.
  auto opened = store::fs::open_regular_file(archive_path);
  if (!opened)
    return std::unexpected(MigrationError::io(archive_path, opened.error()));
  int open_error = 0;
  // The library takes the descriptor over when it opens the archive, and only then.
  auto archive = std::make_unique<ZipHandle>(zip_fdopen(*opened, ZIP_RDONLY, &open_error));
  if (archive->get() == nullptr) {
    ::close(*opened);
    zip_error_t error;
    zip_error_init_with_code(&error, open_error);
    MigrationError failure = zip_failure(archive_path, &error);
    zip_error_fini(&error);
    return std::unexpected(std::move(failure));
  }
  const zip_int64_t count = zip_get_num_entries(archive->get(), 0);
  std::vector<std::string> listed;
  std::set<std::string> seen;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive->get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (name == nullptr)
      return std::unexpected(zip_failure(archive_path, zip_get_error(archive->get())));
    zip_stat_t st;
    zip_stat_init(&st);
    std::string stored = name;
    if (zip_stat_index(archive->get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) == 0 &&
        (st.valid & ZIP_STAT_NAME) != 0)
      stored = st.name;
    // The library gives names as C strings, so a name holding a NUL never reaches it whole
    // (this version shows each NUL as a space; others end the name there). Where what it shows
    // matches the scanned name so, the name is the scanned one, byte for byte, and is refused
    // for its NUL rather than told apart from the directory.
    const auto at = static_cast<std::size_t>(i);
    if (at < scanned.size() && shown_without_nul(scanned[at].name, stored))
      stored = scanned[at].name;
    if (seen.insert(stored).second)
      listed.push_back(std::move(stored));
  }
  bool same = listed.size() == scanned.size();
  for (std::size_t i = 0; same && i < listed.size(); ++i)
    same = listed[i] == scanned[i].name;
  if (!same)
    return std::unexpected(MigrationError::text(
        archive_path, "the zip reader lists other entries than the central directory"));
  return archive;
}

// Streams entry `index` into `sink` (called with each chunk); the library checks the CRC-32 at
// the end, and the data must inflate to exactly the size the entry declares, where it declares
// one: the library would go on past it, so a small archive could fill the disk. A
// mismatch fails as "cannot restore the entry {quoted name}: its data inflate to other than the
// {declared} bytes it declares", at once when the data run past it. Failures carry `error_path`.
template <class Sink>
std::expected<void, MigrationError> read_entry(zip_t* archive, zip_uint64_t index,
                                               const std::string& error_path,
                                               std::vector<char>& buffer, Sink&& sink) {
  zip_stat_t st;
  zip_stat_init(&st);
  const bool sized = zip_stat_index(archive, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0;
  const auto wrong_size = [&] {
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    return MigrationError::text(error_path, "cannot restore the entry " +
                                                quote_entry_name(name == nullptr ? "" : name) +
                                                ": its data inflate to other than the " +
                                                std::to_string(st.size) + " bytes it declares");
  };
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (file == nullptr)
    return std::unexpected(zip_failure(error_path, zip_get_error(archive)));
  buffer.resize(kCopyChunk);
  std::uint64_t total = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
    if (got < 0) {
      MigrationError failure = zip_failure(error_path, zip_file_get_error(file));
      zip_fclose(file);
      return std::unexpected(std::move(failure));
    }
    if (got == 0)
      break;
    total += static_cast<std::uint64_t>(got);
    if (sized && total > st.size) {
      zip_fclose(file);
      return std::unexpected(wrong_size());
    }
    if (auto taken = sink(std::string_view(buffer.data(), static_cast<std::size_t>(got))); !taken) {
      zip_fclose(file);
      return taken;
    }
  }
  if (const int closed = zip_fclose(file); closed != 0) {
    zip_error_t error;
    zip_error_init_with_code(&error, closed);
    MigrationError failure = zip_failure(error_path, &error);
    zip_error_fini(&error);
    return std::unexpected(std::move(failure));
  }
  if (sized && total != st.size)
    return std::unexpected(wrong_size());
  return {};
}

// No record file that the store would read whole may be larger than kMaxRecordBytes; told by
// the sizes the entries declare, which their reading holds them to.
std::expected<void, MigrationError> check_record_sizes(zip_t* zip, const std::string& path) {
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, index, ZIP_FL_ENC_RAW, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0 ||
        (st.valid & ZIP_STAT_NAME) == 0 || st.size <= kMaxRecordBytes)
      continue;
    std::vector<std::string> parts;
    for (std::string_view part : split_parts(st.name))
      parts.emplace_back(part);
    if (is_record_entry(parts))
      return std::unexpected(MigrationError::text(
          path, "cannot restore the entry " + quote_entry_name(st.name) + ": it declares " +
                    std::to_string(st.size) + " bytes, and a record file above " +
                    std::to_string(kMaxRecordBytes >> 20) + " MiB is no record Ordelin writes"));
  }
  return {};
}

std::expected<std::optional<BackupManifest>, MigrationError> read_manifest(
    zip_t* archive, const std::string& archive_path) {
  const zip_int64_t index =
      zip_name_locate(archive, std::string(MANIFEST_ENTRY).c_str(), ZIP_FL_ENC_RAW);
  if (index < 0)
    return std::nullopt;
  std::string text;
  std::vector<char> buffer;
  auto read = read_entry(archive, static_cast<zip_uint64_t>(index), archive_path, buffer,
                         [&](std::string_view chunk) -> std::expected<void, MigrationError> {
                           text.append(chunk);
                           return {};
                         });
  if (!read)
    return std::unexpected(std::move(read.error()));
  auto manifest = codec::read_object(text);
  if (!manifest)
    return std::unexpected(MigrationError::decode(archive_path, manifest.error()));
  return std::move(*manifest);
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The entries written below the staging folder: each file made there exclusively (never through
// a link) and written, not flushed (the staging folder is flushed once, at the end). Errors name
// the entry's place in the data folder, which is where the user finds it afterwards. The folder
// of the entry before is kept open, as entries mostly come folder by folder.
class StagedFiles {
 public:
  StagedFiles(const StagingFolder& staging, std::string data_dir)
      : staging_(staging), data_dir_(std::move(data_dir)) {}

  std::expected<void, MigrationError> begin(const std::vector<std::string>& parts) {
    target_ = data_dir_;
    for (const std::string& part : parts)
      target_ = store::fs::join_native(target_, part);
    auto folder = folder_of(parts);
    if (!folder)
      return std::unexpected(std::move(folder.error()));
    int fd;
    do {
      fd = ::openat(*folder, parts.back().c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
      return std::unexpected(system_error_at(target_, errno));
    file_ = Descriptor(fd);
    return {};
  }

  std::expected<void, MigrationError> write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t wrote = ::write(file_.get(), bytes.data(), bytes.size());
      if (wrote < 0) {
        if (errno == EINTR)
          continue;
        return std::unexpected(system_error_at(target_, errno));
      }
      if (wrote == 0)
        return std::unexpected(MigrationError::io(target_, store::fs::write_zero_error()));
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return {};
  }

  std::expected<void, MigrationError> end() {
    const int fd = file_.release();
    if (::close(fd) != 0 && errno != EINTR)
      return std::unexpected(system_error_at(target_, errno));
    return {};
  }

 private:
  // The folder that holds the entry `parts`, made where missing.
  std::expected<int, MigrationError> folder_of(const std::vector<std::string>& parts) {
    const std::vector<std::string> folder_parts(parts.begin(), parts.end() - 1);
    if (folder_parts.empty())
      return staging_.descriptor();
    if (folder_.get() >= 0 && folder_parts == folder_parts_)
      return folder_.get();
    folder_ = Descriptor();
    folder_parts_.clear();
    int at = staging_.descriptor();
    Descriptor opened;
    std::string path = data_dir_;
    for (const std::string& part : folder_parts) {
      path = store::fs::join_native(path, part);
      if (::mkdirat(at, part.c_str(), 0777) != 0 && errno != EEXIST)
        return std::unexpected(system_error_at(path, errno));
      Descriptor next(::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (next.get() < 0)
        return std::unexpected(system_error_at(path, errno));
      opened = std::move(next);
      at = opened.get();
    }
    folder_ = std::move(opened);
    folder_parts_ = folder_parts;
    return folder_.get();
  }

  const StagingFolder& staging_;
  std::string data_dir_;
  std::vector<std::string> folder_parts_;
  Descriptor folder_;
  Descriptor file_;
  std::string target_;
};

}  // namespace

std::optional<std::vector<std::string>> parts_below(std::string_view folder,
                                                    std::string_view path) {
  std::error_code error;
  const std::filesystem::path root = std::filesystem::weakly_canonical(std::string(folder), error);
  if (error)
    return std::nullopt;
  const std::filesystem::path inner = std::filesystem::weakly_canonical(std::string(path), error);
  if (error)
    return std::nullopt;
  auto r = root.begin();
  auto i = inner.begin();
  for (; r != root.end(); ++r, ++i) {
    if (r->empty())
      continue;  // a trailing separator
    if (i == inner.end() || *r != *i)
      return std::nullopt;
  }
  std::vector<std::string> parts;
  for (; i != inner.end(); ++i)
    if (!i->empty() && *i != ".")
      parts.push_back(i->string());
  return parts;
}

std::string quote_entry_name(std::string_view name) {
  return gocompat::strings::debug_quote(name);
}

std::expected<std::optional<BackupManifest>, MigrationError> inspect_backup(
    std::string_view archive_path) {
  const std::string path(archive_path);
  auto scanned = archive::read_central_directory(path);
  if (!scanned)
    return std::unexpected(std::move(scanned.error()));
  auto archive = check_entries(path, *scanned);
  if (!archive)
    return std::unexpected(std::move(archive.error()));
  return read_manifest((*archive)->get(), path);
}

std::optional<std::int64_t> manifest_data_version(const BackupManifest& manifest) {
  const auto found = manifest.find("dataVersion");
  if (found == manifest.end())
    return std::nullopt;
  const double* number = found->second.as_number();
  if (number == nullptr || std::isnan(*number))
    return std::nullopt;
  constexpr double kHigh = 9223372036854775808.0;  // 2^63
  if (*number >= kHigh)
    return std::numeric_limits<std::int64_t>::max();
  if (*number <= -kHigh)
    return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(*number);
}

std::optional<std::string> manifest_created_at(const BackupManifest& manifest) {
  const auto found = manifest.find("createdAt");
  if (found == manifest.end())
    return std::nullopt;
  const std::string* text = found->second.as_string();
  if (text == nullptr || text->empty())
    return std::nullopt;
  return *text;
}

PreparedRestore::PreparedRestore() = default;
PreparedRestore::PreparedRestore(PreparedRestore&&) noexcept = default;
PreparedRestore& PreparedRestore::operator=(PreparedRestore&&) noexcept = default;
PreparedRestore::~PreparedRestore() = default;

std::expected<PreparedRestore, MigrationError> prepare_restore(
    const DataPaths& paths, std::string_view archive_path,
    const std::optional<std::string>& backups_dir) {
  PreparedRestore prepared;
  prepared.paths_ = paths;
  prepared.archive_path_ = std::string(archive_path);
  const std::string& path = prepared.archive_path_;

  NameRules rules{paths, {}, {}, {}};
  prepared.kept_.push_back({std::string(SAFETY_BACKUP_FOLDER)});
  // A backups folder that is the data folder itself keeps its archives (apply_restore names
  // them), and an archive's own top-level archives are not written over them.
  prepared.backups_in_data_ =
      backups_dir && !backups_dir->empty() && same_folder(paths.data_dir, *backups_dir);
  if (backups_dir && !backups_dir->empty()) {
    if (auto parts = parts_inside(paths.data_dir, *backups_dir)) {
      for (const std::string& part : *parts)
        rules.backups_folded.push_back(fold(part));
      prepared.kept_.push_back(std::move(*parts));
    }
  }
  std::vector<std::string> settings_parts;
  if (paths.settings_file) {
    if (auto parts = parts_inside(paths.data_dir, *paths.settings_file)) {
      rules.settings_parts = *parts;
      settings_parts = *parts;
      prepared.kept_.push_back(std::move(*parts));
    }
    // The settings file as the name checks tell it, should the two spellings differ.
    const std::string_view file = *paths.settings_file;
    const std::string name(
        file.substr(file.rfind('/') == std::string_view::npos ? 0 : file.rfind('/') + 1));
    if (!name.empty() && is_settings_file(paths, name))
      prepared.kept_.push_back({name});
  }

  auto scanned = archive::read_central_directory(path);
  if (!scanned)
    return std::unexpected(std::move(scanned.error()));
  for (const archive::CentralEntry& entry : *scanned)
    rules.folded_names.insert(fold(entry.name));
  if (auto checked = check_names(rules, *scanned, path); !checked)
    return std::unexpected(std::move(checked.error()));
  auto archive = check_entries(path, *scanned);
  if (!archive)
    return std::unexpected(std::move(archive.error()));
  zip_t* zip = (*archive)->get();
  if (auto sized = check_record_sizes(zip, path); !sized)
    return std::unexpected(std::move(sized.error()));

  // Every entry is read once, to its end, which checks its data and checksum; on the way the
  // entries to restore are written into the staging folder. A failure to write is told only
  // once the archive passed all its checks, so that a broken archive is always told as such.
  std::optional<MigrationError> write_failure;
  auto staging = StagingFolder::create(paths.data_dir);
  if (!staging)
    write_failure = std::move(staging.error());
  std::optional<StagedFiles> files;
  if (staging)
    files.emplace(*staging, paths.data_dir);
  std::vector<char> buffer;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    bool writing = false;
    bool open = false;
    if (!write_failure) {
      const char* raw = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
      if (raw == nullptr)
        return std::unexpected(zip_failure(path, zip_get_error(zip)));
      const std::string name = raw;
      std::vector<std::string> parts;
      for (std::string_view part : split_parts(name))
        parts.emplace_back(part);
      const bool kept_archive =
          prepared.backups_in_data_ && parts.size() == 1 && is_backup_archive_name(name);
      if (!gocompat::strings::is_valid_utf8(name))
        write_failure = MigrationError::text(path, "an entry's name is not a path here");
      else if (name != MANIFEST_ENTRY && !is_settings_file(paths, name) &&
               parts != settings_parts && !kept_archive) {
        if (auto begun = files->begin(parts); !begun)
          write_failure = std::move(begun.error());
        else
          writing = open = true;
      }
    }
    auto read = read_entry(zip, index, path, buffer,
                           [&](std::string_view chunk) -> std::expected<void, MigrationError> {
                             if (!writing)
                               return {};
                             if (auto written = files->write(chunk); !written) {
                               write_failure = std::move(written.error());
                               writing = false;
                             }
                             return {};
                           });
    if (open) {
      if (auto ended = files->end(); !ended && !write_failure)
        write_failure = std::move(ended.error());
    }
    if (!read)
      return std::unexpected(std::move(read.error()));
  }
  auto manifest = read_manifest(zip, path);
  if (!manifest)
    return std::unexpected(std::move(manifest.error()));
  if (write_failure)
    return std::unexpected(std::move(*write_failure));
  if (auto synced = staging->sync(); !synced)
    return std::unexpected(std::move(synced.error()));
  prepared.staging_ = std::make_unique<StagingFolder>(std::move(*staging));
  prepared.manifest_ = std::move(*manifest);
  return prepared;
}

std::expected<std::optional<BackupManifest>, MigrationError> apply_restore(
    PreparedRestore&& prepared) {
  StagingFolder staging = std::move(*prepared.staging_);
  prepared.staging_.reset();
  if (prepared.backups_in_data_) {
    // Named as they stand now, so that one made since the checks is kept too.
    if (auto listing = store::fs::read_dir_sorted(prepared.paths_.data_dir)) {
      for (const store::fs::FolderEntry& entry : *listing)
        if (!entry.is_folder &&
            (is_backup_archive_name(entry.name) || is_backup_temporary_name(entry.name)))
          prepared.kept_.push_back({entry.name});
    }
  }
  if (auto swapped = std::move(staging).swap_in(prepared.kept_); !swapped)
    return std::unexpected(std::move(swapped.error()));
  // An archive holds no folders, so one made from a fresh data folder lacks the folders of the
  // kinds kept at the top; the store that has the data folder open needs them there.
  for (store::Kind kind : store::kAllKinds) {
    if (!store::is_top_level_kind(kind))
      continue;
    const std::string folder =
        store::fs::join_native(prepared.paths_.data_dir, store::kind_folder_name(kind));
    if (auto made = store::fs::create_dir_all(folder); !made)
      return std::unexpected(MigrationError::io(folder, made.error()));
  }
  return std::move(prepared.manifest_);
}

std::expected<std::optional<BackupManifest>, MigrationError> restore_backup(
    const DataPaths& paths, std::string_view archive_path,
    const std::optional<std::string>& backups_dir) {
  auto prepared = prepare_restore(paths, archive_path, backups_dir);
  if (!prepared)
    return std::unexpected(std::move(prepared.error()));
  return apply_restore(std::move(*prepared));
}

}  // namespace migration::backup
