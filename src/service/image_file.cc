#include "service/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace service {
namespace {

std::unexpected<ServiceError> io_failure(const std::string& path, int error) {
  return std::unexpected<ServiceError>(
      ServiceError::Io{path, std::error_code(error, std::generic_category())});
}

std::unexpected<ServiceError> too_large() {
  return invalid("image is too large (max 5 MB)");
}

class FileCloser {
 public:
  explicit FileCloser(int fd) : fd_(fd) {}
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  ~FileCloser() { ::close(fd_); }

 private:
  int fd_;
};

}  // namespace

ServiceResult<std::string> read_image_file(const std::string& path) {
  if (path.find('\0') != std::string::npos)
    return io_failure(path, EINVAL);
  // Non-blocking so that opening a FIFO without a writer returns at once; reads of a regular
  // file are not affected by the flag.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return io_failure(path, errno);
  FileCloser closer(fd);

  struct stat st;
  if (::fstat(fd, &st) != 0)
    return io_failure(path, errno);
  if (S_ISDIR(st.st_mode))
    return io_failure(path, EISDIR);
  if (!S_ISREG(st.st_mode))
    return io_failure(path, EINVAL);
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > kImageSizeLimit)
    return too_large();

  // Read one byte past the limit: a file that grew since fstat is caught by that byte.
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t filled = 0;
  while (true) {
    if (filled == bytes.size()) {
      if (bytes.size() > kImageSizeLimit)
        return too_large();
      bytes.resize(std::min(bytes.size() * 2 + 4096, kImageSizeLimit + 1));
    }
    ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return io_failure(path, errno);
    }
    if (got == 0)
      break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled > kImageSizeLimit)
    return too_large();
  bytes.resize(filled);
  return bytes;
}

}  // namespace service
