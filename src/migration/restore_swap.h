#pragma once
// Putting a restored data folder in place. The archive's files are written into a staging folder
// on the data folder's own file system and made durable together; then a journal is written and
// the old entries of the data folder are moved aside and the staged ones moved in, by renames.
// Whatever fails and whenever the process dies, the data folder then holds its old data whole
// or the restored data whole: a failure before the journal leaves the old data, a failure while
// the old entries move aside moves them back, and a start after a kill finishes the swap the
// journal tells of (`finish_interrupted_restore`). The old data is removed only once the swap
// is complete.
//
// Restores run one at a time: a StagingFolder holds the process's restore lock for as long as it
// lives, and the data folder's lock (platform/folder_lock.h) unless this process holds that
// already, so that another process can neither restore into the same data folder nor finish a
// swap that is being made.

#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "migration/migration_error.h"
#include "platform/folder_lock.h"

namespace migration::backup {

// Paths below the data folder that a swap leaves where they are, each as its parts. A folder on
// the way to one is entered rather than moved.
using KeptPaths = std::vector<std::vector<std::string>>;

// Where one restore of a data folder writes its files before they are swapped in: a fresh
// folder, open, beside the data folder when the data folder's parent lies on the same file
// system and can be written, else a hidden folder inside the data folder that the swap leaves
// alone. Removed with everything in it when destroyed, unless swapped in. Not copyable; one
// thread at a time.
class StagingFolder {
 public:
  // Makes the data folder when missing, takes its lock (see above; held by another process, the
  // creation fails with the data folder's path and "another process of Ordelin has this data
  // folder open or is restoring into it, so nothing was changed"), finishes any restore of
  // `data_dir` that a kill interrupted, then makes the staging folder. Fails with the path and
  // system error of the step that failed; nothing of the data folder is changed then, beyond
  // what the finished restore did.
  static std::expected<StagingFolder, MigrationError> create(const std::string& data_dir);

  StagingFolder(StagingFolder&& other) noexcept;
  StagingFolder& operator=(StagingFolder&& other) noexcept;
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  ~StagingFolder();

  // The staging folder's path and an open descriptor of it (owned by this object).
  const std::string& path() const { return staged_; }
  int descriptor() const { return fd_; }

  // Flushes everything written below the staging folder to the disk in one step (the flush of
  // its whole file system). Fails with the staging folder's path and the system error.
  std::expected<void, MigrationError> sync() const;

  // Swaps the staged entries in: every entry of the data folder but `kept` (and the staging
  // places themselves) moves aside, every staged entry moves in, then the old entries are
  // removed. REQUIRES: `sync` succeeded and nothing was written below the folder since.
  // A failure while the old entries move aside moves them back and gives the path of the entry
  // that could not be moved and the system error: the data folder holds its old data. A later
  // failure leaves the journal, so that the next start (or the next restore) completes the swap.
  // An old entry that cannot be removed after the swap (the new data is in place) is left in a
  // hidden folder beside the data folder's staging places.
  std::expected<void, MigrationError> swap_in(const KeptPaths& kept) &&;

 private:
  StagingFolder() = default;
  void discard();

  std::unique_lock<std::mutex> lock_;
  std::optional<platform::FolderLock> folder_lock_;
  std::string data_dir_;
  std::string staged_;
  std::string aside_;
  std::string journal_;
  bool inside_ = false;
  int fd_ = -1;
};

// Finishes the swap of a restore of `data_dir` that a kill interrupted, as its journal tells,
// and removes what an unfinished or finished restore left beside or inside it (a staging folder
// without a journal is dropped: its restore never began the swap; old entries a restore could
// not remove then go now, where they can). Nothing to do is success, and so is a data folder
// whose lock another process holds (what it left is its own to finish). Takes the process's
// restore lock; call it before the data folder is opened. Fails with the path and system error
// of the step that failed.
std::expected<void, MigrationError> finish_interrupted_restore(const std::string& data_dir);

// True when a swap into `data_dir` was begun and not finished: its journal stands (the data folder
// will hold the restored data once the swap is completed). Changes nothing.
bool restore_swap_pending(const std::string& data_dir);

}  // namespace migration::backup
