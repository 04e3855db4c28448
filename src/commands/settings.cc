#include "commands/settings.h"

#include <limits>
#include <utility>

#include "json/text.h"
#include "settings/settings_store.h"
#include "settings/words.h"

namespace commands::settings {
namespace {

using ::settings::Config;
using ::settings::SettingsError;
using ::settings::SettingsLocation;

constexpr std::int32_t kDefaultDueWindow = 7;

std::unexpected<std::string> failure(const SettingsError& error) {
  return std::unexpected(error.display());
}

CommandResult<void> answer(const ::settings::SettingsResult<void>& result) {
  if (!result)
    return failure(result.error());
  return {};
}

// The record for display: read without the lock and normalised in memory only, so that
// looking never rewrites the file.
CommandResult<Config> read_for_display(const SettingsLocation& location) {
  ::settings::SettingsResult<Config> config = ::settings::read_config(location);
  if (!config)
    return failure(config.error());
  ::settings::normalize_config(*config, location);
  return std::move(*config);
}

std::int32_t due_window(std::int64_t stored) {
  if (stored <= 0)
    return kDefaultDueWindow;
  if (stored >= std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(stored);
}

}  // namespace

ConfigDto config_to_dto(Config config) {
  return ConfigDto::from_config(std::move(config));
}

CommandResult<SettingsInfoDto> get_info(const SettingsLocation& location,
                                        std::string_view current_data_dir) {
  CommandResult<Config> config = read_for_display(location);
  if (!config)
    return std::unexpected(std::move(config.error()));
  return SettingsInfoDto{
      .config = config_to_dto(std::move(*config)),
      .default_json_dir = ::settings::default_data_dir(location),
      .config_path = gocompat::strings::to_valid_utf8(location.file),
      .current_data_dir = std::string(current_data_dir),
  };
}

CommandResult<void> save_config(const SettingsLocation& location, std::string_view json_data_dir) {
  return answer(::settings::update_data_dir(location, json_data_dir));
}

CommandResult<void> save_atlassian_config(const SettingsLocation& location, std::string_view email,
                                          std::string_view jira_token,
                                          std::string_view confluence_token) {
  return answer(
      ::settings::update_atlassian_credentials(location, email, jira_token, confluence_token));
}

CommandResult<std::string> pick_folder(commands::files::DialogHost& dialogs) {
  return commands::files::pick_data_folder(dialogs);
}

CommandResult<OverviewFiltersDto> get_overview_filters(const SettingsLocation& location) {
  CommandResult<Config> config = read_for_display(location);
  if (!config)
    return std::unexpected(std::move(config.error()));
  return OverviewFiltersDto::from_overview_filters(std::move(config->overview_filters));
}

CommandResult<void> save_overview_filters(const SettingsLocation& location,
                                          std::string_view project_filter,
                                          std::string_view resource_type,
                                          std::string_view priority_filter) {
  // The priority filter is checked first although it comes last: with both words wrong, its
  // text is the one answered.
  ::settings::PriorityFilter priority = ::settings::PriorityFilter::All;
  if (!priority_filter.empty()) {
    auto parsed = ::settings::parse_priority_filter(priority_filter);
    if (!parsed)
      return failure(parsed.error());
    priority = *parsed;
  }
  ::settings::ResourceTypeFilter resource = ::settings::ResourceTypeFilter::All;
  if (!resource_type.empty()) {
    auto parsed = ::settings::parse_resource_type_filter(resource_type);
    if (!parsed)
      return failure(parsed.error());
    resource = *parsed;
  }
  return answer(::settings::update_overview_filters(location, project_filter, resource, priority));
}

CommandResult<DueWindowsDto> get_due_windows(const SettingsLocation& location) {
  CommandResult<Config> config = read_for_display(location);
  if (!config)
    return std::unexpected(std::move(config.error()));
  return DueWindowsDto{.reminder_days = due_window(config->due_windows.reminder_days),
                       .deadline_days = due_window(config->due_windows.deadline_days)};
}

CommandResult<void> save_due_windows(const SettingsLocation& location, std::int32_t reminder_days,
                                     std::int32_t deadline_days) {
  return answer(::settings::update_due_windows(location, reminder_days, deadline_days));
}

CommandResult<std::string> get_reminder_panel_project(const SettingsLocation& location) {
  CommandResult<Config> config = read_for_display(location);
  if (!config)
    return std::unexpected(std::move(config.error()));
  return std::move(config->reminder_panel_project);
}

CommandResult<void> save_reminder_panel_project(const SettingsLocation& location,
                                                std::string_view project_id) {
  return answer(::settings::update_reminder_panel_project(location, project_id));
}

CommandResult<std::string> get_theme(const SettingsLocation& location) {
  CommandResult<Config> config = read_for_display(location);
  if (!config)
    return std::unexpected(std::move(config.error()));
  return std::string(::settings::theme_word(::settings::theme_index(*config)));
}

CommandResult<void> set_theme(const SettingsLocation& location, std::string_view name) {
  auto theme = ::settings::parse_theme(name);
  if (!theme)
    return failure(theme.error());
  return answer(::settings::update_theme(location, *theme));
}

CommandResult<void> reveal_folder(opener::Launcher& launcher, std::string_view path) {
  if (opener::OpenResult opened = opener::reveal_folder(launcher, path); !opened)
    return std::unexpected(opened.error().display());
  return {};
}

}  // namespace commands::settings
