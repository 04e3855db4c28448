#pragma once
// The record files of the folders one kind reads, listed with their stamps and kept from one read
// to the next while the kernel reports the changes made in those folders (inotify). A folder read
// again costs a look at the queue of reported changes and a query of each file named there,
// instead of a query of every file in it: with 10,000 tasks, the difference between a few
// hundred microseconds and some tens of milliseconds for every command that loads the kind.
//
// A folder's listing is kept only where the reports are known to be complete, and is otherwise
// listed whole on every read, as fs::list_json_stamped does:
//   - on local file systems whose changes the kernel reports (ext2/3/4, XFS, Btrfs, tmpfs, F2FS,
//     ZFS, bcachefs); never on network, FUSE or overlay file systems, where another machine or a
//     lower layer may change files unreported;
//   - while every listed entry is a file of one name: a symbolic link, or a file with a second
//     name in another folder, can change without a report in this one;
//   - while the path still names the folder that is watched (checked on every read), so that a
//     folder moved away and another put in its place is listed anew;
//   - until the queue overflows or the folder's watch ends, which start a whole listing again.
// Writes through a shared memory mapping are not reported; no program that edits text files
// writes them so.
//
// Thread-safe: one mutex guards the listings and the queue; `list` may be called from any
// thread, and calls for one kind wait for each other only while the queue is read and the files
// it names are queried.

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store/fs.h"

namespace store {

class WatchedListings {
 public:
  WatchedListings();
  ~WatchedListings();
  WatchedListings(const WatchedListings&) = delete;
  WatchedListings& operator=(const WatchedListings&) = delete;

  // The same answer as fs::list_json_stamped(folder) would give at this moment.
  std::expected<std::optional<std::vector<fs::StampedPath>>, std::error_code> list(
      const std::string& folder);

  // What a caller that keeps something derived from a folder's files needs to bring it up to
  // date: the files changed since the answer that gave `since`, or the whole listing.
  struct Changes {
    std::uint64_t version = 0;  // to give as `since` next time; never 0
    // True: `files` is the whole listing, as `list` gives it, and nothing of an earlier answer
    // holds. False: `files` holds only the files changed or added since, `gone` the paths of
    // entries changed since that are no record files now (removed, renamed away, or never one),
    // each once, and everything else is as it was.
    bool whole = true;
    std::vector<fs::StampedPath> files;
    std::vector<std::string> gone;
  };

  // The changes of `folder` since `since` (0: none known, so the whole listing); nothing when
  // the folder does not exist; a failure as `list`'s. An answer is whole whenever the changes
  // cannot be told apart: the folder listed whole since (its listing not kept, a report lost,
  // the folder replaced), or more changes than are remembered.
  std::expected<std::optional<Changes>, std::error_code> changes_since(const std::string& folder,
                                                                       std::uint64_t since);

  // The number of folders whose listing is kept between reads (for tests).
  std::size_t kept() const;

 private:
  struct Folder {
    int watch = -1;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::map<std::string, fs::StampedPath> files;  // by name, in the listing's order
    std::set<std::string> changed;                 // names reported since the last read
    bool kept = false;                             // false: list it whole at the next read
    std::uint64_t version = 0;                     // of the last change taken in, or listing
    std::uint64_t whole_at = 0;                    // of the last whole listing
    std::deque<std::pair<std::uint64_t, std::string>> log;  // names taken in, oldest first
    std::uint64_t forgotten_up_to = 0;                      // the log's dropped versions
  };
  // What `refresh` did: the listing is `kept` and current, or `whole` holds what was listed now.
  struct Refreshed {
    Folder* listing = nullptr;
    std::optional<std::optional<std::vector<fs::StampedPath>>> whole;
  };

  void take_reports();
  std::expected<Refreshed, std::error_code> refresh(const std::string& folder);
  std::expected<std::optional<std::vector<fs::StampedPath>>, std::error_code> list_whole(
      const std::string& folder, Folder& listing);
  void note_change(Folder& listing, const std::string& name);
  void forget_watch(Folder& listing);

  mutable std::mutex mutex_;
  int queue_ = -1;              // the inotify descriptor, made at the first read
  bool unavailable_ = false;    // the kernel gave none: every read lists whole
  pid_t owner_ = 0;             // the process that made the queue
  std::uint64_t versions_ = 0;  // the last version given, across every folder
  std::unordered_map<std::string, Folder> folders_;
  std::unordered_map<int, std::string> by_watch_;
};

}  // namespace store
