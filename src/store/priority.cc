/*
 * Turns priorities into their stored words and back through one table, which `parse` and
 * `is_known` also reach by way of `from_word`.
 */
#include "store/priority.h"

#include <array>
#include <string>

#include "json/text.h"

namespace domain::priority {
namespace {

// Indexed by the enum's number, so the order must match Priority's declaration: Low is 3 and
// kWords[3] is "low".
constexpr std::array<std::string_view, 5> kWords = {"urgent", "high", "normal", "low", "none"};

}  // namespace

std::string_view word(Priority priority) noexcept {
  return kWords[static_cast<std::size_t>(priority)];
}

std::optional<Priority> from_word(std::string_view text) noexcept {
  for (std::size_t i = 0; i < kWords.size(); ++i) {
    if (kWords[i] == text)
      return static_cast<Priority>(i);
  }
  return std::nullopt;
}

std::expected<Priority, DomainError> parse(std::string_view text) {
  if (auto p = from_word(text))
    return *p;
  return std::unexpected(DomainError{"unknown priority " + gocompat::strings::quote(text)});
}

bool is_known(std::string_view text) noexcept {
  return from_word(text).has_value();
}

}  // namespace domain::priority
