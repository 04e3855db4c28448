#pragma once
// The bodies of the backup commands: the user's own ZIP backups of the data folder, kept in the
// backups folder of the settings, listed newest first, made, renamed, deleted and restored. The
// archive work is the migration library's; here are the backups folder, the names a command
// takes, the order of the list, the manifests a restore accepts and the data version it records.
//
// Every body reads the settings afresh (without a lock) and keeps nothing between calls; the
// settings are changed only through the settings store's updaters, which hold SETTINGS_LOCK.
// None takes the migration lock or a record-kind lock. Safe from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_result.h"
#include "commands/state.h"
#include "desktop/pickers.h"
#include "dto/data_records.h"
#include "settings/settings_location.h"

namespace commands::backups {

using dto::data::BackupInfoDto;

// The backups folder: `backupsDir` of the settings as read and normalised in memory (an empty
// one is the settings folder's path with "-backups" appended), used exactly as stored. Fails with
// the settings error's text.
CommandResult<std::string> backups_dir(const ::settings::SettingsLocation& location);

// The path of the backup `filename` in `folder`: `folder` and the name joined with a slash and
// cleaned. The name must be one portable file name (no separator, no drive, not "." or "..",
// nothing a file name may not hold or end in, no device name) ending in exactly ".zip", and what
// stands there must be a regular file (not a link, not a folder); else "invalid backup filename:
// {quoted name}". A missing file answers the system's error text.
CommandResult<std::string> resolve_backup_file(std::string_view folder, std::string_view filename);

// Every regular file of the backups folder whose name ends in exactly ".zip", newest first:
// createdAt is the manifest's non-empty `createdAt` text as stored, else the file's modification
// time in UTC without a fraction; rows of one instant (a text that is no RFC 3339 instant counts
// as 0001-01-01T00:00:00Z) follow in byte order of their names. A missing folder is the empty
// list; any other listing failure answers the system's error text. Every archive is opened on
// every call; one that cannot be inspected lists with its file time.
CommandResult<std::vector<BackupInfoDto>> list_backups(const AppState& state);

// Writes a new archive of the data folder into the backups folder (made when missing), with the
// manifest {createdAt: now, dataVersion: the settings' version}, and answers its file name
// "backup-YYYYMMDD-hhmmss.zip" (local time). The settings file and a backups folder inside the
// data folder are not archived.
CommandResult<std::string> create_backup(const AppState& state);

// Removes the backup `filename` (resolve_backup_file).
CommandResult<void> delete_backup(const AppState& state, std::string_view filename);

// Renames the backup `old_filename` (resolve_backup_file) to `new_filename`, with ".zip" added
// unless the name already ends in exactly ".zip". The new name must be one portable file name
// ("invalid backup filename: {quoted new_filename}" names it as given). A backup of the new name
// is never replaced: "a backup named {quoted name} already exists", and nothing changes; the
// rename is one exclusive step, so two renames onto one name cannot both succeed.
CommandResult<void> rename_backup(const AppState& state, std::string_view old_filename,
                                  std::string_view new_filename);

// Restores the backup `filename` (resolve_backup_file) into the data folder. Before anything
// changes: the archive is inspected, its manifest must give a data version of 0 or more, every
// check of a restore runs and every entry is read, and that version is recorded in the settings.
// Only then is the data folder emptied (keeping "_backup", a backups folder inside it and the
// settings file) and the archive written into it. A failure before that point changes nothing;
// a failure of the restore itself puts the earlier data version back in the settings.
CommandResult<void> restore_backup(const AppState& state, std::string_view filename);

// The folder dialog "Select backups folder": the chosen folder, "" when cancelled, or the
// dialog's error text. Stores nothing.
CommandResult<std::string> pick_backups_folder(commands::files::DialogHost& dialogs);

// Where a backups folder lies for the data folder: elsewhere; the data folder itself, whose
// content a restore replaces; or in a folder of the records at the top of the data folder (a
// kind's folder such as "tasks", or a project's folder: `folder`), which a reset or a restore
// removes. Both paths are taken with their links resolved as far as they exist, so that another
// spelling of one folder is caught too.
struct BackupsPlace {
  enum class Kind { elsewhere, data_folder, record_folder };
  Kind kind = Kind::elsewhere;
  std::string folder;
};
BackupsPlace place_of_backups(std::string_view data_dir, std::string_view backups_dir);

// The refusal of a backups folder placed so (not elsewhere): "cannot keep backups in {quoted
// path}: it is the data folder itself, whose content a restore replaces", or "cannot keep backups
// in {quoted path}: it lies in {quoted folder}, a folder of the data folder's records, which a
// reset or a restore removes".
std::string backups_place_refusal(const BackupsPlace& place, std::string_view backups_dir);

// Stores `path` as `backupsDir` unchanged (not trimmed, the folder not made); an empty text brings
// the default folder back. A folder that lies, for the data folder in use, anywhere but elsewhere
// (place_of_backups) is refused with its text, and the settings keep the folder they hold.
CommandResult<void> save_backups_dir(const AppState& state, std::string_view path);

}  // namespace commands::backups
