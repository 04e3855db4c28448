#pragma once
// The words the settings hold for the theme and the overview filters. A word
// is recognised by its exact bytes (case matters, nothing trimmed); the store
// writes only these words into the three fields. Pure; thread-safe.

#include <cstdint>
#include <expected>
#include <string_view>

#include "settings/config.h"
#include "settings/settings_error.h"

namespace settings {

enum class Theme : std::uint8_t { Default = 0, Neon = 1, Paper = 2 };
enum class ResourceTypeFilter : std::uint8_t {
  All = 0,
  Topics = 1,
  Tasks = 2,
  Reminders = 3,
  Deadlines = 4,
};
// 0 to 4 follow the order of the priorities.
enum class PriorityFilter : std::uint8_t {
  Urgent = 0,
  High = 1,
  Normal = 2,
  Low = 3,
  None = 4,
  All = 5,
};

// "default", "neon", "paper".
std::string_view theme_word(Theme theme);
// "all", "topics", "tasks", "reminders", "deadlines".
std::string_view resource_type_word(ResourceTypeFilter filter);
// "urgent", "high", "normal", "low", "none", "all".
std::string_view priority_filter_word(PriorityFilter filter);

// The theme of `text`, or Message "unknown theme {quoted text}".
std::expected<Theme, SettingsError> parse_theme(std::string_view text);
// The theme of the record; Default for any other text, the empty one included.
Theme theme_index(const Config& config);
// The filter of `text`, or Message "unknown overview resource type {quoted text}".
std::expected<ResourceTypeFilter, SettingsError> parse_resource_type_filter(std::string_view text);
// The filter of `text`, or Message "unknown overview priority filter {quoted text}".
std::expected<PriorityFilter, SettingsError> parse_priority_filter(std::string_view text);

}  // namespace settings
