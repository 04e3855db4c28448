#pragma once
// The file operations with which the migration steps read and rewrite record files as plain
// JSON objects. Every failure is a MigrationError carrying the path concerned. None takes a
// lock: the steps run alone, under the migration command's lock.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "migration/codec.h"
#include "migration/migration_error.h"

namespace migration::steps {

// The object held in the file at `path`, or nullopt when the file holds null. Fails with Io
// when the file cannot be read, Decode when its text is not JSON or not an object.
std::expected<std::optional<JsonObject>, MigrationError> read_json_object(std::string_view path);

// Replaces the file at `path` with `object` in the stored form (or the text null when absent).
// The new text goes to `path` + ".tmp", is flushed and renamed over the file, so that a crash
// leaves either the old record whole or the new one whole, never a cut record that a later
// rollback could archive or restore. Fails with Encode (nothing written) or Io; on failure the
// temporary file is removed when possible and the old file is untouched unless the rename
// itself succeeded.
std::expected<void, MigrationError> write_json_object(std::string_view path,
                                                      const std::optional<JsonObject>& object);

// The rewrites of one step, made together at its end. `put` encodes a file's new text at once
// (Encode with the path, nothing queued); a later put of the same path takes its place.
// `write_all` then replaces every queued file in one store::fs::write_atomic_batch: each new
// text goes to its path + ".tmp" and is flushed, only then is each renamed over its file, and
// each folder is flushed once. So a crash, or a failure part-way, leaves every file whole, old or
// new, and no file is replaced before every new text is durable. A failure is Io with the path
// of the file concerned; the temporaries are removed where possible. One thread at a time.
class RecordBatch {
 public:
  std::expected<void, MigrationError> put(std::string path,
                                          const std::optional<JsonObject>& object);
  std::expected<void, MigrationError> write_all();

 private:
  struct File {
    std::string path;
    std::string text;
  };
  std::vector<File> files_;
  std::unordered_map<std::string, std::size_t> index_of_path_;
};

// Text "the file holds null" at `path`: a step that must change a record whose file holds null.
MigrationError null_file_error(std::string_view path);

// The full paths of the record files of `folder` in name order: entries that are not folders,
// whose names do not begin with "." and end in ".json". nullopt when the folder does not exist
// (the step has nothing to do); any other listing failure is Io with the folder's path.
std::expected<std::optional<std::vector<std::string>>, MigrationError> list_json_files(
    std::string_view folder);

// The text of `key` when `object` is present and the value is text; "" otherwise.
std::string string_field(const std::optional<JsonObject>& object, std::string_view key);
std::string string_field(const JsonObject& object, std::string_view key);

}  // namespace migration::steps
