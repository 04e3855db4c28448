#include "platform/stack_growth.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace platform {
namespace {

constexpr std::size_t KiB = 1024;

// Uses about `frame` bytes of stack per level so the measurements have
// something to see.
[[gnu::noinline]] std::size_t remaining_at_depth(int depth) {
  volatile char frame[4 * KiB];
  std::memset(const_cast<char*>(frame), depth, sizeof frame);
  if (depth == 0) {
    return remaining_stack().value_or(0);
  }
  return remaining_at_depth(depth - 1) + frame[0] * 0;
}

// Runs fn on a new pthread with the given stack size and waits for it.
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

TEST(RemainingStack, MainThreadIsKnownAndShrinksWithDepth) {
  const auto top = remaining_stack();
  ASSERT_TRUE(top.has_value());
  EXPECT_GT(*top, 64 * KiB);
  const std::size_t deep = remaining_at_depth(16);
  // 16 frames of 4 KiB each must show up in the measurement.
  EXPECT_LT(deep, *top - 16 * 4 * KiB);
  EXPECT_GT(deep, 0u);
}

TEST(RemainingStack, SmallThreadStackIsMeasuredAgainstItsOwnSize) {
  std::optional<std::size_t> measured;
  std::size_t deep = 0;
  on_thread_with_stack(256 * KiB, [&] {
    measured = remaining_stack();
    deep = remaining_at_depth(8);
  });
  ASSERT_TRUE(measured.has_value());
  EXPECT_LE(*measured, 256 * KiB);
  EXPECT_GT(*measured, 192 * KiB);
  EXPECT_LT(deep, *measured - 8 * 4 * KiB);
}

TEST(RunOnNewStack, RemainingStackMeasuresTheSegment) {
  const auto before = remaining_stack();
  std::optional<std::size_t> on_segment;
  std::size_t deep = 0;
  run_on_new_stack(1024 * KiB, [&] {
    on_segment = remaining_stack();
    deep = remaining_at_depth(8);
  });
  ASSERT_TRUE(on_segment.has_value());
  EXPECT_LE(*on_segment, 1024 * KiB);
  EXPECT_GT(*on_segment, 1024 * KiB - 32 * KiB);
  EXPECT_LT(deep, *on_segment - 8 * 4 * KiB);
  // Back on the caller's stack, the caller's figure applies again.
  EXPECT_EQ(remaining_stack(), before);
}

TEST(RunOnNewStack, SegmentsNestAndUnwindInOrder) {
  std::optional<std::size_t> outer_before, inner, outer_after;
  run_on_new_stack(1024 * KiB, [&] {
    outer_before = remaining_stack();
    run_on_new_stack(512 * KiB, [&] { inner = remaining_stack(); });
    outer_after = remaining_stack();
  });
  ASSERT_TRUE(outer_before && inner && outer_after);
  EXPECT_GT(*outer_before, 512 * KiB);
  EXPECT_LE(*inner, 512 * KiB);
  EXPECT_GT(*inner, 512 * KiB - 32 * KiB);
  EXPECT_EQ(*outer_after, *outer_before);
}

TEST(RunOnNewStack, SegmentOnSmallThreadStack) {
  std::optional<std::size_t> on_segment;
  on_thread_with_stack(256 * KiB, [&] {
    on_segment = run_on_new_stack(2048 * KiB, [] { return remaining_stack(); });
  });
  ASSERT_TRUE(on_segment.has_value());
  EXPECT_GT(*on_segment, 2048 * KiB - 32 * KiB);
}

TEST(RunOnNewStack, ResultsComeBackUnchanged) {
  auto text = run_on_new_stack(64 * KiB, [] { return std::make_unique<std::string>("moved"); });
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(*text, "moved");

  int calls = 0;
  run_on_new_stack(64 * KiB, [&] { ++calls; });
  EXPECT_EQ(calls, 1);

  // A const callable and a tiny requested size (rounded up to something usable).
  const auto answer = [] { return 42; };
  EXPECT_EQ(run_on_new_stack(0, answer), 42);
}

thread_local int writer_flag = 0;

TEST(RunOnNewStack, ThreadLocalStateIsShared) {
  writer_flag = 7;
  const int seen = run_on_new_stack(64 * KiB, [] {
    const int value = writer_flag;
    writer_flag = 9;
    return value;
  });
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(writer_flag, 9);
}

[[gnu::noinline]] int overflow(int depth, int limit) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == limit) {
    return 0;
  }
  return overflow(depth + 1, limit) + frame[0];
}

TEST(RunOnNewStackDeathTest, OverflowingASegmentStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The guard page turns running off the segment into a crash, not into
  // writes over whatever is mapped below it.
  EXPECT_DEATH(run_on_new_stack(64 * KiB, [] { return overflow(0, 1 << 20); }), "");
}

}  // namespace
}  // namespace platform
