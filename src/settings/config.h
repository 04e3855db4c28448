#pragma once
// The settings record: what the program keeps between runs outside the data
// folder. Plain values; fields in declaration order, which is also the key
// order of the settings file. A field the file does not give keeps its zero
// value.

#include <cstdint>
#include <string>

namespace settings {

// The overview screen's filters, stored as the words the front end chose.
struct OverviewFilters {
  std::string project_filter;   // "projectFilter": "all", "unassigned" or a project id
  std::string resource_type;    // "resourceType"
  std::string priority_filter;  // "priorityFilter"

  friend bool operator==(const OverviewFilters&, const OverviewFilters&) = default;
};

// How many days ahead reminders and deadlines count as due, as stored.
struct DueWindows {
  std::int64_t reminder_days = 0;  // "reminderDays"
  std::int64_t deadline_days = 0;  // "deadlineDays"

  friend bool operator==(const DueWindows&, const DueWindows&) = default;
};

// The two token fields hold plain text here; only the file holds them
// protected.
struct Config {
  std::string json_data_dir;               // "jsonDataDir"
  std::string attachments_dir;             // "attachmentsDir"
  std::string backups_dir;                 // "backupsDir"
  std::string atlassian_email;             // "atlassianEmail"
  std::string atlassian_jira_token;        // "atlassianJiraToken"
  std::string atlassian_confluence_token;  // "atlassianConfluenceToken"
  OverviewFilters overview_filters;        // "overviewFilters"
  std::string reminder_panel_project;      // "reminderPanelProject"
  DueWindows due_windows;                  // "dueWindows"
  std::int64_t data_version = 0;           // "dataVersion"
  std::string theme;                       // "theme"

  friend bool operator==(const Config&, const Config&) = default;
};

}  // namespace settings
