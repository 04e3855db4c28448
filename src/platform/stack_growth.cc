#include "platform/stack_growth.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#define ORDELIN_STACK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORDELIN_STACK_ASAN 1
#endif
#endif

#if defined(ORDELIN_STACK_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace platform {
namespace {

struct Bounds {
  std::uintptr_t low = 0;   // lowest usable byte
  std::uintptr_t high = 0;  // one past the highest byte
  bool holds(std::uintptr_t p) const { return low <= p && p < high; }
};

struct Segment {
  Bounds bounds;
  void (*entry)(void*) noexcept = nullptr;
  void* arg = nullptr;
  ucontext_t caller{};
  ucontext_t context{};
  const void* caller_bottom = nullptr;
  std::size_t caller_size = 0;
};

// The thread's own stack is looked up once per thread: on the main thread the
// lookup reads the process's memory map, which is far too slow for every call.
thread_local bool thread_bounds_looked_up = false;
thread_local Bounds thread_bounds;
// The innermost segment this thread runs on; segments form a chain through the
// frames of run_on_segment, so only the innermost one needs remembering here.
thread_local const Segment* innermost_segment = nullptr;
// The segment that segment_main is about to start on; makecontext passes only
// int arguments, and the hand-over never leaves the thread.
thread_local Segment* starting_segment = nullptr;

Bounds look_up_thread_bounds() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) {
    return {};
  }
  void* addr = nullptr;
  std::size_t size = 0;
  const int rc = pthread_attr_getstack(&attr, &addr, &size);
  pthread_attr_destroy(&attr);
  if (rc != 0 || addr == nullptr || size == 0) {
    return {};
  }
  const auto low = reinterpret_cast<std::uintptr_t>(addr);
  return {low, low + size};
}

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "stack growth: %s\n", what);
  std::abort();
}

void segment_main() {
  Segment* seg = starting_segment;
  starting_segment = nullptr;
#if defined(ORDELIN_STACK_ASAN)
  __sanitizer_finish_switch_fiber(nullptr, &seg->caller_bottom, &seg->caller_size);
#endif
  seg->entry(seg->arg);
#if defined(ORDELIN_STACK_ASAN)
  // A null fake-stack slot tells the sanitizer this segment is finished for good.
  __sanitizer_start_switch_fiber(nullptr, seg->caller_bottom, seg->caller_size);
#endif
  setcontext(&seg->caller);
  die("cannot return to the caller's stack");
}

}  // namespace

std::optional<std::size_t> remaining_stack() noexcept {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (innermost_segment != nullptr && innermost_segment->bounds.holds(here)) {
    return here - innermost_segment->bounds.low;
  }
  if (!thread_bounds_looked_up) {
    thread_bounds = look_up_thread_bounds();
    thread_bounds_looked_up = true;
  }
  if (thread_bounds.holds(here)) {
    return here - thread_bounds.low;
  }
  return std::nullopt;
}

namespace detail {

void run_on_segment(std::size_t size, void (*entry)(void*) noexcept, void* arg) noexcept {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t usable = (std::max(size, 16 * page) + page - 1) / page * page;
  const std::size_t total = usable + page;  // one guard page below the usable part
  void* base = mmap(nullptr, total, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (base == MAP_FAILED) {
    die("cannot map a stack segment");
  }
  if (mprotect(base, page, PROT_NONE) != 0) {
    die("cannot protect the guard page of a stack segment");
  }
  auto* usable_low = static_cast<char*>(base) + page;

  Segment seg;
  seg.bounds = {reinterpret_cast<std::uintptr_t>(usable_low),
                reinterpret_cast<std::uintptr_t>(usable_low) + usable};
  seg.entry = entry;
  seg.arg = arg;
  if (getcontext(&seg.context) != 0) {
    die("cannot prepare a stack segment");
  }
  seg.context.uc_stack.ss_sp = usable_low;
  seg.context.uc_stack.ss_size = usable;
  seg.context.uc_link = nullptr;
  makecontext(&seg.context, segment_main, 0);

  const Segment* outer = innermost_segment;
  innermost_segment = &seg;
  starting_segment = &seg;
#if defined(ORDELIN_STACK_ASAN)
  void* fake_stack = nullptr;
  __sanitizer_start_switch_fiber(&fake_stack, usable_low, usable);
#endif
  if (swapcontext(&seg.caller, &seg.context) != 0) {
    die("cannot switch to a stack segment");
  }
#if defined(ORDELIN_STACK_ASAN)
  __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
  // The frames that never returned (segment_main and the context start-up)
  // leave poisoned shadow behind; a later mapping at this address must not
  // inherit it.
  __asan_unpoison_memory_region(base, total);
#endif
  innermost_segment = outer;
  if (munmap(base, total) != 0) {
    die("cannot unmap a stack segment");
  }
}

}  // namespace detail
}  // namespace platform
