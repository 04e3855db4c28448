#pragma once
// The settings file on disk: reading it afresh on every call (nothing is
// cached), completing a record with the default folders, loading and
// repairing it once at start-up, saving it so that the file is always the old
// or the new version in full, and changing single fields by one
// read-change-save under SETTINGS_LOCK.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/codec.h"
#include "settings/config.h"
#include "settings/settings_error.h"
#include "settings/settings_location.h"
#include "settings/words.h"

namespace settings {

// The record in the settings file, exactly as stored (not normalised): the
// zero record when the file does not exist (nothing is written); Io "reading"
// when it exists but cannot be read; Parse with the file's path when it is no
// valid settings document. Protected tokens are opened with the location's
// key; one that does not open reads as empty and, when `problems` is given,
// is reported there as a Message naming the file and the field (never the
// token). Takes no lock; sees the old or the new file whole.
SettingsResult<Config> read_config(const SettingsLocation& location,
                                   std::vector<SettingsError>* problems = nullptr);

// Fills an empty jsonDataDir and backupsDir with the default folders and
// turns a non-empty resource type or priority filter outside its word table
// into "all". Returns whether anything changed. Nothing else is touched.
bool normalize_config(Config& config, const SettingsLocation& location);

// The outcome of the start-up load: the record to use and its warnings in the
// order they arose.
struct LoadedSettings {
  Config config;
  std::vector<SettingsError> warnings;
};

// Under SETTINGS_LOCK: reads, normalises, and saves when normalising changed
// the record (a failed save becomes a Persist warning). A file that cannot be
// read or parsed gives its error as a warning and the normalised zero record,
// and is left as it was. Tokens that do not open are warnings too. Never fails.
LoadedSettings load_settings(const SettingsLocation& location);

// Replaces the settings file with `config` in one step: the bytes go to a new
// temporary file ".settings-{pid}-{nanoseconds}-{n}.json" (mode 0600) in the
// target's folder (created with mode 0700 when missing), are flushed, and the
// file is renamed over the target. The target is the settings file's
// canonical path, or, for a link whose target does not exist yet, the link's
// target: the link stays a link. On failure the settings file is unchanged
// and no temporary file is left. Takes no lock: callers hold SETTINGS_LOCK.
SettingsResult<void> save_settings(const SettingsLocation& location, const Config& config);

// The update operations: each takes SETTINGS_LOCK, reads the file (a failed
// read is returned and nothing is written; a missing file reads as the zero
// record), sets its fields unchecked and without normalising, and saves. A
// stored token that does not open (its key is gone) stays in the file as it
// was stored until a new, non-empty token is given for it; the start-up load
// keeps it the same way.
SettingsResult<void> update_atlassian_credentials(const SettingsLocation& location,
                                                  std::string_view email,
                                                  std::string_view jira_token,
                                                  std::string_view confluence_token);
SettingsResult<void> update_theme(const SettingsLocation& location, Theme theme);
SettingsResult<void> update_overview_filters(const SettingsLocation& location,
                                             std::string_view project_filter,
                                             ResourceTypeFilter resource_type,
                                             PriorityFilter priority_filter);
SettingsResult<void> update_backups_dir(const SettingsLocation& location, std::string_view dir);
SettingsResult<void> update_data_dir(const SettingsLocation& location, std::string_view dir);
SettingsResult<void> update_due_windows(const SettingsLocation& location,
                                        std::int32_t reminder_days, std::int32_t deadline_days);
SettingsResult<void> update_data_version(const SettingsLocation& location, std::int64_t version);
SettingsResult<void> update_reminder_panel_project(const SettingsLocation& location,
                                                   std::string_view project_id);

namespace detail {
// save_settings with the save's time given, so that tests can take the
// temporary names beforehand, and with the stored texts of tokens that did
// not open, which an empty token of `config` leaves in the file unchanged.
SettingsResult<void> save_settings_at(const SettingsLocation& location, const Config& config,
                                      std::uint64_t nanoseconds,
                                      const codec::KeptTokens& kept = {});
}  // namespace detail

}  // namespace settings
