#include "commands/startup_state.h"

#include <cstdio>
#include <utility>

#include "settings/settings_location.h"
#include "settings/settings_store.h"

namespace commands {

std::expected<StartupState, std::string> open_startup_state() {
  ::settings::SettingsLocation location = ::settings::settings_path();
  ::settings::LoadedSettings loaded = ::settings::load_settings(location);
  for (const ::settings::SettingsError& problem : loaded.warnings) {
    const std::string text = problem.display();
    std::fprintf(stderr, "settings: %s (using defaults where needed)\n", text.c_str());
  }
  const ::settings::Theme theme = ::settings::theme_index(loaded.config);
  std::string data_dir = loaded.config.json_data_dir;

  auto state = AppState::create(std::move(location), std::move(data_dir),
                                std::make_shared<store::SystemClock>(),
                                std::make_shared<store::RandomIds>());
  if (!state)
    return std::unexpected("storage: " + state.error());
  return StartupState{std::move(*state), theme};
}

}  // namespace commands
