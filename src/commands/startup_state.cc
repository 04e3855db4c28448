/*
 * Takes the process from its saved settings to an open AppState in two steps. The first loads the
 * settings and prints their warnings without stopping; the second finishes or clears what a killed
 * run left in the data folder and only then opens the stores. StartupSettings carries the outcome
 * of the first step into the second, which moves its strings on.
 */
#include "commands/startup_state.h"

#include <cstdio>
#include <utility>

#include "migration/backup.h"
#include "migration/data_version.h"
#include "migration/restore_swap.h"
#include "settings/settings_store.h"

namespace commands {

StartupSettings load_startup_settings() {
  ::settings::SettingsLocation location = ::settings::settings_path();
  ::settings::LoadedSettings loaded = ::settings::load_settings(location);
  for (const ::settings::SettingsError& problem : loaded.warnings) {
    const std::string text = problem.display();
    std::fprintf(stderr, "settings: %s (using defaults where needed)\n", text.c_str());
  }
  const ::settings::Theme theme = ::settings::theme_index(loaded.config);
  return StartupSettings{std::move(location), theme, std::move(loaded.config.json_data_dir),
                         loaded.config.data_version};
}

std::expected<StartupState, std::string> open_startup_state(
    StartupSettings settings, std::shared_ptr<const store::Clock> clock) {
  // A restore killed while it swapped its files in is completed before anything reads the data.
  if (auto finished = ::migration::backup::finish_interrupted_restore(settings.data_dir); !finished)
    return std::unexpected("storage: " + finished.error().display());
  // Safety backups a killed migration was writing are never finished.
  ::migration::backup::remove_abandoned_temporaries(
      ::migration::backup::safety_backup_dir(settings.data_dir));
  // Clearing temporaries is switched on only when the stored version has reached
  // LATEST_DATA_VERSION; an older folder is opened with it off.
  const store::OpenOptions store_options{.clear_temporaries = settings.data_version >=
                                                              ::migration::LATEST_DATA_VERSION};
  // data_dir is given up here, so the restore and backup steps that read it have to stay above.
  auto state =
      AppState::create(std::move(settings.location), std::move(settings.data_dir), std::move(clock),
                       std::make_shared<store::RandomIds>(), store_options);
  if (!state)
    return std::unexpected("storage: " + state.error());
  return StartupState{std::move(*state), settings.theme};
}

std::expected<StartupState, std::string> open_startup_state() {
  return open_startup_state(load_startup_settings());
}

}  // namespace commands
