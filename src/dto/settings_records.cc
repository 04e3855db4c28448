/*
 * Turns stored settings into records for the front end and writes those as JSON. Data runs one
 * way: a from_ function takes the stored value and moves its texts out, then serialize appends one
 * object to the caller's string. Records nest by appending to that same string, so ConfigDto
 * writes its filters and due windows in place, and SettingsInfoDto writes a whole ConfigDto. The
 * to_json functions start from an empty string and call serialize.
 */
#include "dto/settings_records.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "dto/wire_writer.h"

namespace dto::settings {
namespace {

// Saturates instead of wrapping: 3000000000 becomes 2147483647, where a bare cast would give
// -1294967296. The comparison runs in 64 bits, so the cast that follows cannot change the value.
std::int32_t clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The key has to go first, because the number is appended straight to the output and must land
// right behind it.
void write_int(wire::ObjectWriter& object, std::string_view key, std::int32_t value) {
  object.key(key);
  wire::write_i64(object.out(), value);
}

}  // namespace

OverviewFiltersDto OverviewFiltersDto::from_overview_filters(::settings::OverviewFilters filters) {
  return OverviewFiltersDto{.project_filter = std::move(filters.project_filter),
                            .resource_type = std::move(filters.resource_type),
                            .priority_filter = std::move(filters.priority_filter)};
}

void OverviewFiltersDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  write_text(object, "projectFilter", project_filter);
  write_text(object, "resourceType", resource_type);
  write_text(object, "priorityFilter", priority_filter);
  object.end();
}

std::string OverviewFiltersDto::to_json() const {
  std::string out;
  serialize(out);
  return out;
}

DueWindowsDto DueWindowsDto::from_due_windows(const ::settings::DueWindows& windows) {
  return DueWindowsDto{.reminder_days = clamp32(windows.reminder_days),
                       .deadline_days = clamp32(windows.deadline_days)};
}

void DueWindowsDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  write_int(object, "reminderDays", reminder_days);
  write_int(object, "deadlineDays", deadline_days);
  object.end();
}

std::string DueWindowsDto::to_json() const {
  std::string out;
  serialize(out);
  return out;
}

// Takes the config by value: a caller passing an lvalue keeps its own intact, one that moves gives
// its strings away. Each member is read once, so no initializer sees a moved-from text.
ConfigDto ConfigDto::from_config(::settings::Config config) {
  return ConfigDto{
      .json_data_dir = std::move(config.json_data_dir),
      .attachments_dir = std::move(config.attachments_dir),
      .backups_dir = std::move(config.backups_dir),
      .atlassian_email = std::move(config.atlassian_email),
      .atlassian_jira_token = std::move(config.atlassian_jira_token),
      .atlassian_confluence_token = std::move(config.atlassian_confluence_token),
      .overview_filters =
          OverviewFiltersDto::from_overview_filters(std::move(config.overview_filters)),
      .reminder_panel_project = std::move(config.reminder_panel_project),
      .due_windows = DueWindowsDto::from_due_windows(config.due_windows),
      .data_version = clamp32(config.data_version),
      .theme = std::move(config.theme),
  };
}

void ConfigDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  write_text(object, "jsonDataDir", json_data_dir);
  write_text(object, "attachmentsDir", attachments_dir);
  write_text(object, "backupsDir", backups_dir);
  write_text(object, "atlassianEmail", atlassian_email);
  write_text(object, "atlassianJiraToken", atlassian_jira_token);
  write_text(object, "atlassianConfluenceToken", atlassian_confluence_token);
  // The nested record writes a complete object, braces included, so only its key is emitted here
  // before the buffer is handed over.
  object.key("overviewFilters");
  overview_filters.serialize(out);
  write_text(object, "reminderPanelProject", reminder_panel_project);
  object.key("dueWindows");
  due_windows.serialize(out);
  write_int(object, "dataVersion", data_version);
  write_text(object, "theme", theme);
  object.end();
}

void SettingsInfoDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  object.key("config");
  config.serialize(out);
  write_text(object, "defaultJsonDir", default_json_dir);
  write_text(object, "configPath", config_path);
  write_text(object, "currentDataDir", current_data_dir);
  object.end();
}

std::string SettingsInfoDto::to_json() const {
  std::string out;
  serialize(out);
  return out;
}

}  // namespace dto::settings
