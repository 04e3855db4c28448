#pragma once
// Where the settings file lies, and the folders derived from it.

#include <string>

namespace settings {

// Built once at start-up by settings_path() and passed to every operation of
// the settings store. Paths are the system's byte paths, not necessarily
// valid UTF-8.
struct SettingsLocation {
  std::string file;    // the settings file, "settings.json" inside `folder`
  std::string folder;  // the settings folder
  // The per-user key that protects the tokens, in the local data folder and
  // never in the settings or data folder; empty when this machine offers no
  // local data folder, and then tokens cannot be protected.
  std::string token_key_file;

  friend bool operator==(const SettingsLocation&, const SettingsLocation&) = default;
};

// The settings folder is "brindlecastward" under $APPDATA when that is set and
// not empty, else under the user's configuration folder ($XDG_CONFIG_HOME,
// else ~/.config), else the relative path "brindlecastward" in the current
// folder. The token key is "brindlecastward/token.key" under the user's local
// data folder ($XDG_DATA_HOME, else ~/.local/share), or
// "brindlecastward-key/token.key" there when the first would lie inside the
// settings folder. Never fails; reads the environment on every call.
SettingsLocation settings_path();

// The settings folder as text (invalid UTF-8 as U+FFFD): the default data folder.
std::string default_data_dir(const SettingsLocation& location);

// The settings folder as text followed by "-backups": the default backups folder.
std::string default_backups_dir(const SettingsLocation& location);

}  // namespace settings
