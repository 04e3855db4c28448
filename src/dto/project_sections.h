#pragma once
// The check of the section names that set_project_sections is given.

#include <expected>
#include <string>
#include <string_view>

namespace dto::content {

// Returns the canonical section name when `requested` equals one of wiki, meetings, topics,
// actors, deadlines, standups byte for byte (case matters, nothing is trimmed); otherwise
// "unknown project section {}" with the name quoted with escapes. Pure.
std::expected<std::string, std::string> check_project_section(std::string_view requested);

}  // namespace dto::content
