#include "service/markdown_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "json/path.h"
#include "json/text.h"

namespace service::files {
namespace {

namespace filepath = gocompat::filepath;
constexpr filepath::Flavour kLocal = filepath::LOCAL_FLAVOUR;

std::unexpected<ServiceError> cannot_read(std::string_view path, int error) {
  return invalid("cannot read " + std::string(path) + ": " +
                 std::error_code(error, std::generic_category()).message());
}

std::unexpected<ServiceError> not_regular(std::string_view path) {
  return invalid("not a regular file: " + std::string(path));
}

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

ServiceResult<void> check_markdown_path(std::string_view path) {
  if (!filepath::is_abs(kLocal, path))
    return invalid("the link is not a full path: " + gocompat::strings::quote(path));
  std::string extension = gocompat::strings::to_lower(filepath::ext(kLocal, path));
  if (extension != ".md" && extension != ".markdown")
    return invalid("not a markdown file: " + std::string(filepath::base(kLocal, path)));
  std::string name(path);
  if (name.find('\0') != std::string::npos)
    return invalid("file not found: " + name);
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) {
    int error = errno;
    if (error == ENOENT)
      return invalid("file not found: " + name);
    return cannot_read(path, error);
  }
  if (!S_ISREG(info.st_mode))
    return not_regular(path);
  return {};
}

ServiceResult<std::string> read_markdown_file(std::string_view path) {
  if (auto checked = check_markdown_path(path); !checked)
    return std::unexpected(std::move(checked.error()));
  std::string name(path);
  Descriptor file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0)
    return cannot_read(path, errno);
  // What was checked by name may have been replaced before the open.
  struct stat info {};
  if (::fstat(file.get(), &info) != 0)
    return cannot_read(path, errno);
  if (!S_ISREG(info.st_mode))
    return not_regular(path);

  std::string bytes;
  char buffer[64 * 1024];
  while (bytes.size() < kMarkdownReadLimit) {
    std::size_t want = std::min(sizeof buffer, kMarkdownReadLimit - bytes.size());
    ssize_t got = ::read(file.get(), buffer, want);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return cannot_read(path, errno);
    }
    if (got == 0)
      break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  if (bytes.size() > kMarkdownSizeLimit)
    return invalid("the file is larger than 1 MB: " + std::string(filepath::base(kLocal, path)));
  return gocompat::strings::to_valid_utf8(bytes);
}

}  // namespace service::files
