#pragma once
// The per-user folders of the desktop: where a program keeps its
// configuration (roams with the user) and its local data (stays on this
// machine). Read from the environment on every call; nothing is cached.

#include <optional>
#include <string>

namespace platform {

// The user's home folder: $HOME when set and not empty, else the home folder
// of the password database's entry for the real user id; none when neither
// gives one. Thread-safe as long as nobody changes the environment meanwhile.
std::optional<std::string> home_folder();

// The base folder for configuration files: $XDG_CONFIG_HOME when it is an
// absolute path, else home_folder() + "/.config"; none without a home folder.
// A relative $XDG_CONFIG_HOME is ignored, as the desktop's folder rules ask.
std::optional<std::string> user_config_folder();

// The base folder for local data files: $XDG_DATA_HOME when it is an absolute
// path, else home_folder() + "/.local/share"; none without a home folder.
std::optional<std::string> user_data_folder();

}  // namespace platform
