/*
 * Turns calls from the front end into operations of the settings store, and the store's errors
 * into plain text. A reading command takes its own Config from read_for_display and answers a part
 * of it, so texts can be moved out freely. A changing command checks what it can first, then makes
 * a single update call whose result answer() converts. data_folder_refusal is the longest check:
 * it goes from the text of a path to the disk.
 */
#include "commands/settings.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <limits>
#include <utility>

#include "json/os_error.h"
#include "json/text.h"
#include "settings/settings_store.h"
#include "settings/words.h"

namespace commands::settings {
namespace {

using ::settings::Config;
using ::settings::SettingsError;
using ::settings::SettingsLocation;

constexpr std::int32_t kDefaultDueWindow = 7;

// Gives a bare std::unexpected rather than a finished result, so that one helper can end a
// function answering CommandResult<void> as well as CommandResult<Config>.
std::unexpected<std::string> failure(const SettingsError& error) {
  return std::unexpected(error.display());
}

// The last step of the saving commands: success carries no value, and a SettingsError leaves here
// as its text.
CommandResult<void> answer(const ::settings::SettingsResult<void>& result) {
  if (!result)
    return failure(result.error());
  return {};
}

// The record for display: read without the lock and normalised in memory only, so that
// looking never rewrites the file.
CommandResult<Config> read_for_display(const SettingsLocation& location) {
  ::settings::SettingsResult<Config> config = ::settings::read_config(location);
  if (!config)
    return failure(config.error());
  ::settings::normalize_config(*config, location);
  return std::move(*config);
}

std::int32_t due_window(std::int64_t stored) {
  if (stored <= 0)
    return kDefaultDueWindow;
  // Tested before the cast, which would wrap: 4000000000 would turn into -294967296 instead of
  // stopping at 2147483647.
  if (stored >= std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(stored);
}

}  // namespace

ConfigDto config_to_dto(Config config) {
  return ConfigDto::from_config(std::move(config));
}

// Joins the stored record with the caller's current_data_dir, which cannot be taken from the
// record because a save may already have changed it there.
CommandResult<SettingsInfoDto> get_info(const SettingsLocation& location,
                                        std::string_view current_data_dir) {
  CommandResult<Config> config = read_for_display(location);
  if (!config)
    return std::unexpected(std::move(config.error()));
  return SettingsInfoDto{
      .config = config_to_dto(std::move(*config)),
      .default_json_dir = ::settings::default_data_dir(location),
      .config_path = gocompat::strings::to_valid_utf8(location.file),
      .current_data_dir = std::string(current_data_dir),
  };
}

namespace {

// Folders of the system that hold no person's files, whatever their file system says.
constexpr std::string_view kSystemFolders[] = {"/proc", "/sys", "/dev"};

// Compares whole names: /proc/1 lies in /proc because a slash follows the prefix, while /process
// does not. Links are not resolved here.
bool lies_in(std::string_view path, std::string_view folder) {
  return path == folder ||
         (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

// File systems made up by the kernel, on which no data folder can live.
bool is_system_file_system(const std::string& path) {
  struct statfs st {};
  // A failed query counts as an ordinary file system and leaves the decision to the later access
  // check.
  if (::statfs(path.c_str(), &st) != 0)
    return false;
  // Made unsigned because some of these constants have the top bit of 32 set, which a signed
  // 32-bit field would hold as a negative number.
  switch (static_cast<unsigned long>(st.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
      return true;
    default:
      return false;
  }
}

std::string system_error_text(int error) {
  return gocompat::strings::os_error_text(std::error_code(error, std::system_category()));
}

}  // namespace

std::optional<std::string> data_folder_refusal(std::string_view path) {
  if (path.empty())
    return std::nullopt;
  const auto refuse = [&](std::string_view reason) {
    return "cannot use " + gocompat::strings::quote(path) +
           " as the data folder: " + std::string(reason);
  };
  // Must come before the system calls below: they read up to the first NUL and would test a
  // shorter path than the one given.
  if (path.find('\0') != std::string_view::npos)
    return refuse("a folder's path cannot hold a NUL");
  // This check and the one for ~ stand before the general one for relative paths, which would
  // catch both with a less helpful reason.
  if (path.starts_with("file:"))
    return refuse("it is an address, not a folder's path; give the path itself, starting with /");
  if (path.starts_with("~"))
    return refuse("a ~ is not read as the home folder here; give the whole path, starting with /");
  if (!path.starts_with("/"))
    return refuse("it is a relative path; give the whole path, starting with /");
  // PATH_MAX counts the closing NUL, so the longest usable text is one byte shorter.
  if (path.size() >= PATH_MAX)
    return refuse("the path is longer than " + std::to_string(PATH_MAX - 1) + " bytes");
  // Measures the stretch between slashes. For "/a/bc" the stretches are 0, 1 and 2 bytes long;
  // after the last one, end is the path's size and start passes it, which ends the loop.
  for (std::size_t start = 0; start < path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end - start > NAME_MAX)
      return refuse("a name in it is longer than " + std::to_string(NAME_MAX) + " bytes");
    start = end + 1;
  }

  // The folder itself, or the nearest folder above it that exists, where start-up makes it.
  std::string at(path);
  // Without this, the first step upwards would only drop a slash, and a file given as "/a/notes/"
  // would not be recognised as the path itself.
  while (at.size() > 1 && at.back() == '/')
    at.pop_back();
  // Climbs one name at a time until something exists. With only /srv present, "/srv/new/data" goes
  // to "/srv/new" and then "/srv", where the loop ends. `itself` is true in the first round alone
  // and picks the wording when a file is met.
  for (bool itself = true;; itself = false) {
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode))
        return refuse(itself ? std::string("it is a file, not a folder")
                             : gocompat::strings::quote(at) +
                                   " is a file, so no folder can be made there");
      break;
    }
    const int error = errno;
    // ENOTDIR means that a file stands somewhere above, so the climb goes on until stat reaches it
    // and can name it. Other errors, such as a denied search, end the check.
    if (error != ENOENT && error != ENOTDIR)
      return refuse(gocompat::strings::quote(at) + ": " + system_error_text(error));
    const auto slash = at.rfind('/');
    at = slash == 0 ? "/" : at.substr(0, slash);
  }
  // Resolves links, so that a link elsewhere pointing into /proc is caught too. When that fails,
  // the unresolved path is compared instead.
  std::error_code error;
  const std::string real = std::filesystem::canonical(at, error).string();
  for (std::string_view system : kSystemFolders)
    if (lies_in(error ? at : real, system))
      return refuse("it lies in " + std::string(system) +
                    ", a folder of the system that keeps no files");
  if (is_system_file_system(at))
    return refuse("it lies on a file system of the system that keeps no files");
  // Making an entry in a folder takes both the right to write it and the right to search it.
  if (::access(at.c_str(), W_OK | X_OK) != 0)
    return refuse(gocompat::strings::quote(at) + " cannot be written: " + system_error_text(errno));
  return std::nullopt;
}

CommandResult<void> save_config(const SettingsLocation& location, std::string_view json_data_dir) {
  if (auto refused = data_folder_refusal(json_data_dir))
    return std::unexpected(std::move(*refused));
  return answer(::settings::update_data_dir(location, json_data_dir));
}

CommandResult<void> save_atlassian_config(const SettingsLocation& location, std::string_view email,
                                          std::string_view jira_token,
                                          std::string_view confluence_token) {
  return answer(
      ::settings::update_atlassian_credentials(location, email, jira_token, confluence_token));
}

CommandResult<std::string> pick_folder(commands::files::DialogHost& dialogs) {
  return commands::files::pick_data_folder(dialogs);
}

CommandResult<OverviewFiltersDto> get_overview_filters(const SettingsLocation& location) {
  CommandResult<Config> config = read_for_display(location);
  if (!config)
    return std::unexpected(std::move(config.error()));
  return OverviewFiltersDto::from_overview_filters(std::move(config->overview_filters));
}

CommandResult<void> save_overview_filters(const SettingsLocation& location,
                                          std::string_view project_filter,
                                          std::string_view resource_type,
                                          std::string_view priority_filter) {
  // The priority filter is checked first although it comes last: with both words wrong, its
  // text is the one answered.
  ::settings::PriorityFilter priority = ::settings::PriorityFilter::All;
  // An empty text never reaches the parser and keeps All. Both words are settled before the single
  // store call below, so no half of a change is saved.
  if (!priority_filter.empty()) {
    auto parsed = ::settings::parse_priority_filter(priority_filter);
    if (!parsed)
      return failure(parsed.error());
    priority = *parsed;
  }
  ::settings::ResourceTypeFilter resource = ::settings::ResourceTypeFilter::All;
  if (!resource_type.empty()) {
    auto parsed = ::settings::parse_resource_type_filter(resource_type);
    if (!parsed)
      return failure(parsed.error());
    resource = *parsed;
  }
  return answer(::settings::update_overview_filters(location, project_filter, resource, priority));
}

CommandResult<DueWindowsDto> get_due_windows(const SettingsLocation& location) {
  CommandResult<Config> config = read_for_display(location);
  if (!config)
    return std::unexpected(std::move(config.error()));
  return DueWindowsDto{.reminder_days = due_window(config->due_windows.reminder_days),
                       .deadline_days = due_window(config->due_windows.deadline_days)};
}

// No range check here: -5 is stored as -5, and due_window turns it into 7 when it is read.
CommandResult<void> save_due_windows(const SettingsLocation& location, std::int32_t reminder_days,
                                     std::int32_t deadline_days) {
  return answer(::settings::update_due_windows(location, reminder_days, deadline_days));
}

CommandResult<std::string> get_reminder_panel_project(const SettingsLocation& location) {
  CommandResult<Config> config = read_for_display(location);
  if (!config)
    return std::unexpected(std::move(config.error()));
  return std::move(config->reminder_panel_project);
}

CommandResult<void> save_reminder_panel_project(const SettingsLocation& location,
                                                std::string_view project_id) {
  return answer(::settings::update_reminder_panel_project(location, project_id));
}

CommandResult<std::string> get_theme(const SettingsLocation& location) {
  CommandResult<Config> config = read_for_display(location);
  if (!config)
    return std::unexpected(std::move(config.error()));
  // Going from text to table index and back to a word is what turns an unknown stored theme into a
  // known one.
  return std::string(::settings::theme_word(::settings::theme_index(*config)));
}

CommandResult<void> set_theme(const SettingsLocation& location, std::string_view name) {
  auto theme = ::settings::parse_theme(name);
  if (!theme)
    return failure(theme.error());
  return answer(::settings::update_theme(location, *theme));
}

CommandResult<void> reveal_folder(opener::Launcher& launcher, std::string_view path) {
  // The namespace is needed: unqualified, the name would also match this function, which takes the
  // same arguments.
  if (opener::OpenResult opened = opener::reveal_folder(launcher, path); !opened)
    return std::unexpected(opened.error().display());
  return {};
}

}  // namespace commands::settings
