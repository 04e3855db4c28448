/*
 * Maps sections to their stored words and back through one table whose index is the enum value.
 */
#include "store/project_section.h"

#include <array>

namespace domain::section {
namespace {

// Must follow the enumerators of ProjectSection in order and number, since both lookups cast
// between index and section.
constexpr std::array<std::string_view, 6> kWords = {"wiki",   "meetings",  "topics",
                                                    "actors", "deadlines", "standups"};

}  // namespace

std::string_view word(ProjectSection section) noexcept {
  return kWords[static_cast<std::size_t>(section)];
}

std::optional<ProjectSection> from_word(std::string_view text) noexcept {
  for (std::size_t i = 0; i < kWords.size(); ++i) {
    if (kWords[i] == text)
      return static_cast<ProjectSection>(i);
  }
  return std::nullopt;
}

// Marks the named sections first, then walks the marks by index, which removes repeats and gives
// canonical order without sorting.
std::vector<ProjectSection> normalize_list(std::span<const std::string> texts) {
  std::array<bool, kWords.size()> named{};
  for (const std::string& text : texts) {
    if (auto s = from_word(text))
      named[static_cast<std::size_t>(*s)] = true;
  }
  std::vector<ProjectSection> out;
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (named[i])
      out.push_back(static_cast<ProjectSection>(i));
  }
  return out;
}

}  // namespace domain::section
