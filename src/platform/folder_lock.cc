#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace platform {
namespace {

using Identity = std::pair<dev_t, ino_t>;

// The folders this process's locks hold, by identity; one lock per folder at a time.
struct Held {
  std::mutex lock;
  std::set<Identity> folders;
};

Held& held() {
  static Held* const instance = new Held();
  return *instance;
}

}  // namespace

std::expected<FolderLock, std::error_code> FolderLock::take(std::string_view folder) {
  const std::string path(folder);
  // Read-only and close-on-exec: the lock is this process's alone, and no program it starts (a
  // web process, the desktop's opener) keeps it alive after this one has ended.
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    return std::unexpected(std::error_code(errno, std::generic_category()));
  }
  // flock, not fcntl: its lock belongs to this open description, so a second owner in this very
  // process is refused too, and closing any other descriptor of the folder does not drop it.
  int locked;
  do {
    locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno == EWOULDBLOCK ? EAGAIN : errno;
    ::close(descriptor);
    return std::unexpected(std::error_code(error, std::generic_category()));
  }
  struct stat st {};
  if (::fstat(descriptor, &st) == 0) {
    std::lock_guard guard(held().lock);
    held().folders.insert({st.st_dev, st.st_ino});
  }
  return FolderLock(descriptor);
}

bool FolderLock::held_here(std::string_view folder) {
  struct stat st {};
  if (::stat(std::string(folder).c_str(), &st) != 0)
    return false;
  std::lock_guard guard(held().lock);
  return held().folders.contains({st.st_dev, st.st_ino});
}

void FolderLock::release() {
  if (descriptor_ < 0)
    return;
  struct stat st {};
  if (::fstat(descriptor_, &st) == 0) {
    std::lock_guard guard(held().lock);
    held().folders.erase({st.st_dev, st.st_ino});
  }
  ::close(std::exchange(descriptor_, -1));
}

bool FolderLock::held_elsewhere(const std::error_code& error) {
  return error == std::errc::resource_unavailable_try_again;
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    release();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

FolderLock::~FolderLock() {
  release();
}

}  // namespace platform
