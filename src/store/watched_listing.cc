/*
 * Serves a folder's record files from a map kept between reads, and brings that map up to date
 * from inotify events. Both `list` and `changes_since` take the mutex and go through `refresh`,
 * which drains the event queue, checks that the path still names the watched folder, then queries
 * just the reported names or falls back to a whole listing. Draining only marks names as changed
 * or a listing as not kept; files are queried afterwards. Version numbers come from one counter
 * shared by the folders, so a caller's earlier version tells whether its copy can be patched or
 * must be replaced.
 */
#include "store/watched_listing.h"

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace store {
namespace {

constexpr std::uint32_t kReported = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE |
                                    IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                    IN_ONLYDIR;
// IN_IGNORED and IN_UNMOUNT arrive without being asked for, so they are absent from kReported.
constexpr std::uint32_t kWatchEnded = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

// File systems on which the kernel sees, and so reports, every change to a folder's files.
bool reports_every_change(const std::string& folder) {
  struct statfs about;
  if (::statfs(folder.c_str(), &about) != 0)
    return false;
  // ext2 and ext3 carry the same magic number as ext4, so one entry covers the three.
  constexpr std::array<unsigned long, 7> kLocal = {
      EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC,      BTRFS_SUPER_MAGIC, TMPFS_MAGIC,
      F2FS_SUPER_MAGIC, 0x2FC12FC1 /* ZFS */, 0xCA451A4E /* bcachefs */};
  const auto type = static_cast<unsigned long>(about.f_type);
  for (unsigned long local : kLocal) {
    if (type == local)
      return true;
  }
  return false;
}

// Gives the bare file name, the form in which events name files, so listed and reported names meet
// under one key: "/p/tasks/a.json" gives "a.json".
std::string name_in(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

WatchedListings::WatchedListings() = default;

WatchedListings::~WatchedListings() {
  if (queue_ >= 0)
    ::close(queue_);
}

std::size_t WatchedListings::kept() const {
  std::lock_guard guard(mutex_);
  std::size_t count = 0;
  for (const auto& [path, listing] : folders_)
    count += listing.kept ? 1 : 0;
  return count;
}

// The map entry goes first; the IN_IGNORED that the removal queues then finds no folder in
// `take_reports` and is skipped.
void WatchedListings::forget_watch(Folder& listing) {
  if (listing.watch < 0)
    return;
  auto it = by_watch_.find(listing.watch);
  if (it != by_watch_.end())
    by_watch_.erase(it);
  ::inotify_rm_watch(queue_, listing.watch);
  listing.watch = -1;
}

// Empties the queue without blocking, since the descriptor was made with IN_NONBLOCK. Needs the
// mutex held and a valid `queue_`.
void WatchedListings::take_reports() {
  alignas(inotify_event) std::array<char, 64 * 1024> buffer;
  for (;;) {
    const ssize_t got = ::read(queue_, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      // EAGAIN: nothing more is queued. Any other failure leaves the reports in doubt.
      if (got == 0 || errno != EAGAIN) {
        for (auto& [path, listing] : folders_)
          listing.kept = false;
      }
      return;
    }
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const char* name = buffer.data() + at + sizeof event;
      // `len` counts the zero bytes that pad the name: "a.json" is padded to 16, so with the
      // 16-byte header the next event starts 32 bytes on. The name itself ends at its first zero
      // byte.
      at += static_cast<ssize_t>(sizeof event + event.len);
      // An overflow event has watch descriptor -1 and belongs to no folder, so it must be handled
      // before the lookup and puts every listing in doubt.
      if ((event.mask & IN_Q_OVERFLOW) != 0) {
        for (auto& [path, listing] : folders_)
          listing.kept = false;
        continue;
      }
      auto watched = by_watch_.find(event.wd);
      if (watched == by_watch_.end())
        continue;
      auto folder = folders_.find(watched->second);
      if (folder == folders_.end())
        continue;
      if ((event.mask & kWatchEnded) != 0) {
        folder->second.kept = false;
        // After a move the watch lives on and its descriptor stays recorded; only IN_IGNORED says
        // the kernel has dropped it.
        if ((event.mask & IN_IGNORED) != 0) {
          folder->second.watch = -1;
          by_watch_.erase(watched);
        }
      } else if (event.len > 0) {
        // A set, so a file written many times between two reads is queried once. Events without a
        // name concern the folder itself and change no entry.
        folder->second.changed.emplace(name);
      }
    }
  }
}

void WatchedListings::note_change(Folder& listing, const std::string& name) {
  // Enough for the changes between two commands; a batch of more is taken in whole.
  constexpr std::size_t kRemembered = 4096;
  // With a whole listing at version 1 and 4097 changes after it, versions 2 to 4098 are logged and
  // 2 is dropped. A caller at 1 then gets the whole listing, while one at 2 can still be given
  // changes.
  listing.version = ++versions_;
  listing.log.emplace_back(listing.version, name);
  if (listing.log.size() > kRemembered) {
    listing.forgotten_up_to = listing.log.front().first;
    listing.log.pop_front();
  }
}

std::expected<std::optional<std::vector<fs::StampedPath>>, std::error_code>
WatchedListings::list_whole(const std::string& folder, Folder& listing) {
  // Cleared first, so that every early return below leaves the folder to be listed whole at the
  // next read.
  listing.kept = false;
  listing.files.clear();
  listing.changed.clear();
  listing.version = ++versions_;
  // Versions given before this listing are now smaller than `whole_at`, which makes
  // `changes_since` answer them whole.
  listing.whole_at = listing.version;
  listing.log.clear();
  listing.forgotten_up_to = 0;
  if (!reports_every_change(folder))
    return fs::list_json_stamped(folder);
  // Watched before it is listed, so that whatever changes from here on is reported.
  const int watch = ::inotify_add_watch(queue_, folder.c_str(), kReported);
  if (watch < 0)
    return fs::list_json_stamped(folder);
  // The kernel returns the same descriptor for a folder already watched, so a different one means
  // the old watch no longer serves this path.
  if (watch != listing.watch) {
    forget_watch(listing);
    auto [at, fresh] = by_watch_.try_emplace(watch, folder);
    if (!fresh && at->second != folder) {
      // Another path names the same folder: that one keeps the watch, this one is listed whole.
      return fs::list_json_stamped(folder);
    }
    listing.watch = watch;
  }
  struct stat identity;
  if (::stat(folder.c_str(), &identity) != 0)
    return fs::list_json_stamped(folder);
  auto names = fs::list_json_names(folder);
  if (!names)
    return std::unexpected(names.error());
  if (!names->has_value())
    return std::optional<std::vector<fs::StampedPath>>();
  std::vector<fs::StampedPath> files;
  files.reserve((*names)->size());
  bool single = true;
  for (const std::string& path : **names) {
    std::string name = name_in(path);
    fs::JsonEntry entry = fs::query_json_entry(folder, name);
    // Stays false once one entry is not single. The loop still collects the remaining files for
    // the answer, but the partly filled map is discarded below.
    single = single && entry.single;
    if (!entry.listed)
      continue;  // gone since the folder was read
    if (single)
      listing.files.emplace(std::move(name), *entry.listed);
    files.push_back(std::move(*entry.listed));
  }
  if (!single) {
    listing.files.clear();
    return std::optional(std::move(files));
  }
  listing.device = static_cast<std::uint64_t>(identity.st_dev);
  listing.inode = static_cast<std::uint64_t>(identity.st_ino);
  listing.kept = true;
  return std::optional(std::move(files));
}

std::expected<WatchedListings::Refreshed, std::error_code> WatchedListings::refresh(
    const std::string& folder) {
  if (queue_ >= 0 && ::getpid() != owner_) {
    // A child forked from the process that made the queue shares it, and whatever it read
    // there the parent would never see: the child starts a queue of its own.
    ::close(queue_);
    queue_ = -1;
    // The maps are cleared without removing the watches, which belong to the queue shared with the
    // parent. `versions_` runs on, so a version handed out before the fork is still older than the
    // next whole listing.
    folders_.clear();
    by_watch_.clear();
  }
  if (queue_ < 0 && !unavailable_) {
    queue_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    unavailable_ = queue_ < 0;
    owner_ = ::getpid();
  }
  // References to elements of an unordered_map survive rehashing, so the pointer in the result
  // stays good while the caller holds the mutex.
  Folder& listing = folders_[folder];
  const auto whole = [&](auto listed) -> std::expected<Refreshed, std::error_code> {
    if (!listed)
      return std::unexpected(listed.error());
    return Refreshed{&listing, std::move(*listed)};
  };
  if (queue_ < 0) {
    listing.version = ++versions_;
    listing.whole_at = listing.version;
    return whole(fs::list_json_stamped(folder));
  }
  take_reports();
  struct stat identity;
  if (!listing.kept || ::stat(folder.c_str(), &identity) != 0 ||
      static_cast<std::uint64_t>(identity.st_dev) != listing.device ||
      static_cast<std::uint64_t>(identity.st_ino) != listing.inode)
    return whole(list_whole(folder, listing));
  for (const std::string& name : listing.changed) {
    fs::JsonEntry entry = fs::query_json_entry(folder, name);
    // Must return at once: `list_whole` clears the very set this loop walks.
    if (!entry.single)
      return whole(list_whole(folder, listing));
    if (entry.listed)
      listing.files.insert_or_assign(name, std::move(*entry.listed));
    else
      listing.files.erase(name);
    // Noted even when the name is no record file, so it reaches callers among the `gone` paths.
    note_change(listing, name);
  }
  listing.changed.clear();
  return Refreshed{&listing, std::nullopt};
}

std::expected<std::optional<std::vector<fs::StampedPath>>, std::error_code> WatchedListings::list(
    const std::string& folder) {
  std::lock_guard guard(mutex_);
  auto refreshed = refresh(folder);
  if (!refreshed)
    return std::unexpected(refreshed.error());
  // The outer optional says whether a whole listing was made; the inner one is empty when the
  // folder does not exist.
  if (refreshed->whole)
    return std::move(*refreshed->whole);
  std::vector<fs::StampedPath> files;
  files.reserve(refreshed->listing->files.size());
  for (const auto& [name, one] : refreshed->listing->files)
    files.push_back(one);
  return std::optional(std::move(files));
}

std::expected<std::optional<WatchedListings::Changes>, std::error_code>
WatchedListings::changes_since(const std::string& folder, std::uint64_t since) {
  std::lock_guard guard(mutex_);
  auto refreshed = refresh(folder);
  if (!refreshed)
    return std::unexpected(refreshed.error());
  Folder& listing = *refreshed->listing;
  Changes changes;
  changes.version = listing.version;
  if (refreshed->whole) {
    if (!refreshed->whole->has_value())
      return std::optional<Changes>();
    changes.files = std::move(**refreshed->whole);
    return std::optional(std::move(changes));
  }
  if (since == 0 || since < listing.whole_at || since < listing.forgotten_up_to) {
    changes.files.reserve(listing.files.size());
    for (const auto& [name, one] : listing.files)
      changes.files.push_back(one);
    return std::optional(std::move(changes));
  }
  changes.whole = false;
  std::set<std::string_view> seen;
  // Walks from the newest entry back to the first one not newer than `since`. With a.json at 5,
  // b.json at 6 and a.json at 7, `since` 4 yields a.json and b.json once each. The stamp comes
  // from the current map, not the log, so the latest state is given whichever entry named the
  // file.
  for (auto at = listing.log.rbegin(); at != listing.log.rend() && at->first > since; ++at) {
    if (!seen.insert(at->second).second)
      continue;
    auto file = listing.files.find(at->second);
    if (file != listing.files.end())
      changes.files.push_back(file->second);
    else
      changes.gone.push_back(fs::join_native(folder, at->second));
  }
  return std::optional(std::move(changes));
}

}  // namespace store
