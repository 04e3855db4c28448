#pragma once
// The first half of start-up, shared by the program and the test tools so that both find the
// settings and open the data the same way: locate and load the settings, report each settings
// problem on standard error as "settings: {} (using defaults where needed)", create the one clock
// and id generator of the process, and open AppState over the settings' data folder.
//
// Call once per process, before any command runs.

#include <expected>
#include <memory>
#include <string>

#include "commands/state.h"
#include "settings/words.h"

namespace commands {

struct StartupState {
  std::unique_ptr<AppState> state;
  // The saved theme, for the window's colour before the page paints.
  ::settings::Theme theme = ::settings::Theme::Default;
};

// Fails with "storage: {}" around the store's text when the data cannot be opened.
std::expected<StartupState, std::string> open_startup_state();

}  // namespace commands
