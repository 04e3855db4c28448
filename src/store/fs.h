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

}  // namespace store::fs
