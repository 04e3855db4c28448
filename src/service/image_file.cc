#include "service/image_file.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "store/fs.h"

namespace service {
namespace {

std::unexpected<ServiceError> io_failure(const std::string& path, int error) {
  return std::unexpected<ServiceError>(
      ServiceError::Io{path, std::error_code(error, std::generic_category())});
}

std::unexpected<ServiceError> too_large() {
  return invalid("image is too large (max 5 MB)");
}

}  // namespace

ServiceResult<std::string> read_image_file(const std::string& path) {
  // Opened without waiting and taken only when it is a regular file; at most one byte past the
  // limit is read, so a file that grew since its size was taken is caught by that byte.
  auto bytes = store::fs::read_file(path, {.max_bytes = kImageSizeLimit});
  if (!bytes) {
    const std::error_code error = bytes.error();
    if (error == std::errc::file_too_large)
      return too_large();
    if (error == store::fs::not_regular_file_error())
      return io_failure(path, EINVAL);
    return std::unexpected<ServiceError>(ServiceError::Io{path, error});
  }
  return std::move(*bytes);
}

}  // namespace service
