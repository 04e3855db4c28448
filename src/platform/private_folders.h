#pragma once
// Folders that only their owner may enter: those holding the settings file
// and the per-user key.

#include <expected>
#include <string_view>
#include <system_error>

namespace platform {

// Creates `folder` and every missing folder above it, each new one with mode
// 0700 (existing folders keep their mode). An existing folder, or a link to
// one, is success; anything else at that path is std::errc::not_a_directory.
// The empty path names the current folder and is success. Thread-safe: a
// folder made meanwhile by someone else counts as existing.
std::expected<void, std::error_code> create_private_folders(std::string_view folder);

}  // namespace platform
