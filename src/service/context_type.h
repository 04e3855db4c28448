#pragma once
// The kinds of owner that carry a tree of blocks.

#include <cstdint>
#include <optional>
#include <string_view>

namespace service {

// Declaration order is the fixed order of the six contexts.
enum class ContextType : std::uint8_t { Wiki, Meeting, Task, Project, Topic, Standup };

namespace context_type {

// Returns the context's word: "wiki", "meeting", "task", "project", "topic" or "standup".
std::string_view word(ContextType type) noexcept;

// Returns the context whose word equals `text` byte for byte, or nullopt.
std::optional<ContextType> from_word(std::string_view text) noexcept;

}  // namespace context_type
}  // namespace service
