/*
 * Maps a context to its word and back through one table indexed by the enum's value.
 */
#include "service/context_type.h"

#include <array>

namespace service::context_type {
namespace {

// Kept in ContextType's declaration order, since the index is the enum value: "task" sits at 2, as
// Task does.
constexpr std::array<std::string_view, 6> kWords = {"wiki",    "meeting", "task",
                                                    "project", "topic",   "standup"};

}  // namespace

std::string_view word(ContextType type) noexcept {
  return kWords[static_cast<std::size_t>(type)];
}

std::optional<ContextType> from_word(std::string_view text) noexcept {
  for (std::size_t i = 0; i < kWords.size(); ++i) {
    if (kWords[i] == text)
      return static_cast<ContextType>(i);
  }
  return std::nullopt;
}

}  // namespace service::context_type
