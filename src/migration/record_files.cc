/*
 * Reads, writes and lists JSON record files, turning failures of the codec and of the file system
 * into a MigrationError with the path concerned. A step can rewrite a record at once through
 * `write_json_object`, or queue texts with `RecordBatch::put` and replace the files together in
 * `write_all`. In both ways the text is encoded before any file is touched, and an absent object
 * is written as null.
 */
#include "migration/record_files.h"

#include <utility>

#include "store/fs.h"

namespace migration::steps {

// There are two levels of result: the outer one tells failure from success, the inner one a null
// file from an object. Callers must check both before using the object.
std::expected<std::optional<JsonObject>, MigrationError> read_json_object(std::string_view path) {
  auto text = store::fs::read_file(path);
  if (!text)
    return std::unexpected(MigrationError::io(std::string(path), text.error()));
  auto object = codec::read_object(*text);
  if (!object)
    return std::unexpected(MigrationError::decode(std::string(path), std::move(object.error())));
  return std::move(*object);
}

std::expected<void, MigrationError> write_json_object(std::string_view path,
                                                      const std::optional<JsonObject>& object) {
  auto text = object ? codec::encode_object(*object) : codec::encode_value(gocompat::json::GoAny());
  if (!text)
    return std::unexpected(MigrationError::encode(std::string(path), std::move(text.error())));
  auto written = store::fs::write_atomic(path, *text);
  if (!written) {
    // A temporary left behind would be archived by the next backup; it holds nothing the
    // record file needs.
    (void)store::fs::remove_file(store::fs::temporary_path(path));
    return std::unexpected(MigrationError::io(std::string(path), written.error().error));
  }
  return {};
}

std::expected<void, MigrationError> RecordBatch::put(std::string path,
                                                     const std::optional<JsonObject>& object) {
  auto text = object ? codec::encode_object(*object) : codec::encode_value(gocompat::json::GoAny());
  if (!text)
    return std::unexpected(MigrationError::encode(std::move(path), std::move(text.error())));
  // The index taken here is the place the new entry will get, so this must run before the push.
  // Putting a, b and a again gives a index 0 and b index 1, and the third call only replaces the
  // text at 0. `path` is copied into the map and moved from only afterwards.
  auto [at, first] = index_of_path_.try_emplace(path, files_.size());
  if (first)
    files_.push_back({std::move(path), std::move(*text)});
  else
    files_[at->second].text = std::move(*text);
  return {};
}

// Files are passed on in the order of their first `put`. The queue isn't emptied, so a second call
// would write the same files again.
std::expected<void, MigrationError> RecordBatch::write_all() {
  std::vector<store::fs::BatchFile> batch;
  batch.reserve(files_.size());
  for (const File& file : files_)
    batch.push_back({file.path, file.text});
  auto written = store::fs::write_atomic_batch(batch);
  if (written)
    return {};
  // The failure names a file's temporary, the file itself or its folder: report the file, as a
  // single rewrite does.
  const store::fs::AtomicWriteError& error = written.error();
  // Stays as reported when no queued file matches.
  std::string concerned = error.path;
  for (const File& file : files_) {
    // The last test compares folders: for /d/tasks/a.json the right side is /d/tasks/, with its
    // slash. A folder failure is thus reported under the first queued file of that folder.
    if (error.path == file.path || error.path == store::fs::temporary_path(file.path) ||
        store::fs::join_native(error.path, "") == file.path.substr(0, file.path.rfind('/') + 1)) {
      concerned = file.path;
      break;
    }
  }
  // A temporary left behind would be archived by the next backup; it holds nothing the record
  // files need.
  for (const File& file : files_)
    (void)store::fs::remove_file(store::fs::temporary_path(file.path));
  return std::unexpected(MigrationError::io(std::move(concerned), error.error));
}

MigrationError null_file_error(std::string_view path) {
  return MigrationError::text(std::string(path), "the file holds null");
}

std::expected<std::optional<std::vector<std::string>>, MigrationError> list_json_files(
    std::string_view folder) {
  auto names = store::fs::list_json_names(folder);
  if (!names)
    return std::unexpected(MigrationError::io(std::string(folder), names.error()));
  return std::move(*names);
}

// A missing key, a value that isn't text and a stored "" all give the same result, so callers
// can't tell them apart.
std::string string_field(const JsonObject& object, std::string_view key) {
  auto found = object.find(key);
  if (found == object.end())
    return {};
  if (const std::string* text = found->second.as_string())
    return *text;
  return {};
}

std::string string_field(const std::optional<JsonObject>& object, std::string_view key) {
  return object ? string_field(*object, key) : std::string();
}

}  // namespace migration::steps
