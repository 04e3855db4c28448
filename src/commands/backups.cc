/*
 * Lists, creates, deletes, renames and restores the backup archives in the folder the settings
 * name, and decides which folders may hold them. Those commands read the settings anew on each
 * call, so a changed folder takes effect at the next one. A name from the caller passes the name
 * checks before the file system is asked about it. A restore keeps a fixed order: inspect,
 * prepare, record the version, swap the data. A backups folder that a restore would itself replace
 * or remove is refused before the setting is written.
 */
#include "commands/backups.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "json/go_time.h"
#include "json/os_error.h"
#include "json/path.h"
#include "json/text.h"
#include "migration/backup.h"
#include "migration/data_paths.h"
#include "migration/restore.h"
#include "migration/restore_swap.h"
#include "settings/settings_store.h"
#include "store/fs.h"
#include "store/kind_store.h"

namespace commands::backups {
namespace {

namespace filepath = gocompat::filepath;
namespace json = gocompat::json;
namespace backup = ::migration::backup;
using ::settings::Config;
using ::settings::SettingsLocation;

constexpr std::string_view kArchiveExtension = ".zip";

constexpr std::string_view kNoDataVersion =
    "This backup gives no data version Ordelin can use, so it isn't a Ordelin backup it can "
    "restore. Nothing was changed.";

using gocompat::strings::os_error_text;

std::unexpected<std::string> invalid_name(std::string_view name) {
  return std::unexpected("invalid backup filename: " + gocompat::strings::quote(name));
}

// The callers get the folder and the data version as normalize_config leaves them, which need not
// be how the settings file spells them.
CommandResult<Config> read_settings(const SettingsLocation& location) {
  auto config = ::settings::read_config(location);
  if (!config)
    return std::unexpected(config.error().display());
  ::settings::normalize_config(*config, location);
  return std::move(*config);
}

::migration::DataPaths data_paths(const AppState& state) {
  return {state.data_dir, state.settings_location.file};
}

// One path element, no "." or "..": what every name the commands take must be before anything
// else is asked of it.
bool is_bare_name(std::string_view name) {
  // Both "\" and "/" separate here: "a/b.zip" has the base "b.zip", differs from it and is
  // refused, so a name cannot lead out of the backups folder.
  return filepath::base_windows(name) == name && name != "." && name != "..";
}

bool is_archive_name(std::string_view name) {
  return backup::is_backup_archive_name(name);
}

std::string in_folder(std::string_view folder, std::string_view name) {
  return filepath::join_slash({folder, name});
}

// The list's row: what it is sorted by, then what leaves the command.
struct Row {
  json::GoTime instant;
  BackupInfoDto info;
};

// Newest first when `newest_first`, else oldest first; one instant in byte order of the names.
void order_rows(std::vector<Row>& rows, bool newest_first) {
  // The direction applies to the instants only; names break a tie in ascending order either way.
  std::sort(rows.begin(), rows.end(), [newest_first](const Row& a, const Row& b) {
    if (auto c = json::time::compare_instants(a.instant, b.instant); c != 0)
      return newest_first ? c > 0 : c < 0;
    return a.info.filename < b.info.filename;
  });
}

// Whole seconds, rounded down also below zero: division cuts towards zero, so -1 ns gives 0 with
// remainder -1 and becomes second -1, while 1500000000 ns gives 1.
std::string file_time_text(std::int64_t modified_ns) {
  std::int64_t seconds = modified_ns / 1000000000;
  if (modified_ns % 1000000000 < 0)
    --seconds;
  return json::time::format_rfc3339(json::GoTime{seconds, 0, 0});
}

}  // namespace

CommandResult<std::string> backups_dir(const SettingsLocation& location) {
  auto config = read_settings(location);
  if (!config)
    return std::unexpected(std::move(config.error()));
  return std::move(config->backups_dir);
}

namespace {

// A name the commands take, and what stands at it in `folder`.
struct NamedBackup {
  std::string path;
  // Kept as a result and not turned into a failure, since the commands differ: delete passes a
  // missing file on to the system, restore words the error with the path.
  std::expected<store::fs::EntryStatus, std::error_code> status;
};

// Fails for the name alone. An accepted name with nothing behind it still succeeds, with the cause
// in `status`, so callers must look there too.
CommandResult<NamedBackup> named_backup(std::string_view folder, std::string_view filename) {
  if (!is_bare_name(filename) ||
      !filepath::is_valid_file_name(filepath::Flavour::Windows, filename) ||
      !is_archive_name(filename))
    return invalid_name(filename);
  std::string path = in_folder(folder, filename);
  auto status = store::fs::entry_status(path);
  return NamedBackup{std::move(path), std::move(status)};
}

// False also when the status could not be read; a caller that wants to tell the system's error has
// to test `status` first.
bool is_regular(const NamedBackup& named) {
  return named.status && named.status->type == store::fs::EntryStatus::Type::regular;
}

}  // namespace

CommandResult<std::string> resolve_backup_file(std::string_view folder, std::string_view filename) {
  auto named = named_backup(folder, filename);
  if (!named)
    return std::unexpected(std::move(named.error()));
  // Comes before the regular-file test, which would report a missing file as an invalid name.
  if (!named->status)
    return std::unexpected(os_error_text(named->status.error()));
  if (!is_regular(*named))
    return invalid_name(filename);
  return std::move(named->path);
}

CommandResult<std::vector<BackupInfoDto>> list_backups(const AppState& state) {
  auto folder = backups_dir(state.settings_location);
  if (!folder)
    return std::unexpected(std::move(folder.error()));
  // Done before the folder is read, so that what is cleared away does not appear in the list.
  backup::remove_abandoned_temporaries(*folder);
  auto listing = store::fs::read_dir_sorted(*folder);
  if (!listing) {
    // A folder that does not exist, or a file in its place, means no backups; other failures to
    // read are told.
    if (store::fs::is_not_found(listing.error()) || listing.error() == std::errc::not_a_directory)
      return std::vector<BackupInfoDto>();
    return std::unexpected(os_error_text(listing.error()));
  }

  std::vector<Row> rows;
  for (const store::fs::FolderEntry& entry : *listing) {
    if (entry.is_folder || !is_archive_name(entry.name))
      continue;
    const std::string path = store::fs::join_native(*folder, entry.name);
    auto status = store::fs::entry_status(path);
    if (!status) {
      // Gone since the listing: not a backup any more.
      if (store::fs::is_not_found(status.error()))
        continue;
      return std::unexpected(os_error_text(status.error()));
    }
    // Only what delete, rename and restore take: a link or a FIFO named *.zip is no backup.
    if (status->type != store::fs::EntryStatus::Type::regular)
      continue;

    Row row;
    row.info.filename = gocompat::strings::to_valid_utf8(entry.name);
    row.info.size = status->size;
    row.info.created_at = file_time_text(status->modified_ns);
    // The file's own time stands unless a manifest gives one, so an archive that cannot be
    // inspected is still listed.
    if (auto manifest = backup::inspect_backup(path); manifest && *manifest) {
      if (auto created = backup::manifest_created_at(**manifest))
        row.info.created_at = std::move(*created);
    }
    // Parsed from the text just chosen, so the order agrees with the times shown; a text that does
    // not parse sorts as the zero instant and the row stays.
    auto instant = json::time::parse_rfc3339(row.info.created_at);
    row.instant = instant ? *instant : json::time::kZeroInstant;
    rows.push_back(std::move(row));
  }
  order_rows(rows, /*newest_first=*/true);

  std::vector<BackupInfoDto> answer;
  answer.reserve(rows.size());
  for (Row& row : rows)
    answer.push_back(std::move(row.info));
  return answer;
}

// The manifest takes its time from the state's clock and its data version from the settings, where
// restore_backup later records the version of the archive it restores.
CommandResult<std::string> create_backup(const AppState& state) {
  auto config = read_settings(state.settings_location);
  if (!config)
    return std::unexpected(std::move(config.error()));
  const auto manifest = backup::new_manifest(state.clock->now(), config->data_version);
  const std::optional<std::string> kept = config->backups_dir;
  backup::remove_abandoned_temporaries(config->backups_dir);
  auto archive =
      backup::create_backup(data_paths(state), config->backups_dir, manifest, *state.clock, kept);
  if (!archive)
    return std::unexpected(archive.error().display());
  // Answers the bare name that the other commands take: "/b/one.zip" gives "one.zip", and a path
  // without a slash is answered whole.
  const std::size_t slash = archive->rfind('/');
  return slash == std::string::npos ? *archive : archive->substr(slash + 1);
}

CommandResult<void> delete_backup(const AppState& state, std::string_view filename) {
  auto folder = backups_dir(state.settings_location);
  if (!folder)
    return std::unexpected(std::move(folder.error()));
  auto named = named_backup(*folder, filename);
  if (!named)
    return std::unexpected(std::move(named.error()));
  // A folder of that name is left to the system to refuse (a file is all it removes here); a
  // link or anything else named like a backup is no backup.
  const bool folder_named_so =
      named->status && named->status->type == store::fs::EntryStatus::Type::folder;
  if (named->status && !folder_named_so && !is_regular(*named))
    return invalid_name(filename);
  // Reached for a regular file, a folder, and a name whose status failed; for the last, an error
  // of the removal itself is the answer.
  if (auto removed = store::fs::remove_file(named->path); !removed)
    return std::unexpected(os_error_text(removed.error()));
  return {};
}

CommandResult<void> rename_backup(const AppState& state, std::string_view old_filename,
                                  std::string_view new_filename) {
  auto folder = backups_dir(state.settings_location);
  if (!folder)
    return std::unexpected(std::move(folder.error()));
  auto source = resolve_backup_file(*folder, old_filename);
  if (!source)
    return std::unexpected(std::move(source.error()));
  if (!is_bare_name(new_filename))
    return invalid_name(new_filename);
  std::string name(new_filename);
  // "spring" becomes "spring.zip". The check for a valid file name comes after, on the name as it
  // will stand in the folder, but a refusal quotes what the caller sent.
  if (!is_archive_name(name))
    name += kArchiveExtension;
  if (!filepath::is_valid_file_name(filepath::Flavour::Windows, name))
    return invalid_name(new_filename);
  // Its own name: nothing to replace and nothing to do.
  if (name == old_filename)
    return {};

  // The target is not looked for beforehand: the rename itself refuses to replace, so a file that
  // appears in the meantime is not overwritten.
  if (auto renamed = store::fs::rename_no_replace(*source, in_folder(*folder, name)); !renamed) {
    if (renamed.error() == std::errc::file_exists)
      return std::unexpected("a backup named " + gocompat::strings::quote(name) +
                             " already exists");
    return std::unexpected(os_error_text(renamed.error()));
  }
  return {};
}

CommandResult<void> restore_backup(const AppState& state, std::string_view filename) {
  auto config = read_settings(state.settings_location);
  if (!config)
    return std::unexpected(std::move(config.error()));
  auto named = named_backup(config->backups_dir, filename);
  if (!named)
    return std::unexpected(std::move(named.error()));
  // An archive that cannot be looked at is told as its opening would tell it: path and cause.
  if (!named->status)
    return std::unexpected(
        ::migration::MigrationError::io(named->path, named->status.error()).display());
  if (!is_regular(*named))
    return invalid_name(filename);
  const std::string* archive = &named->path;

  // The version a manifest gives, or the text that refuses the archive.
  const auto version_of =
      [](const std::optional<backup::BackupManifest>& manifest) -> CommandResult<std::int64_t> {
    // No manifest and a manifest without a version are refused alike; a negative version has a
    // text of its own, and 0 is accepted.
    std::optional<std::int64_t> version;
    if (manifest)
      version = backup::manifest_data_version(*manifest);
    if (!version)
      return std::unexpected(std::string(kNoDataVersion));
    if (*version < 0)
      return std::unexpected(
          "Ordelin can't tell which version this backup is from: its manifest gives data "
          "version " +
          std::to_string(*version) + ", which no version of Ordelin writes. Nothing was changed.");
    return *version;
  };

  // Turns away an unusable archive before a restore is prepared; the version read here is only
  // checked, not recorded.
  auto inspected = backup::inspect_backup(*archive);
  if (!inspected)
    return std::unexpected(inspected.error().display());
  if (auto version = version_of(*inspected); !version)
    return std::unexpected(std::move(version.error()));

  const std::optional<std::string> kept = config->backups_dir;
  auto prepared = backup::prepare_restore(data_paths(state), *archive, kept);
  if (!prepared)
    return std::unexpected(prepared.error().display());
  // The archive as it is now, read whole by the checks, is what gets restored: its version is
  // the one recorded, even if the file changed since the inspection.
  auto version = version_of(prepared->manifest());
  if (!version)
    return std::unexpected(std::move(version.error()));

  // Recorded first, so that a settings file that cannot be written leaves the data untouched.
  if (auto recorded = ::settings::update_data_version(state.settings_location, *version); !recorded)
    return std::unexpected("failed to persist dataVersion: " + recorded.error().display() +
                           ". Nothing was changed.");
  if (auto restored = backup::apply_restore(std::move(*prepared)); !restored) {
    // The earlier version goes back with the earlier data; a swap left to be completed at the
    // next start brings the backup's data, whose version stays recorded.
    if (!backup::restore_swap_pending(state.data_dir))
      (void)::settings::update_data_version(state.settings_location, config->data_version);
    return std::unexpected(restored.error().display());
  }
  return {};
}

CommandResult<std::string> pick_backups_folder(commands::files::DialogHost& dialogs) {
  return commands::files::pick_backups_folder(dialogs);
}

BackupsPlace place_of_backups(std::string_view data_dir, std::string_view backups_dir) {
  if (backups_dir.empty() || backups_dir.find('\0') != std::string_view::npos)
    return {};
  // Without parts the folder does not lie below the data folder. For data in /d, the path /d/x/y
  // gives x and y, and only x decides; /d itself gives an empty list.
  const auto parts = backup::parts_below(data_dir, backups_dir);
  if (!parts)
    return {};
  if (parts->empty())
    return {BackupsPlace::Kind::data_folder, std::string(data_dir)};
  const std::string& first = parts->front();
  std::string folder = store::fs::join_native(data_dir, first);
  // The first folder belongs to the records when it holds a project's file or bears the folder
  // name of a top-level kind. The second test works on the name alone, so it holds even before
  // that folder exists.
  bool of_records = store::fs::project_json_exists(folder);
  for (store::Kind kind : store::kAllKinds)
    of_records =
        of_records || (store::is_top_level_kind(kind) && store::kind_folder_name(kind) == first);
  if (!of_records)
    return {};
  return {BackupsPlace::Kind::record_folder, std::move(folder)};
}

// Meant for a place already found unsuitable: whatever is not the data folder gets the
// record-folder text, so `elsewhere` must be ruled out before, as save_backups_dir does.
std::string backups_place_refusal(const BackupsPlace& place, std::string_view backups_dir) {
  const std::string shown = gocompat::strings::quote(backups_dir);
  if (place.kind == BackupsPlace::Kind::data_folder)
    return "cannot keep backups in " + shown +
           ": it is the data folder itself, whose content a restore replaces";
  return "cannot keep backups in " + shown + ": it lies in " +
         gocompat::strings::quote(place.folder) +
         ", a folder of the data folder's records, which a reset or a restore removes";
}

CommandResult<void> save_backups_dir(const AppState& state, std::string_view path) {
  // Tested before the write, so a refused folder leaves the setting as it was.
  if (const BackupsPlace place = place_of_backups(state.data_dir, path);
      place.kind != BackupsPlace::Kind::elsewhere)
    return std::unexpected(backups_place_refusal(place, path));
  const SettingsLocation& location = state.settings_location;
  if (auto saved = ::settings::update_backups_dir(location, path); !saved)
    return std::unexpected(saved.error().display());
  return {};
}

}  // namespace commands::backups
