#pragma once
// The record store's whole-file and folder operations: the only places where
// the store touches the file system. The attachment store, the backups and
// restores, the migration steps, the markdown and picture readers and the
// task-checklist writer use them too.
//
// Paths are byte texts. Paths of listed entries are the folder joined with the
// entry's name by `join_native`. An I/O error is the system's error code; tell
// kinds apart with `is_not_found` and `std::errc` (interrupted is never seen by
// callers: it is retried). A path holding a NUL byte names nothing: every
// operation refuses it with `std::errc::invalid_argument` before any call.
// None of these operations takes a lock; callers serialise writers of the
// same file (the kind's write lock, the attachment store's mutex).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "store/store_error.h"

namespace store::fs {

// One entry of a folder listing.
struct FolderEntry {
  std::string name;  // the file name, without the folder part
  // A directory, and not a symbolic link to one.
  bool is_folder = false;

  friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

// The failure of `write_atomic`: the path whose step failed, and the error.
struct AtomicWriteError {
  std::string path;
  std::error_code error;
};

// Where `write_atomic` and `AtomicFile` put the new file while it is written.
enum class Temporary {
  // `temporary_path(target)`; whatever stands at that name (a file of an
  // interrupted write, a link someone planted) is removed first. For files
  // that one writer at a time replaces.
  beside,
  // A hidden name of its own in the target's folder: "." + the target's name
  // + "." + a number + ".tmp", the first number that names nothing yet;
  // nothing already in the folder is touched. For writers that may run side
  // by side, or whose targets may carry any name (a restore's entries).
  fresh,
};

// How `write_atomic` and `AtomicFile` make the new file.
struct WriteOptions {
  // The permission bits of the new file, before the process's umask (0600
  // for files that hold secrets).
  unsigned mode = 0666;
  Temporary temporary = Temporary::beside;
};

// How `read_file` reads.
struct ReadOptions {
  // Files larger than this fail with std::errc::file_too_large, without
  // reading more than one byte past it.
  std::size_t max_bytes = static_cast<std::size_t>(-1);
};

// The error of a write that the system accepted no byte of; its text is
// "failed to write whole buffer".
std::error_code write_zero_error();

// The error of a read of something that is neither a regular file nor a
// folder (a FIFO, a device, a socket); its text is "not a regular file".
std::error_code not_regular_file_error();

// True when `error` says that the file, or a folder on its path, does not exist.
bool is_not_found(std::error_code error);

// `folder` and `name` joined with one slash, unless `folder` is empty or
// already ends in one.
std::string join_native(std::string_view folder, std::string_view name);

// The temporary file `write_atomic` writes beside `target`: `target` + ".tmp".
std::string temporary_path(std::string_view target);

// Replaces `target` with `bytes` so that a reader, or the file after a crash
// at any moment, holds either the old contents whole or the new ones whole:
// creates the temporary anew as a file of our own (exclusively, never through
// a link, so nothing planted there is written to; by default at
// `temporary_path(target)`, a stale one removed first, see
// `WriteOptions::temporary`), writes and flushes it, renames it over `target`
// and flushes the folder that holds both. A `target` that is a link is replaced by the
// rename, never written through.
// Fails with the temporary path when the folder cannot be opened or the
// temporary file removed, created, written, flushed or closed (the target is
// untouched, the
// temporary removed where it was ours); with the target path when the rename
// fails (the temporary file stays, complete); with the folder path when the
// folder cannot be flushed (the target already holds the new bytes, but they
// may not survive a power loss). Listings skip temporaries; `remove_stale_temporaries`
// clears those a crash left behind.
std::expected<void, AtomicWriteError> write_atomic(std::string_view target, std::string_view bytes,
                                                   WriteOptions options = {});

// What tells one version of a file from another as a metadata query shows
// it: the file's identity (device and inode), its size, and its modification
// and change times to the nanosecond. A replacement by rename gives the name
// a new inode; a rewrite in place moves the times, except one that keeps the
// size and falls within the same tick of the file system's clock as the write
// before it (times are as coarse as a few milliseconds on local file systems,
// two seconds on some others).
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;  // since the epoch
  std::int64_t changed_ns = 0;   // since the epoch

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// One file of `write_atomic_batch`: where it goes and its whole new contents.
struct BatchFile {
  std::string_view target;
  std::string_view bytes;
};

// Replaces every target of `files` as `write_atomic` replaces one, in three
// passes: every temporary is made (as `WriteOptions::temporary` says, stale
// ones removed first), written, flushed and closed; only then is each renamed
// over its target, in the order given; then each folder that holds a target
// is flushed once. So each file is still replaced whole, and no target is
// replaced before every new file is durable. Targets must be distinct
// (textually); a batch naming one twice, or a path holding a NUL byte, fails
// with std::errc::invalid_argument before anything is made.
// A batch of more than `kFlushedOneByOne` files flushes the files after those
// with one flush of their file system (syncfs) once the last is written, where
// a flush per file would cost a wait for the disk each; a failure of it fails
// the first pass with the temporary of the first file it covers.
// Fails as `write_atomic` does, with the path of the step that failed: in the
// first pass every target stays untouched and every temporary made is
// removed; a failed rename leaves the targets before it replaced (their
// folders still flushed), its own complete temporary in place, and the
// targets after it untouched (their temporaries removed); a folder that
// cannot be flushed is reported once every other was tried.
// `written`, when given, receives one entry per file in order: the stamp of
// the target as it stood after the renames, or nothing when the name no
// longer holds the file this batch put there (or the batch failed before).
inline constexpr std::size_t kFlushedOneByOne = 16;

std::expected<void, AtomicWriteError> write_atomic_batch(
    std::span<const BatchFile> files, WriteOptions options = {},
    std::vector<std::optional<FileStamp>>* written = nullptr);

// The replacement of many files at once, for writers that make each file in
// parts or into a folder they opened themselves (a restore): each file is
// added, written and finished in turn, and `commit` then does the last two
// passes of `write_atomic_batch`, with the same failures. A failure of `add`,
// `write` or `finish` leaves every target untouched; the caller then drops
// the batch, which removes every temporary not yet renamed. Not copyable;
// one thread at a time.
class AtomicBatch {
 public:
  explicit AtomicBatch(WriteOptions options = {});
  AtomicBatch(const AtomicBatch&) = delete;
  AtomicBatch& operator=(const AtomicBatch&) = delete;
  ~AtomicBatch();

  // Starts the next file: finishes the one before (see `finish`) and makes
  // the temporary for `target` in its folder, which is opened once for every
  // file of the batch that lies in it. A target added before, or a path
  // holding a NUL byte, fails with std::errc::invalid_argument.
  std::expected<void, AtomicWriteError> add(std::string_view target);
  // The same for the file `name` in the folder open as `folder` (a
  // descriptor the caller keeps and closes; the batch holds its own), so that
  // the file lands in that very folder whatever becomes of its path
  // meanwhile. `target` is the file's path as errors show it. REQUIRES:
  // `name` is one plain path element.
  std::expected<void, AtomicWriteError> add_in(int folder, std::string_view name,
                                               std::string_view target);

  // Writes every byte of `bytes` to the file added last. REQUIRES: one was
  // added and not yet finished.
  std::expected<void, AtomicWriteError> write(std::string_view bytes);

  // Flushes and closes the file added last; nothing when it is finished.
  std::expected<void, AtomicWriteError> finish();

  // The temporary of the file added last (empty before the first).
  const std::string& temporary() const;

  // Finishes the last file, renames every file over its target in the order
  // added and flushes each folder once; `written` as in `write_atomic_batch`.
  // Call it once.
  std::expected<void, AtomicWriteError> commit(
      std::vector<std::optional<FileStamp>>* written = nullptr);

 private:
  struct File;
  struct Folder;
  std::expected<void, AtomicWriteError> add_to(std::size_t folder, std::string name,
                                               std::string target);

  WriteOptions options_;
  std::vector<File> files_;
  std::vector<Folder> folders_;
  std::unordered_set<std::string> targets_;
  // The files finished without a flush of their own (see write_atomic_batch), from the first.
  std::optional<std::size_t> first_unflushed_;
};

// A replacement of a file written in parts, for contents too large to hold
// whole or written by a library (archives, restored entries): its temporary
// is made, written and put in place as `write_atomic` does it, with the same
// failures and the same paths in them. Not copyable; one thread at a time.
class AtomicFile {
 public:
  // Makes the temporary (see `WriteOptions::temporary`) in the folder of
  // `target`, which is opened once here: the temporary, the rename and the
  // flush all happen in that folder.
  static std::expected<AtomicFile, AtomicWriteError> create(std::string_view target,
                                                            WriteOptions options = {});
  // The same for the file `name` in the folder open as `folder` (a descriptor
  // the caller keeps and closes), so that the file lands in that very folder
  // whatever becomes of its path meanwhile. `target` is the file's path as the
  // errors show it. REQUIRES: `name` is one plain path element.
  static std::expected<AtomicFile, AtomicWriteError> create_in(int folder, std::string_view name,
                                                               std::string_view target,
                                                               WriteOptions options = {});

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Closes and removes the temporary unless `commit` got as far as the rename.
  ~AtomicFile();

  // The temporary's path (the target's folder joined with its name).
  const std::string& temporary() const { return temporary_; }

  // Writes every byte of `bytes` at the current position (interrupted writes
  // retried; a write that takes no byte is `write_zero_error`).
  std::expected<void, AtomicWriteError> write(std::string_view bytes);

  // Moves the position as lseek(2) does (SEEK_SET, SEEK_CUR, SEEK_END) and
  // gives the new one.
  std::expected<std::uint64_t, AtomicWriteError> seek(std::int64_t offset, int whence);

  // Flushes and closes the temporary, renames it over the target and flushes
  // the folder, failing as `write_atomic` does (a failed rename keeps the
  // complete temporary). Call it once, after the last write.
  std::expected<void, AtomicWriteError> commit();

 private:
  AtomicFile() = default;
  static std::expected<AtomicFile, AtomicWriteError> make(int folder, std::string name,
                                                          std::string target, WriteOptions options);
  void discard();

  int folder_ = -1;             // owned
  int fd_ = -1;                 // the temporary while it is open
  bool ours_ = false;           // the temporary stands and is removed unless renamed
  std::string name_;            // the target's name in the folder
  std::string temporary_name_;  // the temporary's name in the folder
  std::string target_;
  std::string temporary_;
};

// Every entry of `folder` except "." and "..", sorted stably by the bytes of
// the name (a name before every longer name it begins). Fails with the system
// error, unchanged and without a path (a missing folder is the not-found
// kind); a failure while reading any entry fails the whole listing.
std::expected<std::vector<FolderEntry>, std::error_code> read_dir_sorted(std::string_view folder);

// The paths of the record files of `listing` (a listing of `folder`), in its
// order: entries that are not folders, whose name does not begin with "." and
// ends in exactly ".json" (letter case counts).
std::vector<std::string> keep_json_names(std::string_view folder,
                                         std::span<const FolderEntry> listing);

// The record-file paths of `folder` (`keep_json_names` of its listing); absent
// (nullopt) when the folder does not exist; any other listing failure as the
// system error.
std::expected<std::optional<std::vector<std::string>>, std::error_code> list_json_names(
    std::string_view folder);

// True when "project.json" in `folder` can be queried (links followed; a
// folder of that name counts); false on any failure.
bool project_json_exists(std::string_view folder);

// Creates `folder` and every missing folder above it. An existing folder
// (or a link to one) is success; anything else at that path is an error.
std::expected<void, std::error_code> create_dir_all(std::string_view folder);

// The failure of an atomic write as StoreError::Io with the same path and error.
StoreError io_error_at(AtomicWriteError error);
StoreError io_error_at(std::string path, std::error_code error);

// The whole contents of the regular file at `path` (links followed). The file
// is opened without blocking, so a FIFO or a device never hangs the caller:
// a folder fails with std::errc::is_a_directory, anything else that is not a
// regular file with `not_regular_file_error`, a file past the bound with
// std::errc::file_too_large.
std::expected<std::string, std::error_code> read_file(std::string_view path,
                                                      ReadOptions options = {});

// `read_file` with the file's stamp: present when the open file showed the
// same stamp before and after the read, absent when it changed meanwhile
// (the bytes may then be of either version, or a mix of both).
struct StampedContents {
  std::string bytes;
  std::optional<FileStamp> stamp;
};
std::expected<StampedContents, std::error_code> read_file_stamped(std::string_view path,
                                                                  ReadOptions options = {});

// The stamp of the file at `path` (links followed). Fails with the system
// error (a missing file is the not-found kind); a folder with
// std::errc::is_a_directory and anything else that is not a regular file with
// `not_regular_file_error`, as `read_file` would.
std::expected<FileStamp, std::error_code> stamp_of(std::string_view path);

// The present moment on the clock that file times come from (the system's
// real-time clock), in nanoseconds since the epoch.
std::int64_t file_time_now_ns();

// A record file of a listing and its stamp, or the error of its query (a
// file removed since the listing: not found).
struct StampedPath {
  std::string path;
  std::expected<FileStamp, std::error_code> stamp;
};

// `list_json_names` with each file's stamp, queried in the folder opened once
// for the listing: absent (nullopt) when the folder does not exist; any other
// listing failure as the system error.
std::expected<std::optional<std::vector<StampedPath>>, std::error_code> list_json_stamped(
    std::string_view folder);

// What `list_json_stamped(folder)` gives for the one entry `name` at this moment: nothing when
// the listing would leave it out (no such entry, a folder, a name that is no record file's), else
// its path and stamp. `single` tells whether the entry is a file of one name only: neither a
// symbolic link nor a file with other links, so that every change to it is a change made in
// `folder` itself.
struct JsonEntry {
  std::optional<StampedPath> listed;
  bool single = true;
};
JsonEntry query_json_entry(std::string_view folder, std::string_view name);

// Opens the regular file at `path` for reading as `read_file` does (without
// blocking, checked to be a regular file) and returns its descriptor, which
// the caller closes. For readers that stream a file rather than hold it whole.
std::expected<int, std::error_code> open_regular_file(std::string_view path);

// Removes the files that `write_atomic` of a record leaves behind when it is
// interrupted (names ending in ".json.tmp") from `folder` and from its
// sub-folders down to `levels` below it; links are removed, never followed.
// A folder that cannot be listed is passed over, and so is a file that cannot
// be removed (the next write of its record removes it).
void remove_stale_temporaries(std::string_view folder, int levels);

// Removes the file (or link) at `path`; never a folder.
std::expected<void, std::error_code> remove_file(std::string_view path);

// Removes `folder` with everything in it, links not followed. What a failure
// leaves behind is whatever was not yet removed.
std::expected<void, std::error_code> remove_tree(std::string_view folder);

// True when a metadata query on `path` succeeds (links followed).
bool exists(std::string_view path);

// Flushes the folder's entries to the disk, so that the removals and
// renames made in it survive a power loss; a file system that cannot flush a
// folder (EINVAL) keeps its own order and counts as success. Fails with the
// system error.
std::expected<void, std::error_code> flush_folder(std::string_view folder);

// What a metadata query on a path itself shows: a link is reported as a link,
// never followed.
struct EntryStatus {
  enum class Type { regular, folder, link, other };
  Type type = Type::other;
  std::uint64_t size = 0;        // in bytes, as the query reports it
  std::int64_t modified_ns = 0;  // the last modification, since the epoch
};

// The status of the entry at `path` itself. Fails with the system error (a
// missing entry is the not-found kind).
std::expected<EntryStatus, std::error_code> entry_status(std::string_view path);

// Renames `from` to `to` only when nothing stands at `to`: otherwise fails
// with std::errc::file_exists and changes nothing. The check and the rename
// are one step (renameat2 with RENAME_NOREPLACE; where the file system has no
// such rename, a hard link made exclusively and the old name removed), so of
// two renames onto one name only one succeeds. A link at `from` is renamed,
// not followed.
std::expected<void, std::error_code> rename_no_replace(std::string_view from, std::string_view to);

}  // namespace store::fs
