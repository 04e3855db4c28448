#pragma once
// An advisory lock on a folder, held by one owner at a time. The folder itself is locked, not a
// file in it: nothing is created or written, so the lock cannot be archived with the folder's
// files, removed with them, or replaced under its holder. The system lets go of the lock when its
// holder closes it or the process ends in any way, so a process that died leaves nothing behind
// that blocks the next one.

#include <expected>
#include <string_view>
#include <system_error>

namespace platform {

class FolderLock {
 public:
  // Takes the lock on `folder` without waiting. A folder reached through a link is the folder
  // it leads to. Fails with std::errc::resource_unavailable_try_again when another owner holds
  // it (another process, or another FolderLock in this process); otherwise with the system's
  // error (not found, not a folder, a file system without locks). Thread-safe.
  static std::expected<FolderLock, std::error_code> take(std::string_view folder);

  // Whether `error`, from take(), means that another owner holds the folder.
  static bool held_elsewhere(const std::error_code& error);

  // Whether a FolderLock of this process holds `folder` (however spelt) at this moment: work that
  // must exclude other processes from the folder is then excluded already. False when the folder
  // cannot be looked up. Thread-safe.
  static bool held_here(std::string_view folder);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Lets go of the lock.
  ~FolderLock();

 private:
  explicit FolderLock(int descriptor) : descriptor_(descriptor) {}
  void release();
  int descriptor_ = -1;
};

}  // namespace platform
