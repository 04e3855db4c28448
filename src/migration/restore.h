#pragma once
// Reading backup archives: inspecting one (a well-formed ZIP file and its manifest) and
// restoring one into the data folder. A restore examines the whole archive before it changes
// anything: every entry name against the rules below, the ZIP library's view of the entries
// against our own reading of the central directory, and every entry's data and checksum, while
// it writes the entries into a staging folder (migration/restore_swap.h). Only then does it swap
// the staged files in for the data folder's, so that the data folder holds its old data whole
// or the archive's whole, whatever fails and whenever the process dies.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "migration/backup.h"
#include "migration/data_paths.h"
#include "migration/migration_error.h"

namespace migration::backup {

namespace detail {
class ZipHandle;
}
class StagingFolder;

// The largest record file a restore writes: far above any record the program writes, and far
// below what would stop every list that reads the record's kind.
inline constexpr std::uint64_t kMaxRecordBytes = std::uint64_t{64} << 20;

// The manifest of the archive at `archive_path` (nullopt when it has no "manifest.json" or that
// entry holds null), after checking that the archive is a well-formed ZIP file whose entries the
// ZIP library lists as our own directory reading does. Changes nothing.
std::expected<std::optional<BackupManifest>, MigrationError> inspect_backup(
    std::string_view archive_path);

// `dataVersion` when it is a number, truncated toward zero and saturated; else nullopt.
std::optional<std::int64_t> manifest_data_version(const BackupManifest& manifest);
// `createdAt` when it is non-empty text (not parsed); else nullopt.
std::optional<std::string> manifest_created_at(const BackupManifest& manifest);

// An archive that passed every check of a restore, its entries written into a staging folder and
// flushed to the disk, the data folder not changed yet. The caller may act on its manifest
// (record its data version, say) before applying it, so that a failure there leaves the data
// folder as it was; dropping it removes the staging folder. While it lives, no other restore of
// the process begins. Not copyable; one thread at a time.
class PreparedRestore {
 public:
  PreparedRestore(PreparedRestore&&) noexcept;
  PreparedRestore& operator=(PreparedRestore&&) noexcept;
  PreparedRestore(const PreparedRestore&) = delete;
  PreparedRestore& operator=(const PreparedRestore&) = delete;
  ~PreparedRestore();

  const std::optional<BackupManifest>& manifest() const { return manifest_; }

 private:
  friend std::expected<PreparedRestore, MigrationError> prepare_restore(
      const DataPaths&, std::string_view, const std::optional<std::string>&);
  friend std::expected<std::optional<BackupManifest>, MigrationError> apply_restore(
      PreparedRestore&&);
  PreparedRestore();

  DataPaths paths_;
  std::string archive_path_;
  std::unique_ptr<StagingFolder> staging_;
  std::optional<BackupManifest> manifest_;
  // Paths below the data folder (as parts) that a restore keeps: "_backup", the backups folder
  // and the settings file when they lie inside the data folder.
  std::vector<std::vector<std::string>> kept_;
  // The backups folder is the data folder itself: its archives at the top are kept.
  bool backups_in_data_ = false;
};

// Every check of a restore, changing nothing: the central directory read; no two names equal
// but for letter case ("another entry has the same name here"); each name checked in turn (a
// NUL, an empty part, a . or .. part, not UTF-8, a part that is no portable file name, a name
// that would replace or reach the kept "_backup" folder or `backups_dir`, a name whose folder
// part is the settings file or another entry, an entry that is a symbolic link), each refused as
// "cannot restore the entry {quoted name}: {reason}"; the ZIP library listing the same entries
// (byte-identical duplicates included, which it would merge); every entry read to its end with
// its checksum; the manifest read. Every failure carries the archive path. Meanwhile every entry
// but "manifest.json" and the settings file is written into a fresh staging folder beside the
// data folder (finishing first any restore that a kill interrupted, see restore_swap.h), which
// is then flushed in one step; a file that cannot be written there fails with its path in the
// data folder and the system error, once the archive's own checks have all passed. An entry
// whose data inflate to more or fewer bytes than its header declares is refused as "cannot
// restore the entry {quoted name}: its data inflate to other than the {n} bytes it declares"
// (at once when they run past, so that no archive writes more than it declares), and a record
// file (a ".json" entry outside the attachments folders) that declares more than
// kMaxRecordBytes as "cannot restore the entry {quoted name}: it declares {n} bytes, and a record
// file above 64 MiB is no record Ordelin writes". When `backups_dir` is the data folder itself,
// the archive's own top-level archives ("*.zip") are not written: the ones there are kept.
std::expected<PreparedRestore, MigrationError> prepare_restore(
    const DataPaths& paths, std::string_view archive_path,
    const std::optional<std::string>& backups_dir = std::nullopt);

// Swaps the staged entries in for every entry of the data folder but "_backup", the backups
// folder (or, when it is the data folder itself, the archives and their temporaries at its top)
// and the settings file (StagingFolder::swap_in; links are moved, never followed), removes the
// old ones, and makes the folders of the kinds kept at the top of the data folder that the
// archive did not bring (an archive holds no empty folders; the store needs them). Gives the
// manifest. A failure while the old entries move aside (one that
// cannot be moved) leaves the old data whole and gives that entry's path and the system error;
// a later one is completed by the next start.
std::expected<std::optional<BackupManifest>, MigrationError> apply_restore(
    PreparedRestore&& prepared);

// prepare_restore, then apply_restore.
std::expected<std::optional<BackupManifest>, MigrationError> restore_backup(
    const DataPaths& paths, std::string_view archive_path,
    const std::optional<std::string>& backups_dir = std::nullopt);

// The parts of `path` below `folder` (none when it is `folder` itself), both taken with their links
// resolved as far as they exist; nullopt when it lies elsewhere or either cannot be resolved.
std::optional<std::vector<std::string>> parts_below(std::string_view folder, std::string_view path);

// `name` read as UTF-8 (bad bytes as U+FFFD) in double quotes, with \" \\ \t \r \n \0 and \u{hex}
// for characters that cannot be shown. Pure.
std::string quote_entry_name(std::string_view name);

}  // namespace migration::backup
