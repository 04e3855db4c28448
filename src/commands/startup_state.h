#pragma once
// The first half of start-up, shared by the program and the test tools so that both find the
// settings and open the data the same way: locate and load the settings, report each settings
// problem on standard error as "settings: {} (using defaults where needed)", create the one clock
// and id generator of the process, and open AppState over the settings' data folder.
//
// Call once per process, before any command runs.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "commands/state.h"
#include "settings/settings_location.h"
#include "settings/words.h"

namespace commands {

// What start-up takes from the settings.
struct StartupSettings {
  ::settings::SettingsLocation location;
  // The saved theme, for the window's colour before the page paints.
  ::settings::Theme theme = ::settings::Theme::Default;
  // The data folder to open: the settings' jsonDataDir after normalisation, never empty.
  std::string data_dir;
  // The stored data version: below the current one, the data folder is left as found until it
  // has been looked at (and backed up) for its upgrade.
  std::int64_t data_version = 0;
};

struct StartupState {
  std::unique_ptr<AppState> state;
  ::settings::Theme theme = ::settings::Theme::Default;
};

// Locates and loads the settings (writing them back when normalising changed them) and reports
// their problems. Never fails.
StartupSettings load_startup_settings();

// Opens AppState over the data folder of `settings`, with `clock` as the one clock of the process
// (the program always takes the system clock; only test tools give another), after completing
// a restore that a kill interrupted while it swapped its files in. Fails with "storage: {}"
// around the store's text when the data cannot be opened, or the restore's when it cannot be
// completed.
std::expected<StartupState, std::string> open_startup_state(
    StartupSettings settings,
    std::shared_ptr<const store::Clock> clock = std::make_shared<store::SystemClock>());

// Both of the above, in order.
std::expected<StartupState, std::string> open_startup_state();

}  // namespace commands
