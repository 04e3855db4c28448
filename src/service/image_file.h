#pragma once
// Reading a picture file the user picked, with a bound on what is read.

#include <cstddef>
#include <string>

#include "service/service_error.h"

namespace service {

// The largest picture a project takes: 5 MB.
inline constexpr std::size_t kImageSizeLimit = 5 * 1024 * 1024;

// The whole content of the regular file at `path` (links followed). At most kImageSizeLimit + 1
// bytes are ever read, so a file that grows while it is read cannot fill memory; one larger than
// kImageSizeLimit, by its size or by what was read, fails with "image is too large (max 5 MB)".
// The file is opened without waiting, so a FIFO or a device never blocks the caller; anything
// but a regular file fails with Io (the path, "Is a directory" for a folder, "Invalid argument"
// otherwise), as does every failure to open or read (the path and the system's error).
// Thread-safe.
ServiceResult<std::string> read_image_file(const std::string& path);

}  // namespace service
