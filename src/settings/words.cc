/*
 * Converts between the settings' enums and their stored words through one table per enum, in which
 * a word's position is the enumerator's value. Writing indexes the table and parsing searches it,
 * casting the position found back to the enum. Reordering a table or renumbering an enum therefore
 * has to be done on both sides together.
 */
#include "settings/words.h"

#include <array>
#include <string>

#include "json/text.h"

namespace settings {
namespace {

constexpr std::array<std::string_view, 3> kThemes = {"default", "neon", "paper"};
constexpr std::array<std::string_view, 5> kResourceTypes = {"all", "topics", "tasks", "reminders",
                                                            "deadlines"};
constexpr std::array<std::string_view, 6> kPriorityFilters = {"urgent", "high", "normal",
                                                              "low",    "none", "all"};

// Scans for an exact match, so "neon" at position 1 becomes Theme::Neon, while "Neon" fails with
// the message followed by the quoted text.
template <class Enum, std::size_t N>
std::expected<Enum, SettingsError> find_word(const std::array<std::string_view, N>& table,
                                             std::string_view text, std::string_view message) {
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i] == text)
      return static_cast<Enum>(i);
  }
  return std::unexpected(
      SettingsError::Message{std::string(message) + " " + gocompat::strings::quote(text)});
}

}  // namespace

// at() throws std::out_of_range for a value cast from outside the enum, where plain indexing would
// read past the table.
std::string_view theme_word(Theme theme) {
  return kThemes.at(static_cast<std::size_t>(theme));
}
std::string_view resource_type_word(ResourceTypeFilter filter) {
  return kResourceTypes.at(static_cast<std::size_t>(filter));
}
std::string_view priority_filter_word(PriorityFilter filter) {
  return kPriorityFilters.at(static_cast<std::size_t>(filter));
}

std::expected<Theme, SettingsError> parse_theme(std::string_view text) {
  return find_word<Theme>(kThemes, text, "unknown theme");
}

Theme theme_index(const Config& config) {
  return parse_theme(config.theme).value_or(Theme::Default);
}

std::expected<ResourceTypeFilter, SettingsError> parse_resource_type_filter(std::string_view text) {
  return find_word<ResourceTypeFilter>(kResourceTypes, text, "unknown overview resource type");
}

std::expected<PriorityFilter, SettingsError> parse_priority_filter(std::string_view text) {
  return find_word<PriorityFilter>(kPriorityFilters, text, "unknown overview priority filter");
}

}  // namespace settings
