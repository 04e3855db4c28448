#include "migration/data_paths.h"

#include <vector>

#include "json/path.h"

namespace migration {

namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

// The components of a path with either slash separating; empty and "." pieces carry no meaning
// for which folder is named, a leading separator does.
struct Components {
  bool rooted = false;
  std::vector<std::string_view> names;

  bool operator==(const Components&) const = default;
};

Components components_of(std::string_view path) {
  Components result;
  result.rooted = !path.empty() && is_separator(path.front());
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i])) {
      std::string_view piece = path.substr(start, i - start);
      if (!piece.empty() && piece != ".")
        result.names.push_back(piece);
      start = i + 1;
    }
  }
  return result;
}

}  // namespace

bool is_settings_file(const DataPaths& paths, std::string_view relative) {
  if (!gocompat::filepath::is_plain_element(gocompat::filepath::Flavour::Windows, relative))
    return false;
  if (!paths.settings_file)
    return false;
  Components settings = components_of(*paths.settings_file);
  if (settings.names.empty())
    return false;
  std::string_view name = settings.names.back();
  settings.names.pop_back();
  if (settings != components_of(paths.data_dir))
    return false;
  return name == relative;
}

}  // namespace migration
