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
// Restores run one at a time in a process: a StagingFolder holds the process's restore lock for
// as long as it lives. Another process restoring into the same data folder at the same moment
// is not excluded.

#include <expected>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "migration/migration_error.h"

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
  // Finishes any restore of `data_dir` that a kill interrupted, then makes the staging folder
  // (and the data folder, when missing). Fails with the path and system error of the step that
  // failed; nothing of the data folder is changed then, beyond what the finished restore did.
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
  std::string data_dir_;
  std::string staged_;
  std::string aside_;
  std::string journal_;
  bool inside_ = false;
  int fd_ = -1;
};

// Finishes the swap of a restore of `data_dir` that a kill interrupted, as its journal tells,
// and removes what an unfinished or finished restore left beside or inside it (a staging folder
// without a journal is dropped: its restore never began the swap). Nothing to do is success.
// Takes the process's restore lock; call it before the data folder is opened. Fails with the
// path and system error of the step that failed.
std::expected<void, MigrationError> finish_interrupted_restore(const std::string& data_dir);

// True when a swap into `data_dir` was begun and not finished: its journal stands (the data folder
// will hold the restored data once the swap is completed). Changes nothing.
bool restore_swap_pending(const std::string& data_dir);

}  // namespace migration::backup
