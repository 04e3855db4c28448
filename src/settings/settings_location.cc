#include "settings/settings_location.h"

#include <cstdlib>
#include <string_view>

#include "json/text.h"
#include "platform/user_folders.h"

namespace settings {
namespace {

constexpr std::string_view kFolderName = "brindlecastward";
constexpr std::string_view kKeyFolderName = "brindlecastward-key";

// A separator only when the left part is not empty and does not end in one.
std::string join(std::string left, std::string_view right) {
  if (!left.empty() && left.back() != '/')
    left.push_back('/');
  left.append(right);
  return left;
}

}  // namespace

SettingsLocation settings_path() {
  std::string base;
  if (const char* appdata = std::getenv("APPDATA"); appdata != nullptr && *appdata != '\0')
    base = appdata;
  else if (auto config = platform::user_config_folder())
    base = std::move(*config);
  SettingsLocation location;
  location.folder = join(std::move(base), kFolderName);
  location.file = join(location.folder, "settings.json");
  if (auto data = platform::user_data_folder()) {
    location.token_key_file = join(join(*data, kFolderName), "token.key");
    // When the settings folder is the local data folder too (APPDATA pointing
    // there), the key would sit beside the tokens it protects, and in every
    // backup of the default data folder: it moves to a sibling folder.
    if (location.token_key_file.starts_with(join(location.folder, "")))
      location.token_key_file = join(join(std::move(*data), kKeyFolderName), "token.key");
  }
  return location;
}

std::string default_data_dir(const SettingsLocation& location) {
  return gocompat::strings::to_valid_utf8(location.folder);
}

std::string default_backups_dir(const SettingsLocation& location) {
  return default_data_dir(location) + "-backups";
}

}  // namespace settings
