#include "migration/restore_swap.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/folder_lock.h"
#include "store/fs.h"

namespace migration::backup {
namespace {

std::mutex& restore_lock() {
  static std::mutex lock;
  return lock;
}

MigrationError system_error_at(std::string path, int error) {
  return MigrationError::io(std::move(path), std::error_code(error, std::system_category()));
}

std::string joined(std::string_view folder, std::string_view name) {
  return store::fs::join_native(folder, name);
}

// The staging places of a data folder: the staged files, the old entries set aside and the
// journal of the swap.
struct Places {
  std::string data_dir;
  std::string staged;
  std::string aside;
  std::string journal;
  bool inside = false;
};

std::string without_trailing_slashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/')
    dir.pop_back();
  return dir;
}

// Names that no archive entry can have (a colon is no part of a portable file name), so that
// the staged entries never meet them.
constexpr std::string_view kInsideStaged = ".restore:new";
constexpr std::string_view kInsideAside = ".restore:old";
constexpr std::string_view kInsideJournal = ".restore:journal";

// The longest name made from a beside stem: the stem's "." + base + ".restore-", then "old-" or
// "new-" and the nanoseconds of a folder put aside by clear_places (at most 20 digits).
constexpr std::size_t kLongestBesideSuffix = std::string_view(".restore-").size() + 4 + 20;

std::optional<Places> beside_places(const std::string& data_dir) {
  const std::string dir = without_trailing_slashes(data_dir);
  const auto slash = dir.rfind('/');
  const std::string parent =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
  const std::string base = slash == std::string::npos ? dir : dir.substr(slash + 1);
  if (base.empty() || base == "." || base == "..")
    return std::nullopt;
  // A data folder whose name leaves no room for these names stages inside itself instead, as
  // where its parent cannot be written: a long name must never stop a start or a restore.
  if (1 + base.size() + kLongestBesideSuffix > NAME_MAX)
    return std::nullopt;
  const std::string stem = joined(parent, "." + base + ".restore-");
  return Places{dir, stem + "new", stem + "old", stem + "journal", false};
}

Places inside_places(const std::string& data_dir) {
  const std::string dir = without_trailing_slashes(data_dir);
  return Places{dir, joined(dir, kInsideStaged), joined(dir, kInsideAside),
                joined(dir, kInsideJournal), true};
}

// What the swap leaves in the data folder: the kept paths, and the staging places when they lie
// inside it.
KeptPaths left_in_place(KeptPaths kept, bool inside) {
  if (inside) {
    for (std::string_view name : {kInsideStaged, kInsideAside, kInsideJournal})
      kept.push_back({std::string(name)});
    kept.push_back({store::fs::temporary_path(kInsideJournal)});
  }
  return kept;
}

enum class Phase { out, in };

// "out" or "in", then every kept path with "/" between its parts; each ended by a NUL.
std::string journal_text(Phase phase, const KeptPaths& kept) {
  std::string text = phase == Phase::out ? "out" : "in";
  text.push_back('\0');
  for (const std::vector<std::string>& parts : kept) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i != 0)
        text.push_back('/');
      text += parts[i];
    }
    text.push_back('\0');
  }
  return text;
}

struct Journal {
  Phase phase = Phase::out;
  KeptPaths kept;
};

std::optional<Journal> parse_journal(std::string_view text) {
  std::vector<std::string_view> fields;
  while (!text.empty()) {
    const auto end = text.find('\0');
    if (end == std::string_view::npos)
      return std::nullopt;  // cut short: never written whole, as writes here replace it whole
    fields.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (fields.empty() || (fields[0] != "out" && fields[0] != "in"))
    return std::nullopt;
  Journal journal;
  journal.phase = fields[0] == "out" ? Phase::out : Phase::in;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    std::vector<std::string> parts;
    std::string_view rest = fields[i];
    for (;;) {
      const auto slash = rest.find('/');
      parts.emplace_back(rest.substr(0, slash));
      if (slash == std::string_view::npos)
        break;
      rest.remove_prefix(slash + 1);
    }
    journal.kept.push_back(std::move(parts));
  }
  return journal;
}

std::expected<void, MigrationError> write_journal(const Places& places, Phase phase,
                                                  const KeptPaths& kept) {
  if (auto written = store::fs::write_atomic(places.journal, journal_text(phase, kept)); !written)
    return std::unexpected(MigrationError::io(written.error().path, written.error().error));
  return {};
}

std::expected<void, MigrationError> sync_file_system(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return std::unexpected(system_error_at(folder, errno));
  const int synced = ::syncfs(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0)
    return std::unexpected(system_error_at(folder, error));
  return {};
}

// Moves `path` to a fresh name in `folder` (made when missing), so that what stands there is
// kept rather than replaced.
std::expected<void, MigrationError> move_into(const std::string& path, std::string_view name,
                                              const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(system_error_at(folder, errno));
  for (int n = 0;; ++n) {
    const std::string target = joined(folder, std::string(name) + "." + std::to_string(n));
    auto moved = store::fs::rename_no_replace(path, target);
    if (moved)
      return {};
    if (moved.error() != std::errc::file_exists || n == 9999)
      return std::unexpected(MigrationError::io(path, moved.error()));
  }
}

bool stands_in_the_way(int error) {
  return error == EEXIST || error == ENOTEMPTY || error == EISDIR || error == ENOTDIR;
}

// Moves every entry of `from` into `to` but the kept paths (given by the parts still to go below
// these folders); a folder on the way to a kept path is entered (and made in `to`) instead of
// moved, and anything else on that way stays. An entry standing in the way in `to` (written there
// by someone else meanwhile) is moved into `displaced` when given; else the move fails.
// Links are moved, never followed.
std::expected<void, MigrationError> move_entries(const std::string& from, const std::string& to,
                                                 const KeptPaths& kept,
                                                 const std::string* displaced) {
  auto listing = store::fs::read_dir_sorted(from);
  if (!listing) {
    if (store::fs::is_not_found(listing.error()))
      return {};
    return std::unexpected(MigrationError::io(from, listing.error()));
  }
  for (const store::fs::FolderEntry& entry : *listing) {
    bool keep_whole = false;
    KeptPaths below;
    for (const std::vector<std::string>& parts : kept) {
      if (parts.empty() || parts.front() != entry.name)
        continue;
      if (parts.size() == 1)
        keep_whole = true;
      else
        below.emplace_back(parts.begin() + 1, parts.end());
    }
    if (keep_whole)
      continue;
    const std::string source = joined(from, entry.name);
    const std::string target = joined(to, entry.name);
    if (!below.empty()) {
      if (!entry.is_folder)
        continue;
      if (::mkdir(target.c_str(), 0777) != 0 && errno != EEXIST)
        return std::unexpected(system_error_at(target, errno));
      if (auto moved = move_entries(source, target, below, displaced); !moved)
        return moved;
      continue;
    }
    if (::rename(source.c_str(), target.c_str()) == 0)
      continue;
    int error = errno;
    if (displaced != nullptr && stands_in_the_way(error)) {
      if (auto aside = move_into(target, entry.name, *displaced); !aside)
        return aside;
      if (::rename(source.c_str(), target.c_str()) == 0)
        continue;
      error = errno;
    }
    return std::unexpected(system_error_at(source, error));
  }
  return {};
}

// The old entries go in, then the staged ones, as the journal's phase says where to begin.
std::expected<void, MigrationError> roll_forward(const Places& places, Phase phase,
                                                 const KeptPaths& kept) {
  const KeptPaths left = left_in_place(kept, places.inside);
  if (phase == Phase::out) {
    if (auto moved = move_entries(places.data_dir, places.aside, left, nullptr); !moved)
      return moved;
    if (auto synced = sync_file_system(places.data_dir); !synced)
      return synced;
    if (auto written = write_journal(places, Phase::in, kept); !written)
      return written;
  }
  const std::string displaced = joined(places.aside, ".restore:displaced");
  if (auto moved = move_entries(places.staged, places.data_dir, left, &displaced); !moved)
    return moved;
  return sync_file_system(places.data_dir);
}

// The journal gone, the old entries and the emptied staging folder go; what cannot be removed
// is moved to a name of its own, so that the places are free for the next restore.
void clear_places(const Places& places) {
  for (const std::string& folder : {places.aside, places.staged}) {
    if (!store::fs::exists(folder) && !store::fs::entry_status(folder))
      continue;
    if (store::fs::remove_tree(folder))
      continue;
    (void)store::fs::rename_no_replace(
        folder, folder + "-" + std::to_string(store::fs::file_time_now_ns()));
  }
  (void)store::fs::remove_file(store::fs::temporary_path(places.journal));
}

// Removes what clear_places put aside under a name of its own ("{place}-{nanoseconds}") because
// it could not be removed then; what still cannot be removed stays for the next time.
void remove_put_aside(const Places& places) {
  for (const std::string& place : {places.aside, places.staged}) {
    const auto slash = place.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : place.substr(0, slash);
    const std::string prefix = (slash == std::string::npos ? place : place.substr(slash + 1)) + "-";
    auto listing = store::fs::read_dir_sorted(folder);
    if (!listing)
      continue;
    for (const store::fs::FolderEntry& entry : *listing) {
      if (!entry.is_folder || !entry.name.starts_with(prefix) ||
          entry.name.size() == prefix.size() ||
          entry.name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
        continue;
      (void)store::fs::remove_tree(joined(folder, entry.name));
    }
  }
}

std::expected<void, MigrationError> finish_at(const Places& places) {
  auto text = store::fs::read_file(places.journal);
  if (!text) {
    // No journal, nor a folder that could hold one: nothing was begun here.
    if (!store::fs::is_not_found(text.error()) && text.error() != std::errc::not_a_directory)
      return std::unexpected(MigrationError::io(places.journal, text.error()));
    clear_places(places);
    return {};
  }
  // Written whole or not at all (replaced by rename), so a journal that does not parse was not
  // written by a restore: nothing is moved on its word.
  auto journal = parse_journal(*text);
  if (!journal)
    return std::unexpected(MigrationError::text(
        places.journal, "the journal of an interrupted restore is unreadable"));
  if (auto finished = roll_forward(places, journal->phase, journal->kept); !finished)
    return finished;
  if (auto removed = store::fs::remove_file(places.journal); !removed)
    return std::unexpected(MigrationError::io(places.journal, removed.error()));
  clear_places(places);
  return {};
}

std::expected<void, MigrationError> finish_locked(const std::string& data_dir) {
  if (auto beside = beside_places(data_dir)) {
    if (auto finished = finish_at(*beside); !finished)
      return finished;
    remove_put_aside(*beside);
  }
  const Places inside = inside_places(data_dir);
  if (auto finished = finish_at(inside); !finished)
    return finished;
  remove_put_aside(inside);
  return {};
}

// Keeps other processes out of the data folder for as long as the lock lives: none when this
// process holds the folder's lock already (the program holds it from its start to its end).
// Nothing when the folder does not exist.
std::expected<std::optional<platform::FolderLock>, MigrationError> exclude_others(
    const std::string& data_dir) {
  if (platform::FolderLock::held_here(data_dir))
    return std::nullopt;
  auto lock = platform::FolderLock::take(data_dir);
  if (lock)
    return std::optional<platform::FolderLock>(std::move(*lock));
  if (platform::FolderLock::held_elsewhere(lock.error()))
    return std::unexpected(MigrationError::text(
        data_dir,
        "another process of Ordelin has this data folder open or is restoring into it, "
        "so nothing was changed"));
  if (store::fs::is_not_found(lock.error()))
    return std::nullopt;
  return std::unexpected(MigrationError::io(data_dir, lock.error()));
}

bool same_file_system(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev;
}

std::string parent_of(const std::string& dir) {
  const auto slash = dir.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : dir.substr(0, slash);
}

}  // namespace

std::expected<void, MigrationError> finish_interrupted_restore(const std::string& data_dir) {
  std::lock_guard held(restore_lock());
  auto excluded = exclude_others(data_dir);
  // Another process holds the folder: a swap it may be making now is its own to finish.
  if (!excluded)
    return {};
  return finish_locked(data_dir);
}

bool restore_swap_pending(const std::string& data_dir) {
  const auto beside = beside_places(data_dir);
  return (beside && store::fs::entry_status(beside->journal)) ||
         store::fs::entry_status(inside_places(data_dir).journal).has_value();
}

std::expected<StagingFolder, MigrationError> StagingFolder::create(const std::string& data_dir) {
  StagingFolder staging;
  staging.lock_ = std::unique_lock(restore_lock());
  if (auto made = store::fs::create_dir_all(data_dir); !made)
    return std::unexpected(MigrationError::io(data_dir, made.error()));
  auto excluded = exclude_others(data_dir);
  if (!excluded)
    return std::unexpected(std::move(excluded.error()));
  staging.folder_lock_ = std::move(*excluded);
  if (auto finished = finish_locked(data_dir); !finished)
    return std::unexpected(std::move(finished.error()));

  std::optional<Places> places = beside_places(data_dir);
  if (places && !same_file_system(parent_of(places->data_dir), places->data_dir))
    places.reset();
  if (places && ::mkdir(places->staged.c_str(), 0700) != 0) {
    const int error = errno;
    if (error != EACCES && error != EPERM && error != EROFS)
      return std::unexpected(system_error_at(places->staged, error));
    places.reset();
  }
  if (!places) {
    places = inside_places(data_dir);
    if (::mkdir(places->staged.c_str(), 0700) != 0)
      return std::unexpected(system_error_at(places->staged, errno));
  }
  staging.data_dir_ = places->data_dir;
  staging.staged_ = places->staged;
  staging.aside_ = places->aside;
  staging.journal_ = places->journal;
  staging.inside_ = places->inside;
  staging.fd_ = ::open(staging.staged_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (staging.fd_ < 0) {
    const int error = errno;
    (void)store::fs::remove_tree(staging.staged_);
    return std::unexpected(system_error_at(staging.staged_, error));
  }
  return staging;
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : lock_(std::move(other.lock_)),
      folder_lock_(std::move(other.folder_lock_)),
      data_dir_(std::move(other.data_dir_)),
      staged_(std::move(other.staged_)),
      aside_(std::move(other.aside_)),
      journal_(std::move(other.journal_)),
      inside_(other.inside_),
      fd_(std::exchange(other.fd_, -1)) {
  other.staged_.clear();
}

StagingFolder& StagingFolder::operator=(StagingFolder&& other) noexcept {
  if (this != &other) {
    discard();
    lock_ = std::move(other.lock_);
    folder_lock_ = std::move(other.folder_lock_);
    data_dir_ = std::move(other.data_dir_);
    staged_ = std::exchange(other.staged_, std::string());
    aside_ = std::move(other.aside_);
    journal_ = std::move(other.journal_);
    inside_ = other.inside_;
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

StagingFolder::~StagingFolder() {
  discard();
}

void StagingFolder::discard() {
  if (fd_ >= 0)
    ::close(std::exchange(fd_, -1));
  if (!staged_.empty())
    (void)store::fs::remove_tree(std::exchange(staged_, std::string()));
}

std::expected<void, MigrationError> StagingFolder::sync() const {
  if (::syncfs(fd_) != 0)
    return std::unexpected(system_error_at(staged_, errno));
  return {};
}

std::expected<void, MigrationError> StagingFolder::swap_in(const KeptPaths& kept) && {
  const Places places{data_dir_, staged_, aside_, journal_, inside_};
  const KeptPaths left = left_in_place(kept, inside_);
  // A folder of old entries left by an earlier restore is not mixed with these.
  clear_places(Places{data_dir_, std::string(), aside_, journal_, inside_});
  if (::mkdir(aside_.c_str(), 0700) != 0)
    return std::unexpected(system_error_at(aside_, errno));
  if (auto written = write_journal(places, Phase::out, kept); !written) {
    (void)store::fs::remove_file(journal_);
    (void)store::fs::remove_tree(aside_);
    return written;
  }

  if (auto moved = move_entries(data_dir_, aside_, left, nullptr); !moved) {
    // Back as they were; should that fail too, the journal stays and the next start completes
    // the swap instead.
    if (move_entries(aside_, data_dir_, left, nullptr) && store::fs::remove_file(journal_)) {
      (void)store::fs::flush_folder(parent_of(journal_));
      (void)store::fs::remove_tree(aside_);
    } else {
      staged_.clear();
    }
    return moved;
  }
  // From here on the staged files are what the data folder holds, now or after the next start.
  staged_.clear();
  if (auto synced = sync_file_system(data_dir_); !synced)
    return synced;
  if (auto written = write_journal(places, Phase::in, kept); !written)
    return written;
  if (auto finished = roll_forward(places, Phase::in, kept); !finished)
    return finished;
  if (auto removed = store::fs::remove_file(journal_); !removed)
    return std::unexpected(MigrationError::io(journal_, removed.error()));
  (void)store::fs::flush_folder(parent_of(journal_));
  if (fd_ >= 0)
    ::close(std::exchange(fd_, -1));
  clear_places(places);
  return {};
}

}  // namespace migration::backup
