/*
 * Brings the data folder up to the latest version, reporting each stage to the page over a
 * channel. A run reads the settings and classifies the data; only outdated data goes on to a
 * safety backup, the steps, and then either the new version recorded or the backup restored.
 * needs_migration makes the same classification without changing data, to tell whether a run is
 * called for. Runs exclude one another through the migration lock in the state.
 */
#include "commands/migration.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <utility>

#include "dto/data_records.h"
#include "migration/backup.h"
#include "migration/data_version.h"
#include "migration/detect.h"
#include "migration/restore.h"
#include "migration/step_runner.h"
#include "settings/settings_store.h"

namespace commands::migration {

namespace {

namespace detect = ::migration::detect;
namespace backup = ::migration::backup;
using dto::data::MigrationEventDto;
using dto::data::ProgressDto;

// Clamps instead of casting: a plain cast would turn 2147483648 into -2147483648, while this gives
// 2147483647.
std::int32_t saturate(std::int64_t version) {
  if (version > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (version < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(version);
}

::migration::DataPaths data_paths(const AppState& state) {
  return {state.data_dir, state.settings_location.file};
}

// Turns events into JSON and sends them on a borrowed channel, which must outlive the sender.
class EventSender {
 public:
  explicit EventSender(Channel& channel) : channel_(channel) {}
  void operator()(MigrationEventDto event) const { send(std::move(event)); }

 private:
  // A page that has gone away fails nothing here; the run goes on to its end.
  void send(MigrationEventDto event) const { channel_.send(event.to_json()); }
  Channel& channel_;
};

// Prints the failure to record the version the way every caller has it in its
// log.
std::string record_failure(const ::settings::SettingsError& error) {
  const std::string text = error.display();
  std::fprintf(stderr, "settings: failed to persist data version: %s\n", text.c_str());
  return text;
}

// The caller holds the migration lock. Each return comes after a closing event: Refused, Done,
// RolledBack or Error. Of these only Error is also returned as an error; a refusal or a completed
// rollback counts as a normal end, so a caller that needs the outcome must look at the events.
CommandResult<void> run_locked(const AppState& state, const EventSender& send,
                               std::span<const ::migration::MigrationStep> steps) {
  send(MigrationEventDto{MigrationEventDto::Start{}});

  auto config = ::settings::read_config(state.settings_location);
  if (!config) {
    send({MigrationEventDto::Refused{"Ordelin cannot read its settings: " +
                                     config.error().display()}});
    return {};
  }
  ::settings::normalize_config(*config, state.settings_location);
  // The version before the run: it decides the state, goes into the backup's manifest and is where
  // the steps start from.
  const std::int64_t stored = config->data_version;
  const ::migration::DataPaths paths = data_paths(state);

  auto data_state = detect::detect_data_state(stored, paths);
  if (!data_state) {
    if (const auto* invalid =
            std::get_if<detect::DetectError::InvalidVersion>(&data_state.error().value)) {
      send({MigrationEventDto::Refused{
          "Ordelin can't tell which version this data is from: dataVersion in "
          "settings.json is " +
          std::to_string(invalid->version) +
          ", which no version of Ordelin writes. Nothing was changed."}});
    } else {
      // std::get throws if the error is of another kind, so a new DetectError alternative needs
      // its own branch.
      const auto& unreadable =
          std::get<detect::DetectError::FolderUnreadable>(data_state.error().value);
      send({MigrationEventDto::Refused{"Ordelin cannot read its data folder: " +
                                       unreadable.error.display()}});
    }
    return {};
  }
  switch (*data_state) {
    case detect::DataState::Fresh:
      // Nothing is at stake in a fresh folder: a failed save only means the next
      // start asks again and finds it fresh again.
      if (auto recorded = ::settings::update_data_version(state.settings_location,
                                                          ::migration::LATEST_DATA_VERSION);
          !recorded)
        record_failure(recorded.error());
      send({MigrationEventDto::Done{saturate(::migration::LATEST_DATA_VERSION)}});
      return {};
    // Nothing is written here: the stored version is already the right one.
    case detect::DataState::Current:
      send({MigrationEventDto::Done{saturate(stored)}});
      return {};
    // The one state that goes on to the backup and the steps below.
    case detect::DataState::Outdated:
      break;
  }

  const std::optional<std::string> backups_dir = config->backups_dir;
  const auto manifest = backup::new_manifest(state.clock->now(), stored);
  // What a run killed while it wrote its safety backup left is no backup.
  backup::remove_abandoned_temporaries(backup::safety_backup_dir(paths.data_dir));
  auto archive = backup::create_backup(paths, backup::safety_backup_dir(paths.data_dir), manifest,
                                       *state.clock, backups_dir);
  // Without a backup there is no way back, so the run stops before the first step and leaves the
  // stored version as it was.
  if (!archive) {
    const std::string text = archive.error().display();
    send({MigrationEventDto::Error{text}});
    return std::unexpected(text);
  }
  // Sent before the first step, so the page knows where the backup is even if the run is cut short
  // later.
  send({MigrationEventDto::BackedUp{*archive}});

  auto reached = ::migration::runner::run_steps(
      steps, stored, paths, *state.id_generator,
      [&](const ::migration::runner::StepProgress& progress) {
        send({MigrationEventDto::Progress{ProgressDto{progress.step_index, progress.step_count,
                                                      progress.version, progress.description}}});
      });
  if (reached) {
    // The data is upgraded now; an old version left in the settings would have
    // the next start run the steps again over it, so this failure is the run's,
    // not a footnote.
    if (auto recorded = ::settings::update_data_version(state.settings_location, *reached);
        !recorded) {
      // The data is not rolled back here: the steps succeeded and just the record of them failed.
      const std::string text = record_failure(recorded.error());
      send({MigrationEventDto::Error{text}});
      return std::unexpected(text);
    }
    send({MigrationEventDto::Done{saturate(*reached)}});
    return {};
  }

  const std::string failure = reached.error().display();
  // Undoes whatever the steps changed before one of them failed. No new version is recorded on
  // this path.
  auto restored = backup::restore_backup(paths, *archive, backups_dir);
  if (restored) {
    send({MigrationEventDto::RolledBack{"migration failed: " + failure +
                                        " \u2014 data restored from backup at " + *archive}});
    return {};
  }
  // Both failures go into the text along with the backup's path, because the data may now be half
  // changed and the backup is what is left to recover from.
  const std::string text = "migration failed (" + failure + ") and rollback failed (" +
                           restored.error().display() + ") \u2014 backup preserved at " + *archive;
  send({MigrationEventDto::Error{text}});
  return std::unexpected(text);
}

}  // namespace

// True also when the settings or the data folder cannot be read: the run then meets the same
// failure and tells the page about it as Refused. A fresh folder counts as well, since its version
// has yet to be recorded.
bool needs_migration(const AppState& state) {
  auto config = ::settings::read_config(state.settings_location);
  if (!config)
    return true;
  ::settings::normalize_config(*config, state.settings_location);
  auto data_state = detect::detect_data_state(config->data_version, data_paths(state));
  return !data_state || *data_state != detect::DataState::Current;
}

CommandResult<void> run_migration(const AppState& state, Channel& events,
                                  std::span<const ::migration::MigrationStep> steps) {
  // Held for the whole run. A second run waits here and reads the settings afterwards, so after a
  // successful first run it finds the data current and just reports Done.
  std::lock_guard lock(state.migration_lock);
  EventSender send(events);
  auto result = run_locked(state, send, steps);
  // run_locked hands failures back as values, so the channel is ended after a failed run too, and
  // after its last event.
  events.end();
  return result;
}

}  // namespace commands::migration
