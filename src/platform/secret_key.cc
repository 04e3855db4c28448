#include "platform/secret_key.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>

#include "platform/private_folders.h"
#include "platform/random.h"

namespace platform {
namespace {

class DamagedKeyCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "secret key"; }
  std::string message(int) const override { return "the key file is damaged"; }
};

std::error_code last_error() {
  return std::error_code(errno, std::generic_category());
}

std::expected<void, std::error_code> write_all(int fd, std::span<const std::byte> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(last_error());
    }
    if (wrote == 0)
      return std::unexpected(std::make_error_code(std::errc::io_error));
    done += static_cast<std::size_t>(wrote);
  }
  return {};
}

}  // namespace

std::error_code damaged_key_error() {
  static const DamagedKeyCategory category;
  return std::error_code(1, category);
}

std::expected<SecretKey, std::error_code> load_secret_key(std::string_view path) {
  const std::string file(path);
  if (file.find('\0') != std::string::npos)
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  // Non-blocking, so that a FIFO without a writer (or a device that waits) answers at once;
  // only a regular file is read.
  int fd;
  do {
    fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return std::unexpected(last_error());
  struct stat info {};
  std::error_code refused;
  if (::fstat(fd, &info) != 0)
    refused = last_error();
  else if (S_ISDIR(info.st_mode))
    refused = std::make_error_code(std::errc::is_a_directory);
  else if (!S_ISREG(info.st_mode))
    refused = damaged_key_error();
  if (refused) {
    ::close(fd);
    return std::unexpected(refused);
  }
  SecretKey key{};
  std::byte extra{};
  std::size_t got = 0;
  std::error_code failure;
  // One byte more than a key is asked for, so that a longer file is seen as damaged.
  while (got <= key.size()) {
    std::byte* into = got < key.size() ? key.data() + got : &extra;
    const std::size_t want = got < key.size() ? key.size() - got : 1;
    const ssize_t read = ::read(fd, into, want);
    if (read < 0) {
      if (errno == EINTR)
        continue;
      failure = last_error();
      break;
    }
    if (read == 0)
      break;
    got += static_cast<std::size_t>(read);
  }
  ::close(fd);
  if (failure)
    return std::unexpected(failure);
  if (got != key.size())
    return std::unexpected(damaged_key_error());
  return key;
}

std::expected<SecretKey, std::error_code> load_or_create_secret_key(std::string_view path) {
  auto existing = load_secret_key(path);
  if (existing || existing.error() != std::errc::no_such_file_or_directory)
    return existing;

  const std::string file(path);
  const auto slash = file.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : file.substr(0, slash);
  if (auto made = create_private_folders(folder); !made)
    return std::unexpected(made.error());

  SecretKey key{};
  if (auto filled = fill_random(key); !filled)
    return std::unexpected(filled.error());

  static std::atomic<unsigned> sequence{0};
  const std::string temporary =
      file + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(sequence.fetch_add(1));
  // The temporary is a new file of our own: whatever an earlier process of the same number left
  // at its name (or someone planted there) goes, and nothing is written through a link.
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT)
    return std::unexpected(last_error());
  int fd;
  do {
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return std::unexpected(last_error());
  auto written = write_all(fd, key);
  if (written && ::fsync(fd) != 0)
    written = std::unexpected(last_error());
  ::close(fd);
  if (!written) {
    ::unlink(temporary.c_str());
    return std::unexpected(written.error());
  }
  // link() refuses an existing name, which rename() would replace: a key that
  // another creator stored first wins, and tokens it protected stay readable.
  const int linked = ::link(temporary.c_str(), file.c_str());
  const int link_errno = errno;
  ::unlink(temporary.c_str());
  if (linked != 0) {
    if (link_errno == EEXIST)
      return load_secret_key(path);
    return std::unexpected(std::error_code(link_errno, std::generic_category()));
  }
  if (!folder.empty()) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return key;
}

}  // namespace platform
