#pragma once
// The sections a project shows, in their canonical order.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace domain {

// Declaration order is the canonical order of a project's sections.
enum class ProjectSection : std::uint8_t { Wiki, Meetings, Topics, Actors, Deadlines, Standups };

namespace section {

// Returns the stored word: "wiki", "meetings", "topics", "actors", "deadlines" or "standups".
std::string_view word(ProjectSection section) noexcept;

// Returns the section whose word equals `text` byte for byte (case-sensitive), or nullopt.
std::optional<ProjectSection> from_word(std::string_view text) noexcept;

// Returns each section named at least once in `texts`, once, in canonical order; texts that are
// not section words are dropped, and input order and repetitions have no effect.
std::vector<ProjectSection> normalize_list(std::span<const std::string> texts);

}  // namespace section
}  // namespace domain
