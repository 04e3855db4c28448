/*
 * Runs guarded steps on threads, burnt-down stacks and a hand-made context to see which stack they
 * land on. Each test arranges how much room is left, then calls platform::remaining_stack() inside
 * the step: a reading near the segment size means a new segment, a smaller one the stack already
 * in use. Results come back through variables captured by reference or through the foreign
 * pointer, and are read once the thread is joined or the context has switched back.
 */
#include "json/stack_guard.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <ucontext.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_ASAN 1
#endif
#endif
#if defined(TEST_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif

namespace gocompat::json {
namespace {

constexpr std::size_t KiB = 1024;

// Joins before it returns, so fn and what it captures by reference may live in the caller's frame.
// A failed ASSERT leaves only this helper; the caller then goes on with its initial values.
void on_thread_with_stack(std::size_t stack_size, std::function<void()> fn) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, stack_size), 0);
  pthread_t thread;
  auto body = [](void* p) -> void* {
    (*static_cast<std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, &fn), 0);
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
}

struct DepthProbe {
  std::size_t lowest_remaining = SIZE_MAX;
};

// One level of a deeply nested structure: every level goes through the guard,
// as the decoders and writers do for each nested value.
[[gnu::noinline]] std::size_t nest(std::size_t depth, DepthProbe& probe) {
  // Measured on entry, so the minimum also covers the last level, which makes no guarded call.
  if (auto left = platform::remaining_stack()) {
    probe.lowest_remaining = std::min(probe.lowest_remaining, *left);
  }
  if (depth == 0) {
    return 0;
  }
  // The + 1 is added once the inner call is back, so each guarded level counts once: nest(2) gives
  // 0 + 1 + 1 = 2.
  return stack_guard([&]() noexcept { return nest(depth - 1, probe) + 1; });
}

TEST(StackGuard, HundredThousandLevelsOnASmallThread) {
  std::size_t levels = 0;
  DepthProbe probe;
  // 256 KiB is only twice the red zone, so the descent soon has to leave the thread's own stack.
  on_thread_with_stack(256 * KiB, [&] { levels = nest(100000, probe); });
  EXPECT_EQ(levels, 100000u);
  // Every level started with most of the red zone still free.
  EXPECT_GT(probe.lowest_remaining, STACK_RED_ZONE - 16 * KiB);
}

// Calls fn with at least `bytes` of stack used up beneath the caller. The amount is rounded up to
// whole 8 KiB frames: 20 KiB takes three.
[[gnu::noinline]] std::size_t burn_then(std::size_t bytes, const std::function<std::size_t()>& fn) {
  volatile char frame[8 * KiB];
  std::memset(const_cast<char*>(frame), 1, sizeof frame);
  if (bytes <= sizeof frame) {
    return fn() + frame[0] * 0;
  }
  // Reading the volatile frame after the call adds nothing to the result but keeps the array in
  // use while the deeper calls run.
  return burn_then(bytes - sizeof frame, fn) + frame[0] * 0;
}

TEST(StackGuard, RunsInPlaceWithRoomAndOnASegmentWithout) {
  auto measure = [] {
    return stack_guard([]() noexcept { return platform::remaining_stack().value_or(0); });
  };
  std::size_t roomy = 0, tight = 0, start = 0;
  on_thread_with_stack(512 * KiB, [&] {
    // The amount to burn is derived from this reading: with 512 KiB free, 512 - 128 + 16 = 400 KiB
    // go and at most 112 KiB stay, below the red zone.
    start = platform::remaining_stack().value_or(0);
    roomy = measure();
    // Leave less than the red zone before the guard measures.
    tight = burn_then(start - STACK_RED_ZONE + 16 * KiB, measure);
  });
  EXPECT_LE(roomy, start);  // ran on the thread's own stack
  // A 512 KiB thread cannot give such a reading; the 32 KiB allow for frames already on the
  // segment.
  EXPECT_GT(tight, STACK_SEGMENT_SIZE - 32 * KiB);
  EXPECT_LE(tight, STACK_SEGMENT_SIZE);
}

TEST(StackGuard, ResultsAndThreadLocalsPassThroughTheSegment) {
  static thread_local bool in_writer_scope = false;
  in_writer_scope = true;
  std::function<std::size_t()> deep_step = [] {
    return with_stack_guard([]() noexcept -> std::size_t { return in_writer_scope ? 1 : 2; });
  };
  std::size_t seen = 0;
  on_thread_with_stack(512 * KiB, [&] {
    // The new thread has its own copy, which starts false; unset, the step would return 2 on
    // either stack.
    in_writer_scope = true;
    seen = burn_then(512 * KiB - STACK_RED_ZONE + 16 * KiB, deep_step);
  });
  EXPECT_EQ(seen, 1u);

  // Move-only results come back as they were made.
  std::vector<std::string> words;
  words = stack_guard([]() noexcept { return std::vector<std::string>{"a", "b"}; });
  EXPECT_EQ(words, (std::vector<std::string>{"a", "b"}));
}

// A stack the platform module did not make: the remaining room cannot be
// told there, so the guard must take the segment path.
struct ForeignStack {
  ucontext_t caller{}, context{};
  std::vector<char> memory = std::vector<char>(256 * KiB);
  std::optional<std::size_t> measured_directly;
  std::size_t measured_in_step = 0;
  // The caller's stack bounds, reported by AddressSanitizer on entry and handed back to it on
  // leaving.
  const void* caller_bottom = nullptr;
  std::size_t caller_size = 0;
};
// Carries the test's object to foreign_main, which makecontext starts without arguments.
ForeignStack* foreign = nullptr;

void foreign_main() {
#if defined(TEST_ASAN)
  __sanitizer_finish_switch_fiber(nullptr, &foreign->caller_bottom, &foreign->caller_size);
#endif
  foreign->measured_directly = platform::remaining_stack();
  foreign->measured_in_step =
      stack_guard([]() noexcept { return platform::remaining_stack().value_or(0); });
#if defined(TEST_ASAN)
  // The null first argument tells AddressSanitizer that this context is left for good.
  __sanitizer_start_switch_fiber(nullptr, foreign->caller_bottom, foreign->caller_size);
#endif
  // Resumes the test after its swapcontext. uc_link is null, so returning from here would end the
  // thread instead.
  setcontext(&foreign->caller);
}

TEST(StackGuard, UnknownStackTakesTheSegmentPath) {
  ForeignStack stack;
  foreign = &stack;
  // makecontext needs a context filled by getcontext, with its stack set in between.
  ASSERT_EQ(getcontext(&stack.context), 0);
  stack.context.uc_stack.ss_sp = stack.memory.data();
  stack.context.uc_stack.ss_size = stack.memory.size();
  makecontext(&stack.context, foreign_main, 0);
#if defined(TEST_ASAN)
  void* fake = nullptr;
  __sanitizer_start_switch_fiber(&fake, stack.memory.data(), stack.memory.size());
#endif
  ASSERT_EQ(swapcontext(&stack.caller, &stack.context), 0);
#if defined(TEST_ASAN)
  __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
  foreign = nullptr;
  EXPECT_FALSE(stack.measured_directly.has_value());
  EXPECT_GT(stack.measured_in_step, STACK_SEGMENT_SIZE - 32 * KiB);
}

}  // namespace
}  // namespace gocompat::json
