#pragma once
// Ownership of the ZIP library's archive handle, and the library's errors as MigrationError.
// Internal to the backup code.

#include <zip.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "migration/migration_error.h"

namespace migration::backup::detail {

// Discards the archive (writing nothing) unless it was released.
class ZipHandle {
 public:
  explicit ZipHandle(zip_t* archive) : archive_(archive) {}
  ZipHandle(const ZipHandle&) = delete;
  ZipHandle& operator=(const ZipHandle&) = delete;
  ~ZipHandle() {
    if (archive_ != nullptr)
      zip_discard(archive_);
  }

  zip_t* get() const { return archive_; }
  // Gives up ownership (after zip_close succeeded, the handle is gone).
  void release() { archive_ = nullptr; }

 private:
  zip_t* archive_;
};

// A library error at `path`: the system error when the library failed on a file, else its text.
inline MigrationError zip_failure(const std::string& path, zip_error_t* error) {
  if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
    return MigrationError::io(
        path, std::error_code(zip_error_code_system(error), std::system_category()));
  return MigrationError::text(path, zip_error_strerror(error));
}

}  // namespace migration::backup::detail
