#pragma once
// Backup archives of the data folder: one ZIP file holding every data file and, last, a
// manifest saying when it was taken and which data version it holds. Creation here; reading
// and restoring in migration/restore.h.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/go_time.h"
#include "migration/codec.h"
#include "migration/data_paths.h"
#include "migration/migration_error.h"
#include "store/clock.h"

namespace migration::backup {

// The entry "manifest.json": exactly {createdAt: RFC 3339 text without a fraction, dataVersion:
// a number}.
using BackupManifest = JsonObject;

// The name of the archive entry that holds the manifest.
inline constexpr std::string_view MANIFEST_ENTRY = "manifest.json";
// The folder directly in the data folder that holds the migration's safety backups.
inline constexpr std::string_view SAFETY_BACKUP_FOLDER = "_backup";

// The manifest of a backup taken at `created_at` holding data of `data_version`. Pure.
BackupManifest new_manifest(const gocompat::json::GoTime& created_at, std::int64_t data_version);

// Whether a file of the backups folder named `name` is a backup archive: its extension is exactly
// ".zip". Pure.
bool is_backup_archive_name(std::string_view name);

// Whether `name` is that of a temporary archive a backup writes (".backup-….zip.N.tmp"). Pure.
bool is_backup_temporary_name(std::string_view name);

// `data_dir` joined with "_backup". Pure.
std::string safety_backup_dir(std::string_view data_dir);

// "backup-YYYYMMDD-hhmmss.zip" from the wall-clock time of `now` in its own UTC offset. Pure.
std::string archive_file_name(const gocompat::json::GoTime& now);

// The worst-case deflated size of an entry of `size` bytes; an entry is written in the large-file
// (ZIP64) form when this reaches 2^32 - 1. Pure.
std::uint64_t deflate_bound(std::uint64_t size);
bool needs_large_file(std::uint64_t size);

// Writes a new archive of the data folder into `target_dir` (created with its parents when
// missing) and gives the archive's path: `target_dir` joined with archive_file_name(clock.now()).
// The archive holds one Deflate entry per data file, named by its path below the data folder
// with "/" separators, in depth-first order with each folder's entries in byte order of their
// names, then `manifest`; every entry is dated 1980-01-01 00:00:00 and carries mode 0644. Left
// out: the top-level "_backup" folder, `backups_dir` (or, when it is the data folder itself, the
// archives and their temporaries in it) and the settings file and its temporaries wherever they
// lie below the data folder, the archive itself with its temporaries, and every symbolic link
// (never followed, whatever it leads to or whether it leads anywhere). A missing data folder gives
// an archive holding the manifest alone. Anything else that is no regular file (a FIFO, a device)
// fails the creation at once with its path, without waiting on it or reading it.
//
// The archive is written to a new hidden temporary file of its own in `target_dir` (never through
// a link, see store::fs::AtomicFile), flushed, and renamed to the final name only when complete
// and only where no name stands: an archive (or anything else) of that name is never replaced,
// and the creation then fails with the archive path and "a backup of this name already exists,
// and backups are named by the second they are made: try again in a moment". On failure only the
// temporary is removed. Takes no lock; other writers may change the data folder meanwhile (a file
// removed after its folder was listed fails the creation with that file's path).
std::expected<std::string, MigrationError> create_backup(
    const DataPaths& paths, std::string_view target_dir, const BackupManifest& manifest,
    const store::Clock& clock, const std::optional<std::string>& backups_dir = std::nullopt);

// Removes from `folder` the temporary archives that backups killed while writing them left
// behind (hidden files ".backup-….zip.N.tmp" that no backup is writing any more: each one being
// written is locked by its writer, in this process or another). Anything else stays, and so does
// a file that cannot be removed. Safe from several threads; takes the lock that creation takes
// while it makes a temporary.
void remove_abandoned_temporaries(std::string_view folder);

}  // namespace migration::backup
