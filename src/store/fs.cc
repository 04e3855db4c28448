/*
 * Reads, lists, stamps, replaces and removes files through POSIX calls, and hands failures back as
 * error codes, or as a path with a code. A replacement goes to a temporary in the target's own
 * folder, is flushed, and is then renamed over the target, so a reader opening the target sees the
 * old bytes or the new. AtomicFile does this for one target. AtomicBatch collects many and renames
 * none until the last temporary is complete, then flushes the folders it renamed into. Both keep
 * the folder open and name files relative to that descriptor, so their steps stay in one folder
 * even if its path changes meanwhile. Paths from callers pass through c_path before they reach the
 * system.
 */
#include "store/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "json/path.h"

namespace store::fs {
namespace {

// The file layer's own failures, which the system has no code for.
enum class FsFailure : int { write_zero = 1, not_regular = 2 };

// Gives the layer's own codes a message and keeps them distinct from errno values: code 1 here is
// not equal to errno 1 in the generic category.
class FsCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "store.fs"; }
  std::string message(int code) const override {
    // A code other than not_regular gets the write_zero text, so a new FsFailure value needs its
    // own branch here.
    if (code == static_cast<int>(FsFailure::not_regular))
      return "not a regular file";
    return "failed to write whole buffer";
  }
};

// Error categories compare by address, so codes match only when they share this one object; the
// local static is built on first use.
const FsCategory& fs_category() {
  static const FsCategory category;
  return category;
}

// Takes errno as it stands, so it has to run before another system call can overwrite it. In a
// return statement the value is built before local handles close, so their close cannot disturb
// it.
std::error_code last_error() {
  return {errno, std::generic_category()};
}

// Stands for two refusals made without asking the system: a path with a NUL byte, and a target
// named twice in one batch.
std::error_code invalid_path() {
  return std::make_error_code(std::errc::invalid_argument);
}

// A path for the system calls, or nothing when it holds a NUL byte: such a
// path would silently name a shorter one.
std::optional<std::string> c_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos)
    return std::nullopt;
  return std::string(path);
}

// Closes on every path out of a scope.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    // A negative number means nothing is held, so the result of a failed open can be wrapped first
    // and tested afterwards.
    if (fd_ >= 0)
      ::close(fd_);
  }
  int get() const { return fd_; }
  // Gives the descriptor up to the caller, who closes it.
  void release() { fd_ = -1; }
  // Closes now and reports the result; a close interrupted on Linux has
  // released the descriptor all the same.
  std::error_code close() {
    // The member is cleared before the call, so the destructor cannot close the same number again;
    // by then it could belong to a file opened elsewhere in the process.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
      return last_error();
    return {};
  }

 private:
  int fd_;
};

// Opens with close-on-exec, so a program started by this process does not inherit the descriptor,
// and tries again when a signal interrupts. The mode matters only when the flags create a file.
int open_retrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The system may take fewer bytes than offered, so the view shrinks by what was taken: of 10
// bytes, a write of 6 leaves 4 for the next round. Empty input succeeds without a call.
std::error_code write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return last_error();
    }
    // Nothing taken from a non-empty buffer sets no errno, and trying again could loop forever.
    if (n == 0)
      return write_zero_error();
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// The folder that holds `path`, as the system resolves it.
std::string parent_folder(std::string_view path) {
  // "a/b.json" gives "a", "/b.json" gives "/", and a bare "b.json" gives ".", the working folder.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos)
    return ".";
  if (slash == 0)
    return "/";
  return std::string(path.substr(0, slash));
}

// A symbolic link to a folder does not count as a folder, whether the listing tells the type or
// lstat does, so walks built on this stay out of linked trees. An entry that cannot be queried
// counts as no folder.
bool is_folder_entry(const std::string& folder, const dirent& entry) {
  if (entry.d_type == DT_DIR)
    return true;
  if (entry.d_type != DT_UNKNOWN)
    return false;
  // Some file systems do not report the type in the listing.
  struct stat st;
  const std::string path = join_native(folder, entry.d_name);
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Case matters, and the bare name ".json" passes here; is_record_file_name turns it down for its
// leading dot.
bool ends_with_json(std::string_view name) {
  return name.size() >= 5 && name.substr(name.size() - 5) == ".json";
}

// A temporary made for a target: its descriptor (open for writing), its name
// in the target's folder and its path as errors show it.
struct MadeTemporary {
  int fd = -1;
  std::string name;
  std::string path;
};

// Makes the temporary for the file `name` of the folder open as `folder`
// (`target` is the file's path as errors show it), as `WriteOptions::temporary`
// says: created exclusively and never through a link, so the file is ours.
std::expected<MadeTemporary, AtomicWriteError> make_temporary(int folder, const std::string& name,
                                                              const std::string& target,
                                                              WriteOptions options) {
  const auto mode = static_cast<mode_t>(options.mode);
  const std::string folder_part = parent_folder(target);
  // Keeps the shape the caller used: for target "a.json" the temporary shows as a bare name, not
  // as "./" and the name; for "d/a.json" it shows under "d/".
  const auto path_of = [&](const std::string& in_folder) {
    return target.rfind('/') == std::string::npos ? in_folder : join_native(folder_part, in_folder);
  };
  // Opening relative to the folder's descriptor puts the temporary beside the target, which the
  // later rename within one file system relies on. O_EXCL makes an existing entry, even a dangling
  // link, fail with EEXIST.
  const auto create = [&](const std::string& temporary_name) {
    int fd;
    do {
      fd = ::openat(folder, temporary_name.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
  };

  MadeTemporary made;
  // The fixed name: "a.json" is written as "a.json.tmp", the form remove_stale_temporaries looks
  // for after an interrupted run.
  if (options.temporary == Temporary::beside) {
    made.name = name + ".tmp";
    made.path = temporary_path(target);
    // Whatever is at the temporary's name (a file of an interrupted write, or a
    // link someone planted) goes; the new file is then made by us, or not at all.
    if (::unlinkat(folder, made.name.c_str(), 0) != 0 && errno != ENOENT)
      return std::unexpected(AtomicWriteError{made.path, last_error()});
    made.fd = create(made.name);
    if (made.fd < 0)
      return std::unexpected(AtomicWriteError{made.path, last_error()});
    return made;
  }
  // Shared by all threads of the process, so no two calls draw the same number. Another process
  // can still hold the name, which the exclusive create detects.
  static std::atomic<std::uint64_t> next{0};
  // Each name taken (by a file of ours or anyone's) moves on to the next.
  for (int attempt = 0; made.fd < 0; ++attempt) {
    // For "a.json" and number 7 this is ".a.json.7.tmp". The leading dot and the ending both keep
    // it out of the record listings.
    made.name = "." + name + "." + std::to_string(next.fetch_add(1)) + ".tmp";
    made.fd = create(made.name);
    // Only a taken name is worth another try, and the 1000th attempt is the last; other errors end
    // the loop at once.
    if (made.fd < 0 && (errno != EEXIST || attempt == 999))
      return std::unexpected(AtomicWriteError{path_of(made.name), last_error()});
  }
  made.path = path_of(made.name);
  return made;
}

// 2 seconds and 5 nanoseconds give 2000000005. The seconds are widened before the multiplication
// so that it runs in 64 bits.
std::int64_t nanoseconds(const timespec& at) {
  return static_cast<std::int64_t>(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
}

// The change time is part of the stamp because setting a file's modification time back still moves
// it, so such an edit shows as a different stamp.
FileStamp stamp_from(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

// The stamp of a query's result, or the error `read_file` gives for what is
// not a regular file.
std::expected<FileStamp, std::error_code> regular_stamp(const struct stat& st) {
  // Folders are told apart first, so they get the system's own code instead of the general
  // not-regular one.
  if (S_ISDIR(st.st_mode))
    return std::unexpected(std::make_error_code(std::errc::is_a_directory));
  if (!S_ISREG(st.st_mode))
    return std::unexpected(not_regular_file_error());
  return stamp_from(st);
}

}  // namespace

// Needed because a write that takes no bytes leaves no errno to report.
std::error_code write_zero_error() {
  return {static_cast<int>(FsFailure::write_zero), fs_category()};
}

std::error_code not_regular_file_error() {
  return {static_cast<int>(FsFailure::not_regular), fs_category()};
}

// Compares with a portable condition, so codes from the generic and the system category both
// match. A path that runs through a plain file gives a different error and does not count as not
// found.
bool is_not_found(std::error_code error) {
  return error == std::errc::no_such_file_or_directory;
}

// "a" and "b" give "a/b", "a/" and "b" give the same, and an empty folder gives "b" alone, so a
// relative name is not turned into one under the root.
std::string join_native(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/')
    out += '/';
  out += name;
  return out;
}

// Has to agree with the name make_temporary builds for Temporary::beside. It also names the path
// in errors raised before a temporary exists, whichever kind was asked for.
std::string temporary_path(std::string_view target) {
  std::string temp(target);
  temp += ".tmp";
  return temp;
}

// An early return destroys the AtomicFile, which removes the temporary and leaves the target
// untouched.
std::expected<void, AtomicWriteError> write_atomic(std::string_view target, std::string_view bytes,
                                                   WriteOptions options) {
  auto file = AtomicFile::create(target, options);
  if (!file)
    return std::unexpected(std::move(file.error()));
  if (auto written = file->write(bytes); !written)
    return written;
  return file->commit();
}

// Splits the target into folder and name and opens the folder once; the temporary, the rename and
// the final flush then all work from that descriptor.
std::expected<AtomicFile, AtomicWriteError> AtomicFile::create(std::string_view target,
                                                               WriteOptions options) {
  const auto target_path = c_path(target);
  if (!target_path)
    return std::unexpected(AtomicWriteError{temporary_path(target), invalid_path()});
  const std::size_t slash = target_path->rfind('/');
  std::string name = slash == std::string::npos ? *target_path : target_path->substr(slash + 1);
  FileHandle folder(open_retrying(parent_folder(*target_path).c_str(), O_RDONLY | O_DIRECTORY));
  if (folder.get() < 0)
    return std::unexpected(AtomicWriteError{temporary_path(target), last_error()});
  // Ownership of the folder passes only on success. On failure the handle here still closes it,
  // which is why the release waits for the result.
  auto made = make(folder.get(), std::move(name), *target_path, options);
  if (made)
    folder.release();
  return made;
}

// The caller keeps its descriptor: the file works on a duplicate and may outlive it. The name
// selects the file, while the target serves as text for the reported paths.
std::expected<AtomicFile, AtomicWriteError> AtomicFile::create_in(int folder, std::string_view name,
                                                                  std::string_view target,
                                                                  WriteOptions options) {
  const auto name_text = c_path(name);
  if (!name_text)
    return std::unexpected(AtomicWriteError{temporary_path(target), invalid_path()});
  int own;
  do {
    // Unlike plain dup, this sets close-on-exec on the copy in the same step.
    own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  } while (own < 0 && errno == EINTR);
  if (own < 0)
    return std::unexpected(AtomicWriteError{temporary_path(target), last_error()});
  FileHandle copy(own);
  auto made = make(copy.get(), *name_text, std::string(target), options);
  if (made)
    copy.release();
  return made;
}

// Takes `folder` over when it succeeds.
std::expected<AtomicFile, AtomicWriteError> AtomicFile::make(int folder, std::string name,
                                                             std::string target,
                                                             WriteOptions options) {
  auto made = make_temporary(folder, name, target, options);
  if (!made)
    return std::unexpected(std::move(made.error()));
  // From here on the object's destructor answers for the folder, the descriptor and the temporary.
  AtomicFile file;
  file.folder_ = folder;
  file.fd_ = made->fd;
  file.ours_ = true;
  file.name_ = std::move(name);
  file.temporary_ = std::move(made->path);
  file.temporary_name_ = std::move(made->name);
  file.target_ = std::move(target);
  return file;
}

// The source is left with -1, -1 and false, so its destructor closes nothing and does not remove
// the temporary that now belongs here.
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)),
      fd_(std::exchange(other.fd_, -1)),
      ours_(std::exchange(other.ours_, false)),
      name_(std::move(other.name_)),
      temporary_name_(std::move(other.temporary_name_)),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)) {}

// Drops this object's own unfinished temporary before taking over the other's. Without the self
// check, assigning a file to itself would discard it.
AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    discard();
    folder_ = std::exchange(other.folder_, -1);
    fd_ = std::exchange(other.fd_, -1);
    ours_ = std::exchange(other.ours_, false);
    name_ = std::move(other.name_);
    temporary_name_ = std::move(other.temporary_name_);
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
  }
  return *this;
}

AtomicFile::~AtomicFile() {
  discard();
}

// The folder is closed last because the unlink is relative to it. Each member is reset as it goes,
// so a second call does nothing, and after a successful commit only the folder is left to close.
void AtomicFile::discard() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  if (ours_)
    ::unlinkat(folder_, temporary_name_.c_str(), 0);
  ours_ = false;
  if (folder_ >= 0)
    ::close(folder_);
  folder_ = -1;
}

// Can be called repeatedly; bytes go to the current position, so pieces follow one another unless
// seek moved it. Once commit has begun, or the file was moved from, the call gives a
// bad-descriptor error.
std::expected<void, AtomicWriteError> AtomicFile::write(std::string_view bytes) {
  if (fd_ < 0)
    return std::unexpected(
        AtomicWriteError{temporary_, std::make_error_code(std::errc::bad_file_descriptor)});
  if (auto e = write_all(fd_, bytes))
    return std::unexpected(AtomicWriteError{temporary_, e});
  return {};
}

// Takes offset and whence as lseek does and returns the new position from the start. It lets a
// caller go back and fill in bytes written earlier; a later write continues from the new position.
std::expected<std::uint64_t, AtomicWriteError> AtomicFile::seek(std::int64_t offset, int whence) {
  if (fd_ < 0)
    return std::unexpected(
        AtomicWriteError{temporary_, std::make_error_code(std::errc::bad_file_descriptor)});
  const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (at < 0)
    return std::unexpected(AtomicWriteError{temporary_, last_error()});
  return static_cast<std::uint64_t>(at);
}

// The order is flush, close, rename, flush the folder. A failure before the rename leaves the old
// target in place. A failure of the last flush is reported under the folder's path although the
// target already holds the new bytes.
std::expected<void, AtomicWriteError> AtomicFile::commit() {
  if (fd_ < 0)
    return std::unexpected(
        AtomicWriteError{temporary_, std::make_error_code(std::errc::bad_file_descriptor)});
  // The descriptor leaves the object whatever happens next, so commit can be tried only once. If
  // the flush or close fails, ours_ is still set and the destructor removes the temporary.
  FileHandle file(std::exchange(fd_, -1));
  // Flushed before the rename, or a crash could leave the target's name on a file whose data had
  // not reached the disk.
  if (::fsync(file.get()) != 0)
    return std::unexpected(AtomicWriteError{temporary_, last_error()});
  // Some file systems, network ones among them, report a failed write only at close.
  if (auto e = file.close())
    return std::unexpected(AtomicWriteError{temporary_, e});

  if (::renameat(folder_, temporary_name_.c_str(), folder_, name_.c_str()) != 0) {
    ours_ = false;  // complete: left for the caller to look at or remove
    return std::unexpected(AtomicWriteError{target_, last_error()});
  }
  // The temporary's name no longer stands for this file, so the destructor must not unlink
  // whatever may appear there later.
  ours_ = false;
  // Without this a crash soon after could bring back the old directory entry.
  // File systems that cannot flush a folder (some network and user-space ones
  // answer EINVAL) keep their own ordering; there is nothing more to do there.
  if (::fsync(folder_) != 0 && errno != EINVAL)
    return std::unexpected(AtomicWriteError{parent_folder(target_), last_error()});
  return {};
}

// One file of a batch between its passes.
struct AtomicBatch::File {
  std::size_t folder = 0;  // index into folders_
  std::string name;        // the target's name in its folder
  std::string target;
  MadeTemporary temporary;  // its fd closed (-1) once finished
  bool ours = false;        // the temporary stands and is removed unless renamed
  // Taken after the last write; commit compares it with what stands at the target's name after the
  // rename.
  struct stat finished {};
};

// Does not close its descriptor itself: the batch's destructor does, so the vector may move
// entries as it grows. Files refer to folders by index for the same reason.
struct AtomicBatch::Folder {
  std::string path;  // as errors show it
  int fd = -1;       // owned
  // Device and inode together identify the folder whatever path led to it, and the device also
  // tells which file system a flush covers.
  dev_t device = 0;
  ino_t inode = 0;
  // Set once a rename into the folder has succeeded; the final flush skips the others.
  bool replaced_in = false;
};

AtomicBatch::AtomicBatch(WriteOptions options) : options_(options) {}

// Removes the temporaries still marked ours before closing the folders, because each unlink is
// relative to its folder's descriptor. After a full commit only the folders remain.
AtomicBatch::~AtomicBatch() {
  for (File& file : files_) {
    if (file.temporary.fd >= 0)
      ::close(file.temporary.fd);
    if (file.ours)
      ::unlinkat(folders_[file.folder].fd, file.temporary.name.c_str(), 0);
  }
  for (Folder& folder : folders_)
    ::close(folder.fd);
}

// The reference points into files_ and may dangle after the next add; with no files it is a
// lasting empty string.
const std::string& AtomicBatch::temporary() const {
  static const std::string none;
  return files_.empty() ? none : files_.back().temporary.path;
}

// Finds an open folder by the text of its path, so many targets in one folder share one descriptor
// and spelling the path differently opens it again.
std::expected<void, AtomicWriteError> AtomicBatch::add(std::string_view target) {
  const auto target_path = c_path(target);
  if (!target_path)
    return std::unexpected(AtomicWriteError{temporary_path(target), invalid_path()});
  const std::size_t slash = target_path->rfind('/');
  std::string name = slash == std::string::npos ? *target_path : target_path->substr(slash + 1);
  const std::string folder_path = parent_folder(*target_path);
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    if (folders_[i].path == folder_path)
      return add_to(i, std::move(name), *target_path);
  }
  FileHandle folder(open_retrying(folder_path.c_str(), O_RDONLY | O_DIRECTORY));
  struct stat st;
  if (folder.get() < 0 || ::fstat(folder.get(), &st) != 0)
    return std::unexpected(AtomicWriteError{temporary_path(target), last_error()});
  // Recorded before the handle lets go, so if the vector fails to grow, the handle still closes
  // the folder.
  folders_.push_back({folder_path, folder.get(), st.st_dev, st.st_ino, false});
  folder.release();
  return add_to(folders_.size() - 1, std::move(name), *target_path);
}

// With only a descriptor to go by, a known folder is recognised by device and inode, including one
// opened by path in add. The caller's descriptor is duplicated on first sight and stays the
// caller's.
std::expected<void, AtomicWriteError> AtomicBatch::add_in(int folder, std::string_view name,
                                                          std::string_view target) {
  const auto name_text = c_path(name);
  if (!name_text)
    return std::unexpected(AtomicWriteError{temporary_path(target), invalid_path()});
  struct stat st;
  if (::fstat(folder, &st) != 0)
    return std::unexpected(AtomicWriteError{temporary_path(target), last_error()});
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    if (folders_[i].device == st.st_dev && folders_[i].inode == st.st_ino)
      return add_to(i, *name_text, std::string(target));
  }
  int own;
  do {
    own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  } while (own < 0 && errno == EINTR);
  if (own < 0)
    return std::unexpected(AtomicWriteError{temporary_path(target), last_error()});
  folders_.push_back({parent_folder(target), own, st.st_dev, st.st_ino, false});
  return add_to(folders_.size() - 1, *name_text, std::string(target));
}

// Finishing the previous file first means at most one temporary is open for writing, so
// descriptors grow with the number of folders and not of files.
std::expected<void, AtomicWriteError> AtomicBatch::add_to(std::size_t folder, std::string name,
                                                          std::string target) {
  if (auto finished = finish(); !finished)
    return finished;
  // A repeat would rename twice onto one name, the second hiding the first. Targets are compared
  // as text.
  if (targets_.contains(target))
    return std::unexpected(AtomicWriteError{std::move(target), invalid_path()});
  auto made = make_temporary(folders_[folder].fd, name, target, options_);
  if (!made)
    return std::unexpected(std::move(made.error()));
  // Done only once the temporary exists, so a target whose creation failed may be added again, and
  // before the text is moved away below.
  targets_.insert(target);
  files_.push_back({folder, std::move(name), std::move(target), std::move(*made), true, {}});
  return {};
}

// Appends to the file added last; the earlier ones are closed and take no more bytes.
std::expected<void, AtomicWriteError> AtomicBatch::write(std::string_view bytes) {
  if (files_.empty() || files_.back().temporary.fd < 0)
    return std::unexpected(
        AtomicWriteError{temporary(), std::make_error_code(std::errc::bad_file_descriptor)});
  File& file = files_.back();
  if (auto e = write_all(file.temporary.fd, bytes))
    return std::unexpected(AtomicWriteError{file.temporary.path, e});
  return {};
}

// Ends writing to the newest file and does nothing when there is none or it is already closed, so
// both add_to and commit can call it freely.
std::expected<void, AtomicWriteError> AtomicBatch::finish() {
  if (files_.empty() || files_.back().temporary.fd < 0)
    return {};
  File& file = files_.back();
  FileHandle closing(std::exchange(file.temporary.fd, -1));
  // The first kFlushedOneByOne files are each flushed here. Later ones wait for commit, where one
  // flush of a file system serves all of them.
  const bool flushed_alone = files_.size() <= kFlushedOneByOne;
  if ((flushed_alone && ::fsync(closing.get()) != 0) || ::fstat(closing.get(), &file.finished) != 0)
    return std::unexpected(AtomicWriteError{file.temporary.path, last_error()});
  // Holds the index of the first file left unflushed. The count only grows, so the files after it
  // are unflushed too and commit can start from there.
  if (!flushed_alone && !first_unflushed_)
    first_unflushed_ = files_.size() - 1;
  if (auto e = closing.close())
    return std::unexpected(AtomicWriteError{file.temporary.path, e});
  return {};
}

namespace {

// Flushes every folder a target was renamed into; the first failure, once
// every folder was tried. As in AtomicFile::commit, EINVAL is a file system
// that keeps its own order.
template <class Folders>
std::expected<void, AtomicWriteError> flush_replaced_folders(Folders& folders) {
  std::optional<AtomicWriteError> first;
  // The test for an earlier failure comes last in the condition, so the remaining folders are
  // still flushed after one has failed.
  for (auto& folder : folders) {
    if (folder.replaced_in && ::fsync(folder.fd) != 0 && errno != EINVAL && !first)
      first = AtomicWriteError{folder.path, last_error()};
  }
  if (first)
    return std::unexpected(std::move(*first));
  return {};
}

}  // namespace

// The batch is not atomic as a whole. If the third of five renames fails, the first two targets
// stay replaced, the third's temporary is left in place, and the destructor removes the last two.
std::expected<void, AtomicWriteError> AtomicBatch::commit(
    std::vector<std::optional<FileStamp>>* written) {
  // Sized before anything can fail, so the caller finds one entry per file, in the order added,
  // even after an error.
  if (written != nullptr)
    written->assign(files_.size(), std::nullopt);
  if (auto finished = finish(); !finished)
    return finished;
  if (first_unflushed_) {
    // One flush of each file system the unflushed files lie on, before any of them is renamed.
    std::vector<dev_t> flushed;
    for (std::size_t i = *first_unflushed_; i < files_.size(); ++i) {
      const Folder& folder = folders_[files_[i].folder];
      // Ten files in three folders on one device need one flush, not ten or three.
      if (std::ranges::find(flushed, folder.device) != flushed.end())
        continue;
      // Flushes the whole file system behind the folder, so a failure cannot be tied to one file
      // and is reported under the first unflushed temporary.
      if (::syncfs(folder.fd) != 0)
        return std::unexpected(
            AtomicWriteError{files_[*first_unflushed_].temporary.path, last_error()});
      flushed.push_back(folder.device);
    }
  }
  for (File& file : files_) {
    Folder& folder = folders_[file.folder];
    if (::renameat(folder.fd, file.temporary.name.c_str(), folder.fd, file.name.c_str()) != 0) {
      // Saved first, because flushing the folders overwrites errno. That flush makes the renames
      // already done lasting, and its own result gives way to the rename error.
      const std::error_code error = last_error();
      file.ours = false;  // complete: left for the caller to look at or remove
      (void)flush_replaced_folders(folders_);
      return std::unexpected(AtomicWriteError{file.target, error});
    }
    file.ours = false;
    folder.replaced_in = true;
  }
  // Without this a crash soon after could bring back old directory entries.
  if (auto flushed = flush_replaced_folders(folders_); !flushed)
    return flushed;
  // Stamps are taken after the rename, which can itself move a file's change time. Any earlier
  // return leaves the entries empty.
  if (written != nullptr) {
    for (std::size_t i = 0; i < files_.size(); ++i) {
      const File& file = files_[i];
      struct stat now;
      // The stamp is given only if the name still leads to the file written here. If another
      // writer has replaced it, device, inode or size differs and the entry stays empty. A link at
      // that name is examined itself, not followed.
      if (::fstatat(folders_[file.folder].fd, file.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
          now.st_dev == file.finished.st_dev && now.st_ino == file.finished.st_ino &&
          now.st_size == file.finished.st_size)
        (*written)[i] = stamp_from(now);
    }
  }
  return {};
}

// Returning early destroys the batch, which removes the temporaries made so far; since renames
// wait for commit, no target has changed by then.
std::expected<void, AtomicWriteError> write_atomic_batch(
    std::span<const BatchFile> files, WriteOptions options,
    std::vector<std::optional<FileStamp>>* written) {
  if (written != nullptr)
    written->assign(files.size(), std::nullopt);
  // Every path checked before the first temporary is made.
  std::unordered_set<std::string_view> seen;
  for (const BatchFile& file : files) {
    if (!c_path(file.target))
      return std::unexpected(AtomicWriteError{temporary_path(file.target), invalid_path()});
    // The batch would find a repeat as well, but only after writing temporaries; here the disk is
    // still untouched.
    if (!seen.insert(file.target).second)
      return std::unexpected(AtomicWriteError{std::string(file.target), invalid_path()});
  }
  AtomicBatch batch(options);
  for (const BatchFile& file : files) {
    if (auto added = batch.add(file.target); !added)
      return added;
    if (auto put = batch.write(file.bytes); !put)
      return put;
  }
  return batch.commit(written);
}

namespace {

// Every entry of the open folder `dir` (at `path`) but "." and "..", sorted.
std::expected<std::vector<FolderEntry>, std::error_code> read_entries_sorted(
    DIR* dir, const std::string& path) {
  std::vector<FolderEntry> entries;
  for (;;) {
    // A null result means either the end or a failure, and only errno tells which. It is cleared
    // each round because the lstat in is_folder_entry may have set it.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0)
        return std::unexpected(last_error());
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    // The name is copied because the next readdir may overwrite the entry it points into.
    entries.push_back(FolderEntry{std::string(name), is_folder_entry(path, *entry)});
  }
  // std::string compares its chars as unsigned bytes, which is the order we need.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

// "a.json" passes; ".a.json", ".json", "a.json.tmp" and "a.JSON" do not.
bool is_record_file_name(std::string_view name) {
  return !name.empty() && name.front() != '.' && ends_with_json(name);
}

// A link to a folder passes, since it is not listed as a folder; list_json_stamped then gives it
// an is-a-directory error as its stamp.
bool is_record_file_entry(const FolderEntry& entry) {
  return !entry.is_folder && is_record_file_name(entry.name);
}

}  // namespace

// A missing folder is an error here; list_json_names turns it into an empty optional.
std::expected<std::vector<FolderEntry>, std::error_code> read_dir_sorted(std::string_view folder) {
  const auto path = c_path(folder);
  if (!path)
    return std::unexpected(invalid_path());
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path->c_str()), ::closedir);
  if (!dir)
    return std::unexpected(last_error());
  return read_entries_sorted(dir.get(), *path);
}

// Keeps the listing's order, so a sorted listing gives sorted paths.
std::vector<std::string> keep_json_names(std::string_view folder,
                                         std::span<const FolderEntry> listing) {
  std::vector<std::string> paths;
  for (const FolderEntry& entry : listing) {
    if (is_record_file_entry(entry))
      paths.push_back(join_native(folder, entry.name));
  }
  return paths;
}

// An empty optional means the folder does not exist, while an empty vector means it exists and
// holds no records.
std::expected<std::optional<std::vector<std::string>>, std::error_code> list_json_names(
    std::string_view folder) {
  auto listing = read_dir_sorted(folder);
  if (!listing) {
    if (is_not_found(listing.error()))
      return std::optional<std::vector<std::string>>();
    return std::unexpected(listing.error());
  }
  return std::optional(keep_json_names(folder, *listing));
}

// The entries are queried through the listing's own descriptor, so names and stamps come from the
// same folder even if its path is replaced in between.
std::expected<std::optional<std::vector<StampedPath>>, std::error_code> list_json_stamped(
    std::string_view folder) {
  using Listing = std::optional<std::vector<StampedPath>>;
  const auto path = c_path(folder);
  if (!path)
    return std::unexpected(invalid_path());
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path->c_str()), ::closedir);
  if (!dir) {
    if (errno == ENOENT)
      return Listing();
    return std::unexpected(last_error());
  }
  auto entries = read_entries_sorted(dir.get(), *path);
  if (!entries)
    return std::unexpected(entries.error());
  // Belongs to the directory stream and closes with it, so it gets no handle of its own.
  const int fd = ::dirfd(dir.get());
  std::vector<StampedPath> listed;
  listed.reserve(entries->size());
  for (const FolderEntry& entry : *entries) {
    if (!is_record_file_entry(entry))
      continue;
    struct stat st;
    StampedPath one{join_native(folder, entry.name), FileStamp{}};
    // Links are followed. A failure stays with its entry, so a file deleted since the listing
    // shows as a stamp error and the rest of the list stands.
    if (::fstatat(fd, entry.name.c_str(), &st, 0) != 0)
      one.stamp = std::unexpected(last_error());
    else
      one.stamp = regular_stamp(st);
    listed.push_back(std::move(one));
  }
  return Listing(std::move(listed));
}

// Answers for one name what list_json_stamped would say of it, without reading the folder. An
// unset listed means the listing would leave the name out: not a record name, absent, or a folder.
JsonEntry query_json_entry(std::string_view folder, std::string_view name) {
  JsonEntry entry;
  const auto path = c_path(join_native(folder, name));
  if (!path || !is_record_file_name(name))
    return entry;
  struct stat own;
  if (::lstat(path->c_str(), &own) != 0) {
    // Gone, or not to be queried: a listing would find the former absent and give the latter
    // as the entry's error.
    if (errno != ENOENT)
      entry.listed = StampedPath{*path, std::unexpected(last_error())};
    return entry;
  }
  if (S_ISDIR(own.st_mode))
    return entry;
  // Holds when the file has no second name by which its contents could be changed: it is neither a
  // symbolic link nor one of several hard links.
  entry.single = !S_ISLNK(own.st_mode) && own.st_nlink <= 1;
  StampedPath one{*path, FileStamp{}};
  struct stat st;
  // Only a link needs the second query, for the file it leads to. A dangling link is still listed,
  // with the not-found error as its stamp.
  if (S_ISLNK(own.st_mode) && ::stat(path->c_str(), &st) != 0)
    one.stamp = std::unexpected(last_error());
  else
    one.stamp = regular_stamp(S_ISLNK(own.st_mode) ? st : own);
  entry.listed = std::move(one);
  return entry;
}

// Says only that something can be reached at that name, not that it is a regular file; a failed
// query counts as absent.
bool project_json_exists(std::string_view folder) {
  return exists(gocompat::filepath::join_slash({folder, "project.json"}));
}

// Tries the folder itself first and climbs only when a parent is missing. With only "a" present,
// "a/b/c" fails once, the call for "a/b" makes that folder, and the second attempt makes "c".
std::expected<void, std::error_code> create_dir_all(std::string_view folder) {
  const auto path = c_path(folder);
  if (!path)
    return std::unexpected(invalid_path());
  if (path->empty())
    return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
  if (::mkdir(path->c_str(), 0777) == 0)
    return {};
  const int first = errno;
  if (first == ENOENT) {
    // A folder above is missing: make the parents, then this one.
    const std::string parent = parent_folder(*path);
    // The root and the working folder end the climb, as there is nothing above them to make.
    if (parent != *path && parent != ".") {
      if (auto made = create_dir_all(parent); !made)
        return made;
    }
    if (::mkdir(path->c_str(), 0777) == 0)
      return {};
  }
  // Already there (perhaps made by someone else meanwhile) is fine when it is a folder.
  const int err = errno;
  struct stat st;
  if (::stat(path->c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return {};
  return std::unexpected(std::error_code(err, std::generic_category()));
}

// The path is the one the failed step named: the temporary, the target or its folder.
StoreError io_error_at(AtomicWriteError error) {
  return StoreError::Io{std::move(error.path), error.error};
}

StoreError io_error_at(std::string path, std::error_code error) {
  return StoreError::Io{std::move(path), error};
}

// The caller owns the returned descriptor and must close it. The type is checked on the open
// descriptor, so what was checked is what will be read, even if the path changes in between.
std::expected<int, std::error_code> open_regular_file(std::string_view path) {
  const auto p = c_path(path);
  if (!p)
    return std::unexpected(invalid_path());
  // Non-blocking, so that opening a FIFO without a writer (or a device that
  // waits) returns at once; reads of a regular file ignore the flag.
  FileHandle file(open_retrying(p->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0)
    return std::unexpected(last_error());
  struct stat st;
  if (::fstat(file.get(), &st) != 0)
    return std::unexpected(last_error());
  if (S_ISDIR(st.st_mode))
    return std::unexpected(std::make_error_code(std::errc::is_a_directory));
  if (!S_ISREG(st.st_mode))
    return std::unexpected(not_regular_file_error());
  // Read out before the release, which sets the handle to -1.
  const int fd = file.get();
  file.release();
  return fd;
}

namespace {

// Reads an open regular file whose `fstat` gave `st` to its end, straight into the result: sized
// one past the file, so that the end shows as a read of nothing without growing the text. A file
// that grows meanwhile still reads whole, up to one byte past the bound.
std::expected<std::string, std::error_code> read_to_end(int fd, const struct stat& st,
                                                        ReadOptions options) {
  // A negative size is treated as zero so that it cannot turn into a huge unsigned number.
  const auto size = static_cast<std::uintmax_t>(std::max<off_t>(st.st_size, 0));
  if (size > options.max_bytes)
    return std::unexpected(std::make_error_code(std::errc::file_too_large));
  // One byte beyond the bound is enough to tell a file that is too large from one that fits
  // exactly. At the largest size_t, adding one would wrap to 0, so the bound stays as it is.
  const std::size_t limit =
      options.max_bytes == static_cast<std::size_t>(-1) ? options.max_bytes : options.max_bytes + 1;
  // A file that tells no size (as some kernel files do) starts from a page.
  const std::size_t capacity = size > 0 ? static_cast<std::size_t>(size) + 1 : 4096;
  // For 100 bytes and a bound of 1000 this is 101: one read can bring the 100, and the next finds
  // the end in the spare byte.
  std::string contents(std::min(capacity, limit), '\0');
  std::size_t length = 0;
  for (;;) {
    if (length == contents.size()) {
      if (length >= limit)
        break;
      // Suppose the bound is 10 and a file of 8 bytes grows to 30. The text starts at 9, grows to
      // the limit of 11, fills up, and the loop stops with 11 bytes, which the check below
      // refuses.
      contents.resize(std::min(std::max<std::size_t>(contents.size() * 2, 4096), limit));
    }
    const ssize_t n = ::read(fd, contents.data() + length, contents.size() - length);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(last_error());
    }
    if (n == 0)
      break;
    length += static_cast<std::size_t>(n);
  }
  if (length > options.max_bytes)
    return std::unexpected(std::make_error_code(std::errc::file_too_large));
  // Cuts off the unused zero bytes at the end.
  contents.resize(length);
  return contents;
}

}  // namespace

std::expected<std::string, std::error_code> read_file(std::string_view path, ReadOptions options) {
  auto opened = open_regular_file(path);
  if (!opened)
    return std::unexpected(opened.error());
  FileHandle file(*opened);
  struct stat st;
  if (::fstat(file.get(), &st) != 0)
    return std::unexpected(last_error());
  return read_to_end(file.get(), st, options);
}

// Queries the file before and after reading and attaches a stamp only if nothing moved in between.
// A change during the read still returns the bytes, without a stamp, so they are not tied to a
// state they may not match.
std::expected<StampedContents, std::error_code> read_file_stamped(std::string_view path,
                                                                  ReadOptions options) {
  auto opened = open_regular_file(path);
  if (!opened)
    return std::unexpected(opened.error());
  FileHandle file(*opened);
  struct stat before;
  if (::fstat(file.get(), &before) != 0)
    return std::unexpected(last_error());
  auto contents = read_to_end(file.get(), before, options);
  if (!contents)
    return std::unexpected(contents.error());
  StampedContents read{std::move(*contents), std::nullopt};
  struct stat after;
  // The length check also withholds the stamp from files that report a size of 0 yet yield bytes.
  // A failure of this second query is not an error either.
  if (::fstat(file.get(), &after) == 0 && stamp_from(before) == stamp_from(after) &&
      static_cast<std::size_t>(after.st_size) == read.bytes.size())
    read.stamp = stamp_from(after);
  return read;
}

// Same scale and epoch as the times in a FileStamp, so the two can be compared. It follows the
// wall clock and can jump when that is set.
std::int64_t file_time_now_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now);
}

// Follows links, so the stamp is that of the file the path leads to.
std::expected<FileStamp, std::error_code> stamp_of(std::string_view path) {
  const auto p = c_path(path);
  if (!p)
    return std::unexpected(invalid_path());
  struct stat st;
  if (::stat(p->c_str(), &st) != 0)
    return std::unexpected(last_error());
  return regular_stamp(st);
}

namespace {

// "a.json.tmp" matches; ".json.tmp" alone has no name before the suffix and does not, nor does the
// numbered form ".a.json.7.tmp".
bool is_stale_temporary(std::string_view name) {
  constexpr std::string_view kSuffix = ".json.tmp";
  return name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix;
}

// With levels at 0 only this folder is swept, with 1 its direct subfolders too. Linked folders are
// not entered. A folder that cannot be read is skipped, and failed removals are ignored.
void remove_stale_below(const std::string& folder, int levels) {
  auto listing = read_dir_sorted(folder);
  if (!listing)
    return;
  for (const FolderEntry& entry : *listing) {
    const std::string path = join_native(folder, entry.name);
    if (entry.is_folder) {
      if (levels > 0)
        remove_stale_below(path, levels - 1);
    } else if (is_stale_temporary(entry.name)) {
      ::unlink(path.c_str());
    }
  }
}

}  // namespace

// Not to be run while a write with Temporary::beside is under way below the folder: it would
// remove that write's temporary, and the rename would then fail.
void remove_stale_temporaries(std::string_view folder, int levels) {
  const auto p = c_path(folder);
  if (p)
    remove_stale_below(*p, levels);
}

// Removes a link itself, not the file behind it. A missing file is an error, which callers can
// recognise with is_not_found.
std::expected<void, std::error_code> remove_file(std::string_view path) {
  const auto p = c_path(path);
  if (!p)
    return std::unexpected(invalid_path());
  if (::unlink(p->c_str()) != 0)
    return std::unexpected(last_error());
  return {};
}

// A folder that is already gone counts as success. The removal goes entry by entry, so a failure
// can leave part of the tree behind.
std::expected<void, std::error_code> remove_tree(std::string_view folder) {
  const auto p = c_path(folder);
  if (!p)
    return std::unexpected(invalid_path());
  std::error_code error;
  std::filesystem::remove_all(*p, error);
  if (error)
    return std::unexpected(error);
  return {};
}

// Makes entries created, renamed or removed in the folder survive a crash. remove_file and
// rename_no_replace do not do this themselves, so a caller that needs it flushes afterwards.
std::expected<void, std::error_code> flush_folder(std::string_view folder) {
  const auto p = c_path(folder);
  if (!p)
    return std::unexpected(invalid_path());
  FileHandle handle(open_retrying(p->c_str(), O_RDONLY | O_DIRECTORY));
  if (handle.get() < 0)
    return std::unexpected(last_error());
  if (::fsync(handle.get()) != 0 && errno != EINVAL)
    return std::unexpected(last_error());
  return {};
}

// Follows links, so a dangling link is absent, as is a path that cannot be queried.
bool exists(std::string_view path) {
  const auto p = c_path(path);
  struct stat st;
  return p && ::stat(p->c_str(), &st) == 0;
}

// Describes the entry itself: for a link, the type, size and time are the link's own. A FIFO,
// socket or device keeps the type's default.
std::expected<EntryStatus, std::error_code> entry_status(std::string_view path) {
  const auto p = c_path(path);
  if (!p)
    return std::unexpected(invalid_path());
  struct stat st;
  if (::lstat(p->c_str(), &st) != 0)
    return std::unexpected(last_error());
  EntryStatus status;
  if (S_ISREG(st.st_mode))
    status.type = EntryStatus::Type::regular;
  else if (S_ISDIR(st.st_mode))
    status.type = EntryStatus::Type::folder;
  else if (S_ISLNK(st.st_mode))
    status.type = EntryStatus::Type::link;
  status.size = static_cast<std::uint64_t>(st.st_size);
  status.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                       static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  return status;
}

// Fails with EEXIST when something already stands at the new name, so the caller learns of a clash
// without a separate check that could go stale.
std::expected<void, std::error_code> rename_no_replace(std::string_view from, std::string_view to) {
  const auto source = c_path(from);
  const auto target = c_path(to);
  if (!source || !target)
    return std::unexpected(invalid_path());
  if (::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0)
    return {};
  // EINVAL comes from a file system without exclusive rename and ENOSYS from a kernel without the
  // call; other errors are final. The fallback below works through a hard link, so it serves files
  // and not folders.
  if (errno != EINVAL && errno != ENOSYS)
    return std::unexpected(last_error());
  // No exclusive rename here: the link is made only where no name stands.
  if (::link(source->c_str(), target->c_str()) != 0)
    return std::unexpected(last_error());
  // Both names exist for a moment. If the old one cannot go, the new one is taken back, and the
  // first error is kept because the second unlink may overwrite errno.
  if (::unlink(source->c_str()) != 0) {
    const std::error_code error = last_error();
    ::unlink(target->c_str());
    return std::unexpected(error);
  }
  return {};
}

}  // namespace store::fs
