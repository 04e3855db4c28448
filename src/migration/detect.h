#pragma once
// What state the data folder is in before anything is migrated.

#include <cstdint>
#include <expected>
#include <string>
#include <variant>

#include "migration/data_paths.h"
#include "migration/migration_error.h"

namespace migration::detect {

enum class DataState { Fresh, Outdated, Current };

struct DetectError {
  struct InvalidVersion {
    std::int64_t version = 0;
  };
  // The listing that failed; its text is not part of display().
  struct FolderUnreadable {
    MigrationError error;
  };
  std::variant<InvalidVersion, FolderUnreadable> value;

  // "data version {} is not one any version writes" or
  // "cannot read the data folder to tell its version".
  std::string display() const;
};

// The state from the stored version: below 0 an error, 1 to 12 Outdated, 13 and above Current.
// Only for 0 is the data folder read: a missing folder is Fresh, and so is one that holds
// nothing but folders, the settings file (see is_settings_file) and the top-level "_backup"
// folder; any other file anywhere below it makes it Outdated. Every listing failure below the
// data folder is FolderUnreadable, unless a data file was met first. Never writes.
std::expected<DataState, DetectError> detect_data_state(std::int64_t stored_version,
                                                        const DataPaths& paths);

}  // namespace migration::detect
