/*
 * Describes the settings records as tables of named fields, each pairing a stored name with its
 * wire rule and type. A record constant joins the module, a name and a builder, and the builder
 * runs against a registry when the record is described. Nested records go in by reference, so
 * describing kSettingsInfoDto leads to kConfigDto and from there to the filters and the due
 * windows.
 */
#include "dto/description_settings.h"

#include "dto/description_shapes.h"

namespace dto::settings::descriptions {

using namespace dto::description;  // NOLINT: the tables below read as the record tables

namespace {

constexpr char kModule[] = "ordelin::dto::settings";

// Sets the wire name alone; the rule's other members keep their defaults. A field whose wire name
// equals its stored name, such as "theme", takes `{}` instead.
FieldRule renamed(std::string_view wire) {
  return {.wire_name = wire};
}

// Uses constants defined further down. That works because they are read when the builder is
// called, not when its address is stored.
TypeDescription build_config(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"json_data_dir", describe_field(renamed("jsonDataDir"), describe_text(r))},
      {"attachments_dir", describe_field(renamed("attachmentsDir"), describe_text(r))},
      {"backups_dir", describe_field(renamed("backupsDir"), describe_text(r))},
      {"atlassian_email", describe_field(renamed("atlassianEmail"), describe_text(r))},
      {"atlassian_jira_token", describe_field(renamed("atlassianJiraToken"), describe_text(r))},
      {"atlassian_confluence_token",
       describe_field(renamed("atlassianConfluenceToken"), describe_text(r))},
      {"overview_filters",
       describe_field(renamed("overviewFilters"), kOverviewFiltersDto.reference(r))},
      {"reminder_panel_project", describe_field(renamed("reminderPanelProject"), describe_text(r))},
      {"due_windows", describe_field(renamed("dueWindows"), kDueWindowsDto.reference(r))},
      {"data_version", describe_field(renamed("dataVersion"), primitive(Primitive::kI32))},
      {"theme", describe_field({}, describe_text(r))},
  }};
}

TypeDescription build_overview_filters(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"project_filter", describe_field(renamed("projectFilter"), describe_text(r))},
      {"resource_type", describe_field(renamed("resourceType"), describe_text(r))},
      {"priority_filter", describe_field(renamed("priorityFilter"), describe_text(r))},
  }};
}

// Both fields are primitives, which need no registry entry; the unused parameter keeps the
// signature that RecordDescriber is given for the other builders.
TypeDescription build_due_windows(DescriptionRegistry&) {
  return RecordDefinition{NamedFields{
      {"reminder_days", describe_field(renamed("reminderDays"), primitive(Primitive::kI32))},
      {"deadline_days", describe_field(renamed("deadlineDays"), primitive(Primitive::kI32))},
  }};
}

TypeDescription build_settings_info(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"config", describe_field({}, kConfigDto.reference(r))},
      {"default_json_dir", describe_field(renamed("defaultJsonDir"), describe_text(r))},
      {"config_path", describe_field(renamed("configPath"), describe_text(r))},
      {"current_data_dir", describe_field(renamed("currentDataDir"), describe_text(r))},
  }};
}

}  // namespace

// The record name is joined to kModule in the identity, so changing either changes the references
// to the record.
const RecordDescriber kConfigDto{kModule, "ConfigDto", "", build_config};
const RecordDescriber kOverviewFiltersDto{kModule, "OverviewFiltersDto", "",
                                          build_overview_filters};
const RecordDescriber kDueWindowsDto{kModule, "DueWindowsDto", "", build_due_windows};
const RecordDescriber kSettingsInfoDto{kModule, "SettingsInfoDto", "", build_settings_info};

}  // namespace dto::settings::descriptions
