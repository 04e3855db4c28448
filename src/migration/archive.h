#pragma once
// A reading of a ZIP archive's central directory of our own, independent of the ZIP library, so
// that a restore can check every entry name before the library extracts anything and can refuse
// an archive that the library would read differently.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "migration/migration_error.h"

namespace migration::archive {

// One record of the central directory.
struct CentralEntry {
  std::string name;      // as stored, byte for byte (not decoded)
  bool is_link = false;  // made on a Unix system with the file type of a symbolic link

  friend bool operator==(const CentralEntry&, const CentralEntry&) = default;
};

// The entries of the archive at `path` in directory order, found from the end record whose
// comment runs exactly to the end of the file (ZIP64 end records followed when the 32-bit values
// are saturated and a locator is present). Every refusal is Text "not a zip archive: {reason}"
// with the archive path; a failed open or read is Io (anything but a regular file at `path` fails
// at once: a folder with "Is a directory", a FIFO or a device with "not a regular file"), a read
// that ends early Text "failed to fill whole buffer". Reads at most the last 65557 bytes and the
// directory itself. Thread-safe.
std::expected<std::vector<CentralEntry>, MigrationError> read_central_directory(
    std::string_view path);

}  // namespace migration::archive
