/*
 * Finds the user's home, configuration and data folders: the XDG variables come first, then fixed
 * places below home, which itself comes from HOME or else the password database. The folders are
 * neither created nor checked for existence.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace platform {
namespace {

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0')
    return std::nullopt;
  return std::string(value);
}

std::optional<std::string> absolute_env(const char* name) {
  auto value = env_text(name);
  // A relative value counts as unset; front() needs the non-empty text that env_text guarantees.
  if (!value || value->front() != '/')
    return std::nullopt;
  return value;
}

std::optional<std::string> below_home(std::string_view rest) {
  auto home = home_folder();
  if (!home)
    return std::nullopt;
  // A home of "/" gives "/.config", not "//.config".
  if (home->back() != '/')
    home->push_back('/');
  home->append(rest);
  return home;
}

}  // namespace

std::optional<std::string> home_folder() {
  if (auto home = env_text("HOME"))
    return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it has no limit to suggest.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives 0 with a null result, so both are tested.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0')
    return std::nullopt;
  return std::string(found->pw_dir);
}

std::optional<std::string> user_config_folder() {
  if (auto folder = absolute_env("XDG_CONFIG_HOME"))
    return folder;
  return below_home(".config");
}

std::optional<std::string> user_data_folder() {
  if (auto folder = absolute_env("XDG_DATA_HOME"))
    return folder;
  return below_home(".local/share");
}

}  // namespace platform
