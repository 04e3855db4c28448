#pragma once
// The bodies of the settings commands. Reading bodies read the settings file afresh, normalise
// their copy in memory and answer a part of it, without a lock and without writing; changing
// bodies go through one update operation of the settings store, which reads, changes and saves
// the file under SETTINGS_LOCK. Every failure is answered as its display text. Nothing is kept
// between calls; safe from any thread.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_result.h"
#include "desktop/pickers.h"
#include "dto/settings_records.h"
#include "platform/opener.h"
#include "settings/config.h"
#include "settings/settings_location.h"

namespace commands::settings {

using dto::settings::ConfigDto;
using dto::settings::DueWindowsDto;
using dto::settings::OverviewFiltersDto;
using dto::settings::SettingsInfoDto;

// The record as the front end sees it: every text unchanged (the tokens included), the day
// windows and the data version saturated into the 32-bit range.
ConfigDto config_to_dto(::settings::Config config);

// The normalised settings, the default data folder, the settings file's path (both as text,
// invalid UTF-8 as U+FFFD) and `current_data_dir` unchanged: the folder opened at start-up,
// which differs from the stored one after save_config until the next start. A missing settings
// file reads as the zero record and is not written.
CommandResult<SettingsInfoDto> get_info(const ::settings::SettingsLocation& location,
                                        std::string_view current_data_dir);

// Why `path` cannot be the data folder that the next start opens, or nullopt. The empty text
// (the default folder) and any absolute path of a folder that exists and can be written, or of
// one that can be made in the nearest folder above it that exists, can. Refused, as "cannot use
// {quoted path} as the data folder: {reason}": a path holding a NUL, a file: address, a path
// beginning with ~ or otherwise relative (start-up would take it from its working folder), a name
// in it longer than the system allows, a file (or a file on the way to it), a place in /proc,
// /sys or /dev or on another file system the kernel makes up, and a folder that cannot be
// written.
std::optional<std::string> data_folder_refusal(std::string_view path);

// Stores `json_data_dir` when data_folder_refusal accepts it (the empty text and missing folders
// included); else answers the refusal and the settings keep the folder they hold. The folder in
// use stays until the next start.
CommandResult<void> save_config(const ::settings::SettingsLocation& location,
                                std::string_view json_data_dir);

// Stores the three texts unchanged.
CommandResult<void> save_atlassian_config(const ::settings::SettingsLocation& location,
                                          std::string_view email, std::string_view jira_token,
                                          std::string_view confluence_token);

// Shows the folder picker "Select data directory" and waits for it: the chosen folder as text,
// "" when cancelled, or the picker's error text. Stores nothing.
CommandResult<std::string> pick_folder(commands::files::DialogHost& dialogs);

// The three filters of the normalised record: a word outside its table reads as "all", an empty
// text stays empty.
CommandResult<OverviewFiltersDto> get_overview_filters(
    const ::settings::SettingsLocation& location);

// Checks the priority filter first, then the resource type (each empty reads as "all"), and
// stores the project filter unchecked with the two words. A refused word stores nothing.
CommandResult<void> save_overview_filters(const ::settings::SettingsLocation& location,
                                          std::string_view project_filter,
                                          std::string_view resource_type,
                                          std::string_view priority_filter);

// Each stored window by the window rule: 0 or less gives 7, 2147483647 or more gives 2147483647,
// anything between stays.
CommandResult<DueWindowsDto> get_due_windows(const ::settings::SettingsLocation& location);

// Stores both counts unchanged, 0 and negative ones included.
CommandResult<void> save_due_windows(const ::settings::SettingsLocation& location,
                                     std::int32_t reminder_days, std::int32_t deadline_days);

// The stored project id, "" when none.
CommandResult<std::string> get_reminder_panel_project(const ::settings::SettingsLocation& location);

// Stores the project id unchanged; it is not compared with the existing projects.
CommandResult<void> save_reminder_panel_project(const ::settings::SettingsLocation& location,
                                                std::string_view project_id);

// "default", "neon" or "paper"; any other stored text, the empty one included, is "default".
CommandResult<std::string> get_theme(const ::settings::SettingsLocation& location);

// A name outside the theme table fails with "unknown theme {quoted name}" and stores nothing.
CommandResult<void> set_theme(const ::settings::SettingsLocation& location, std::string_view name);

// Opens the folder with the desktop's file manager without waiting for it. Only an existing
// folder is handed on: anything else fails with "could not open {path}: not a folder" and
// nothing is started.
CommandResult<void> reveal_folder(opener::Launcher& launcher, std::string_view path);

}  // namespace commands::settings
