/*
 * Creates a folder path by recursion: a call returns early if its folder exists, otherwise has the
 * parent made before its own last part.
 */
#include "platform/private_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace platform {

std::expected<void, std::error_code> create_private_folders(std::string_view folder) {
  if (folder.empty())
    return {};
  const std::string path(folder);
  if (path.find('\0') != std::string::npos)
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode))
      return {};
    return std::unexpected(std::make_error_code(std::errc::not_a_directory));
  }
  // Ignore trailing slashes when looking for the parent.
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/')
    --end;
  // For a/b/ end becomes 3 and the slash is found at 1, giving the parent a. A slash at 0 means
  // the root, which needs no making.
  const auto slash = path.find_last_of('/', end - 1);
  if (slash != std::string::npos && slash > 0) {
    if (auto made = create_private_folders(std::string_view(path).substr(0, slash)); !made)
      return made;
  }
  if (::mkdir(path.c_str(), 0700) != 0) {
    // Saved first, because the stat below may overwrite errno.
    const int error = errno;
    if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      return {};
    return std::unexpected(std::error_code(error, std::generic_category()));
  }
  return {};
}

}  // namespace platform
