#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>

namespace platform {

std::expected<void, std::error_code> fill_random(std::span<std::byte> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t got = ::getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    // Large requests may be split by the kernel; keep asking for the rest.
    filled += static_cast<std::size_t>(got);
  }
  return {};
}

}  // namespace platform
