#pragma once
// Fixture folders for the migration's tests: lay out a data folder from a table of relative
// paths and texts, and read back every file below it as the same kind of table. Test code only.

#include <filesystem>
#include <map>
#include <string>

#include "store/test_support.h"

namespace migration::testing {

using Files = std::map<std::string, std::string>;

inline void lay_out(const std::string& root, const Files& files) {
  for (const auto& [relative, text] : files)
    store::testing::put_file(root + "/" + relative, text);
}

// Every regular file below `root`, by relative path with "/" separators.
inline Files files_below(const std::string& root) {
  Files result;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file())
      continue;
    std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
    result[relative] = store::testing::file_text(entry.path().string()).value_or("<unreadable>");
  }
  return result;
}

}  // namespace migration::testing
