#pragma once
// Growing a thread's stack on demand: how much of the running stack is left,
// and running a piece of work on a fresh stack segment of the same thread.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

// Returns how many bytes of the running stack remain below the caller's
// current position: on a thread's own stack down to its lowest usable byte,
// on a segment made by run_on_new_stack down to that segment's guard page.
// Returns nullopt when the position lies on a stack this module does not know
// (for example a coroutine stack made by someone else).
// Thread safety: safe from any thread; it measures only the calling thread.
std::optional<std::size_t> remaining_stack() noexcept;

namespace detail {
// Runs entry(arg) on a freshly mapped segment of at least `size` usable bytes
// (plus a guard page below it) on the calling thread, and returns after entry
// has returned and the segment is unmapped. Stops the program when no segment
// can be mapped.
void run_on_segment(std::size_t size, void (*entry)(void*) noexcept, void* arg) noexcept;
}  // namespace detail

// Runs `work()` on a newly allocated stack segment of `size` bytes on the same
// thread, waits for it to return, releases the segment and returns work's
// result. Thread-local state reads the same on the segment as on the caller.
// Segments nest: work may call run_on_new_stack again.
// REQUIRES: work does not throw (an exception cannot cross the stack switch;
// one escaping work ends the program) and does not leave the segment by
// longjmp or by switching to another context that never comes back.
// Stops the program when the segment cannot be allocated.
template <class Work>
std::invoke_result_t<Work&> run_on_new_stack(std::size_t size, Work&& work) noexcept {
  using Result = std::invoke_result_t<Work&>;
  static_assert(!std::is_reference_v<Result>, "the result is handed back by value");
  if constexpr (std::is_void_v<Result>) {
    detail::run_on_segment(
        size, [](void* p) noexcept { (*static_cast<std::remove_reference_t<Work>*>(p))(); },
        const_cast<void*>(static_cast<const void*>(std::addressof(work))));
  } else {
    struct HandOver {
      std::remove_reference_t<Work>* work;
      std::optional<Result> slot;
    } hand_over{std::addressof(work), std::nullopt};
    detail::run_on_segment(
        size,
        [](void* p) noexcept {
          auto* h = static_cast<HandOver*>(p);
          h->slot.emplace((*h->work)());
        },
        &hand_over);
    if (!hand_over.slot.has_value()) {
      std::abort();  // the segment ended without a result: a fault, not an input
    }
    return std::move(*hand_over.slot);
  }
}

}  // namespace platform
