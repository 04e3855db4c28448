#pragma once
// The pair of paths that all migration and backup work is given, and the test that keeps the
// settings file out of everything that work counts, walks, archives or deletes.

#include <optional>
#include <string>
#include <string_view>

namespace migration {

struct DataPaths {
  std::string data_dir{};
  // When absent, no file counts as the settings file.
  std::optional<std::string> settings_file{};
};

// True when `relative` (a path below the data folder) names the settings file: it is exactly one
// plain name, the settings file's folder is the data folder (compared component by component,
// either slash separating, a trailing separator ignored, letter case counting) and the names are
// equal byte for byte. Pure; thread-safe.
bool is_settings_file(const DataPaths& paths, std::string_view relative);

}  // namespace migration
