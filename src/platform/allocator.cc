#include "platform/allocator.h"

#include <malloc.h>

namespace platform {
namespace {

// The largest mmap threshold glibc takes on a 64-bit system.
constexpr int kMapFrom = 32 * 1024 * 1024;
constexpr int kTrimFrom = 64 * 1024 * 1024;

}  // namespace

void keep_freed_memory() noexcept {
  mallopt(M_MMAP_THRESHOLD, kMapFrom);
  mallopt(M_TRIM_THRESHOLD, kTrimFrom);
}

}  // namespace platform
