#pragma once
// A per-user secret key kept in a file that only its owner may read. The key
// never leaves this machine's local data folder; callers use it to protect
// secrets that are written into files which may be copied elsewhere.

#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

inline constexpr std::size_t kSecretKeySize = 32;
using SecretKey = std::array<std::byte, kSecretKeySize>;

// The error of a key file that exists but does not hold exactly one key; its
// text is "the key file is damaged".
std::error_code damaged_key_error();

// Reads the key stored at `path` (links followed). A missing file is the
// not-found kind (std::errc::no_such_file_or_directory); a folder is
// std::errc::is_a_directory; a file of any other size than kSecretKeySize, and
// anything else that is not a regular file (a FIFO, a device), gives
// damaged_key_error(). The file is opened without blocking, so a FIFO never
// hangs the caller. Thread-safe.
std::expected<SecretKey, std::error_code> load_secret_key(std::string_view path);

// Reads the key stored at `path`, or, when there is none, makes a new one from
// the system's random source and stores it: the missing folders are created
// with mode 0700 and the file with mode 0600, written whole to a new
// temporary file of our own beside it (made exclusively, never through a
// link), flushed and linked into place only if no key appeared there
// meanwhile, so that of several processes or threads creating the key at once
// all end up with the one key that was stored first. An existing key file is
// never replaced, also not a damaged one. Thread-safe.
std::expected<SecretKey, std::error_code> load_or_create_secret_key(std::string_view path);

}  // namespace platform
