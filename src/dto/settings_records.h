#pragma once
// The settings as the front end sees them, and the answer of get_info. Every key is always
// written, in the settings file's order; numbers are narrowed to 32 bits. Plain values.

#include <cstdint>
#include <string>

#include "settings/config.h"

namespace dto::settings {

// Keys: projectFilter, resourceType, priorityFilter.
struct OverviewFiltersDto {
  std::string project_filter{};
  std::string resource_type{};
  std::string priority_filter{};

  static OverviewFiltersDto from_overview_filters(::settings::OverviewFilters filters);
  void serialize(std::string& out) const;
  // The answer of get_overview_filters.
  std::string to_json() const;

  friend bool operator==(const OverviewFiltersDto&, const OverviewFiltersDto&) = default;
};

// Keys: reminderDays, deadlineDays.
struct DueWindowsDto {
  std::int32_t reminder_days = 0;
  std::int32_t deadline_days = 0;

  // Clamps each day count into the 32-bit range.
  static DueWindowsDto from_due_windows(const ::settings::DueWindows& windows);
  void serialize(std::string& out) const;
  // The answer of get_due_windows.
  std::string to_json() const;

  friend bool operator==(const DueWindowsDto&, const DueWindowsDto&) = default;
};

// Keys: jsonDataDir, attachmentsDir, backupsDir, atlassianEmail, atlassianJiraToken,
// atlassianConfluenceToken, overviewFilters, reminderPanelProject, dueWindows, dataVersion,
// theme.
struct ConfigDto {
  std::string json_data_dir{};
  std::string attachments_dir{};
  std::string backups_dir{};
  std::string atlassian_email{};
  std::string atlassian_jira_token{};
  std::string atlassian_confluence_token{};
  OverviewFiltersDto overview_filters{};
  std::string reminder_panel_project{};
  DueWindowsDto due_windows{};
  std::int32_t data_version = 0;
  std::string theme{};

  // Moves every text over and clamps each number into the 32-bit range.
  static ConfigDto from_config(::settings::Config config);
  void serialize(std::string& out) const;

  friend bool operator==(const ConfigDto&, const ConfigDto&) = default;
};

// Keys: config, defaultJsonDir, configPath, currentDataDir.
struct SettingsInfoDto {
  ConfigDto config{};
  std::string default_json_dir{};
  std::string config_path{};
  std::string current_data_dir{};

  void serialize(std::string& out) const;
  // The answer of get_info.
  std::string to_json() const;
};

}  // namespace dto::settings
