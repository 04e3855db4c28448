#pragma once
// The priority of a task: five words, most pressing first.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "store/domain_error.h"

namespace domain {

// Declaration order is the rank: Urgent sorts first, None last.
enum class Priority : std::uint8_t { Urgent, High, Normal, Low, None };

namespace priority {

// Returns the stored word: "urgent", "high", "normal", "low" or "none".
std::string_view word(Priority priority) noexcept;

// Returns the priority whose word equals `text` byte for byte (case-sensitive, no trimming), or
// nullopt.
std::optional<Priority> from_word(std::string_view text) noexcept;

// from_word, or DomainError "unknown priority {}" with the input quoted.
std::expected<Priority, DomainError> parse(std::string_view text);

// True when `text` is one of the five words exactly.
bool is_known(std::string_view text) noexcept;

// The priority of a task's stored word, an unrecognised or empty word counting as None.
// REQUIRES: TaskLike has a text field `priority` (the stored Task record does).
template <class TaskLike>
Priority of_task_or_none(const TaskLike& task) noexcept {
  return from_word(task.priority).value_or(Priority::None);
}

}  // namespace priority
}  // namespace domain
