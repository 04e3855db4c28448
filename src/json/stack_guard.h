#pragma once
// The fresh-stack guard under which every nested read or write step runs, so
// that the depth of the data never decides whether the thread's stack holds.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/stack_growth.h"

namespace gocompat::json {

// A guarded step runs on the current stack only when at least this much is left.
inline constexpr std::size_t STACK_RED_ZONE = 131072;
// The size of every new stack segment.
inline constexpr std::size_t STACK_SEGMENT_SIZE = 4194304;

// Runs `step()` and returns its result: on the current stack when the calling
// thread's remaining stack is known and at least STACK_RED_ZONE, otherwise on
// a new segment of STACK_SEGMENT_SIZE bytes on the same thread (the caller
// waits; thread-local state reads the same there). The fast path costs one
// measurement and no allocation.
// REQUIRES: step does not throw. What step and the unguarded calls beneath it
// use before the next guarded step must fit within STACK_RED_ZONE.
// Thread safety: keeps no state; each call measures its own thread.
template <class Step>
std::invoke_result_t<Step&> stack_guard(Step&& step) noexcept {
  const auto left = platform::remaining_stack();
  if (left.has_value() && *left >= STACK_RED_ZONE) {
    return step();
  }
  return platform::run_on_new_stack(STACK_SEGMENT_SIZE, step);
}

// The same guard under the name the settings and service codecs use.
template <class Step>
std::invoke_result_t<Step&> with_stack_guard(Step&& step) noexcept {
  return stack_guard(step);
}

}  // namespace gocompat::json
