/*
 * Reads, repairs and replaces the settings file. Reads go through read_config_with, which also
 * collects the tokens that could not be opened; saves go through detail::save_settings_at, which
 * writes a temporary file and renames it into place. Each update operation hands update() a small
 * function that changes the record between those two steps, under SETTINGS_LOCK. The collected
 * tokens are passed on to the save, so that changing an unrelated field does not erase them.
 */
#include "settings/settings_store.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <utility>

#include "json/text.h"
#include "platform/private_folders.h"
#include "settings/codec.h"
#include "settings/settings_lock.h"
#include "settings/token_protection.h"
#include "store/fs.h"

namespace settings {

std::mutex SETTINGS_LOCK;

namespace {

// Bounds the search for an unused name, so that a folder where they are all taken ends in an
// error.
constexpr int kTemporaryNames = 100;

std::error_code last_error() {
  // Call it right after the failing system call: any later call may overwrite errno.
  return std::error_code(errno, std::generic_category());
}

// The folder part of `path`: "" when there is none, "/" for a file in the root.
std::string parent_of(const std::string& path) {
  // "/x/settings.json" gives "/x", "/settings.json" gives "/", and "settings.json" gives "", which
  // means the current folder.
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file a save replaces: the canonical path; for a link that does not
// resolve, the link's own target; else the path itself.
std::string save_target(const std::string& path) {
  // The C calls below would stop at the byte 0 and resolve a different, shorter path.
  if (path.find('\0') != std::string::npos)
    return path;
  // Resolving first matters because rename replaces a link itself, not the file it points to.
  // realpath allocates the result with malloc, hence the free deleter.
  std::unique_ptr<char, decltype(&::free)> canonical(::realpath(path.c_str(), nullptr), &::free);
  if (canonical)
    return canonical.get();
  struct stat info {};
  // realpath also fails for a file that does not exist yet. lstat does not follow links, so it
  // tells that case from a link whose target is missing.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
    return path;
  std::string link(PATH_MAX, '\0');
  const ssize_t size = ::readlink(path.c_str(), link.data(), link.size());
  // readlink cuts a long target without an error and adds no final zero, so a completely filled
  // buffer may be incomplete and is not used.
  if (size < 0 || static_cast<std::size_t>(size) >= link.size())
    return path;
  link.resize(static_cast<std::size_t>(size));
  if (link.starts_with('/'))
    return link;
  // A relative target counts from the link's folder: "../y/s.json" read from "/x/settings.json"
  // becomes "/x/../y/s.json".
  const std::string folder = parent_of(path);
  if (folder.empty())
    return link;
  return folder == "/" ? "/" + link : folder + "/" + link;
}

std::string in_folder(const std::string& folder, const std::string& name) {
  return store::fs::join_native(folder, name);
}

// Closes the descriptor when it goes.
class FileHandle {
 public:
  // Takes ownership of `fd`; a negative one is never closed.
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  // A copy would close the same descriptor twice, and by then the number may belong to another
  // file.
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// write may accept only part of the bytes, so the loop drops what was taken and offers the rest. A
// signal leads to a retry; a write of zero bytes is an error, as repeating it could loop forever.
std::expected<void, std::error_code> write_and_flush(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(last_error());
    }
    if (wrote == 0)
      return std::unexpected(store::fs::write_zero_error());
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  // Flushed before the caller renames, so that the settings name does not come to point at
  // contents that a crash could still lose.
  if (::fsync(fd) != 0)
    return std::unexpected(last_error());
  return {};
}

std::uint64_t now_nanoseconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto count = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  // A clock set before 1970 gives 0; the value only helps to make temporary names distinct.
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

// The settings record and the tokens in it that did not open.
SettingsResult<Config> read_config_with(const SettingsLocation& location,
                                        std::vector<codec::TokenProblem>& unopened) {
  auto bytes = store::fs::read_file(location.file);
  if (!bytes) {
    // Only a missing file counts as an empty record. Any other read error is returned; otherwise
    // an update would replace an unreadable file with defaults.
    if (store::fs::is_not_found(bytes.error()))
      return Config{};
    return std::unexpected(io_error_at(location.file, "reading", bytes.error()));
  }
  const KeyFileCipher cipher(location.token_key_file);
  auto config = codec::parse_config(*bytes, {&cipher, &unopened});
  if (!config)
    return std::unexpected(SettingsError::Parse{location.file, std::move(config.error())});
  return std::move(*config);
}

SettingsError unopened_warning(const SettingsLocation& location,
                               const codec::TokenProblem& problem) {
  return SettingsError::Message{gocompat::strings::to_valid_utf8(location.file) + ": the stored " +
                                std::string(problem.field) +
                                " cannot be read back, so it reads as empty: " + problem.reason};
}

// A read-change-save under SETTINGS_LOCK. A token that did not open stays in
// the file as stored unless the change gives that token a new value.
template <class Change>
SettingsResult<void> update(const SettingsLocation& location, Change&& change) {
  // Held from the read to the end of the save: two updates running side by side could otherwise
  // start from the same record, and the later save would undo the earlier one.
  const std::lock_guard lock(SETTINGS_LOCK);
  std::vector<codec::TokenProblem> unopened;
  auto config = read_config_with(location, unopened);
  if (!config)
    return std::unexpected(std::move(config.error()));
  change(*config);
  return detail::save_settings_at(location, *config, now_nanoseconds(),
                                  codec::KeptTokens::of(unopened));
}

}  // namespace

SettingsResult<Config> read_config(const SettingsLocation& location,
                                   std::vector<SettingsError>* problems) {
  std::vector<codec::TokenProblem> unopened;
  auto config = read_config_with(location, unopened);
  // Problems are added only when the record parsed, after whatever the caller's list already
  // holds.
  if (config && problems != nullptr) {
    for (const auto& problem : unopened)
      problems->push_back(unopened_warning(location, problem));
  }
  return config;
}

// An empty filter stays empty; only a non-empty unknown word becomes "all". The result tells
// load_settings whether the file needs a save.
bool normalize_config(Config& config, const SettingsLocation& location) {
  bool changed = false;
  if (config.json_data_dir.empty()) {
    config.json_data_dir = default_data_dir(location);
    changed = true;
  }
  if (config.backups_dir.empty()) {
    config.backups_dir = default_backups_dir(location);
    changed = true;
  }
  auto& filters = config.overview_filters;
  if (!filters.resource_type.empty() && !parse_resource_type_filter(filters.resource_type)) {
    filters.resource_type = resource_type_word(ResourceTypeFilter::All);
    changed = true;
  }
  if (!filters.priority_filter.empty() && !parse_priority_filter(filters.priority_filter)) {
    filters.priority_filter = priority_filter_word(PriorityFilter::All);
    changed = true;
  }
  return changed;
}

LoadedSettings load_settings(const SettingsLocation& location) {
  const std::lock_guard lock(SETTINGS_LOCK);
  LoadedSettings loaded;
  std::vector<codec::TokenProblem> unopened;
  auto config = read_config_with(location, unopened);
  // Token warnings come first, ahead of a read, parse or save error.
  for (const auto& problem : unopened)
    loaded.warnings.push_back(unopened_warning(location, problem));
  if (config) {
    loaded.config = std::move(*config);
    if (normalize_config(loaded.config, location)) {
      if (auto saved = detail::save_settings_at(location, loaded.config, now_nanoseconds(),
                                                codec::KeptTokens::of(unopened));
          !saved)
        loaded.warnings.push_back(persist_error(std::move(saved.error())));
    }
  } else {
    loaded.warnings.push_back(std::move(config.error()));
    // The result is ignored on purpose: saving here would put defaults over a file that could not
    // be read or parsed.
    normalize_config(loaded.config, location);
  }
  return loaded;
}

SettingsResult<void> save_settings(const SettingsLocation& location, const Config& config) {
  // No kept tokens are passed, so the stored text of a token that did not open is not carried
  // over, unlike in update() and load_settings.
  return detail::save_settings_at(location, config, now_nanoseconds());
}

SettingsResult<void> detail::save_settings_at(const SettingsLocation& location,
                                              const Config& config, std::uint64_t nanoseconds,
                                              const codec::KeptTokens& kept) {
  const std::string target = save_target(location.file);
  // Taken from the resolved target, not from location.folder, because a link may lead elsewhere.
  // Keeping the temporary file beside the target also avoids a rename across file systems, which
  // would fail.
  const std::string folder = parent_of(target);
  if (auto made = platform::create_private_folders(folder); !made)
    return std::unexpected(io_error_at(folder, "creating", made.error()));

  const KeyFileCipher cipher(location.token_key_file);
  // Encoding comes before the temporary file is created, so a failure here leaves nothing to
  // remove.
  auto bytes = codec::encode_config(config, cipher, kept);
  if (!bytes)
    return std::unexpected(SettingsError::Encode{std::move(bytes.error())});

  // With process 42 and time 7 the names tried are ".settings-42-7-0.json",
  // ".settings-42-7-1.json" and so on, up to 99.
  const std::string stem =
      ".settings-" + std::to_string(::getpid()) + "-" + std::to_string(nanoseconds) + "-";
  std::string temporary;
  int fd = -1;
  for (int n = 0; n < kTemporaryNames && fd < 0; ++n) {
    temporary = in_folder(folder, stem + std::to_string(n) + ".json");
    do {
      // O_EXCL makes the call fail on a name that exists, even as a link, so no other file is
      // overwritten. The mode applies from creation on, so the contents are at no moment readable
      // by other users.
      fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    // Only a taken name is worth another try; a cause such as a missing permission would meet the
    // next name too.
    if (fd < 0 && errno != EEXIST)
      return std::unexpected(io_error_at(folder, "creating a temporary file in", last_error()));
  }
  if (fd < 0)
    return std::unexpected(
        io_error_at(folder, "creating a temporary file in", no_free_temporary_name()));
  // Closes the descriptor on each return below.
  const FileHandle handle(fd);

  if (auto written = write_and_flush(fd, *bytes); !written) {
    ::unlink(temporary.c_str());
    return std::unexpected(io_error_at(temporary, "writing", written.error()));
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    // Saved before unlink, which may change errno.
    const std::error_code error = last_error();
    ::unlink(temporary.c_str());
    return std::unexpected(io_error_at(target, "replacing", error));
  }
  // The rename is durable once the folder is flushed; the new file is already
  // in place, so a failure here changes nothing that a caller could act on.
  if (const int dir =
          ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

SettingsResult<void> update_atlassian_credentials(const SettingsLocation& location,
                                                  std::string_view email,
                                                  std::string_view jira_token,
                                                  std::string_view confluence_token) {
  // The captured views are copied into the record before update() returns. One save covers the
  // address and both tokens, so the file never holds a mix of old and new ones.
  return update(location, [&](Config& config) {
    config.atlassian_email = email;
    config.atlassian_jira_token = jira_token;
    config.atlassian_confluence_token = confluence_token;
  });
}

SettingsResult<void> update_theme(const SettingsLocation& location, Theme theme) {
  return update(location, [&](Config& config) { config.theme = theme_word(theme); });
}

SettingsResult<void> update_overview_filters(const SettingsLocation& location,
                                             std::string_view project_filter,
                                             ResourceTypeFilter resource_type,
                                             PriorityFilter priority_filter) {
  return update(location, [&](Config& config) {
    config.overview_filters.project_filter = project_filter;
    config.overview_filters.resource_type = resource_type_word(resource_type);
    config.overview_filters.priority_filter = priority_filter_word(priority_filter);
  });
}

// An empty `dir` is stored as such; the next load_settings fills in the default folder.
SettingsResult<void> update_backups_dir(const SettingsLocation& location, std::string_view dir) {
  return update(location, [&](Config& config) { config.backups_dir = dir; });
}

SettingsResult<void> update_data_dir(const SettingsLocation& location, std::string_view dir) {
  return update(location, [&](Config& config) { config.json_data_dir = dir; });
}

SettingsResult<void> update_due_windows(const SettingsLocation& location,
                                        std::int32_t reminder_days, std::int32_t deadline_days) {
  return update(location, [&](Config& config) {
    config.due_windows.reminder_days = reminder_days;
    config.due_windows.deadline_days = deadline_days;
  });
}

SettingsResult<void> update_data_version(const SettingsLocation& location, std::int64_t version) {
  // Not compared with the stored version, so a lower number replaces a higher one.
  return update(location, [&](Config& config) { config.data_version = version; });
}

SettingsResult<void> update_reminder_panel_project(const SettingsLocation& location,
                                                   std::string_view project_id) {
  return update(location, [&](Config& config) { config.reminder_panel_project = project_id; });
}

}  // namespace settings
