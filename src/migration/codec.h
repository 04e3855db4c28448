#pragma once
// The migration's own reading and writing of data files. Older data is read with today's record
// shapes where a whole record is wanted (tasks, a project's owner) and as a plain object where a
// step changes keys. Objects are always written with their keys in byte order, indented by two
// spaces, without a line feed at the end. Pure functions of their input; safe from any number of
// threads; deep nesting never exhausts the calling thread's stack.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/error.h"
#include "json/go_any.h"
#include "store/records.h"

namespace migration {

// A JSON object as a map from key to value, held and written in the byte order of its keys.
using JsonObject = gocompat::json::GoAnyMap;

namespace codec {

// The one field of a project file that the deadline step needs.
struct Owner {
  std::string project_id{};

  friend bool operator==(const Owner&, const Owner&) = default;
};

// The whole task held in `text`, read as the record store reads task files: unknown keys
// skipped, keys matched by their fold, repeated keys merged. A top-level null gives a task whose
// fields are all zero. Fails with the first JsonError of the checking pass.
std::expected<domain::Task, gocompat::json::JsonError> read_task(std::string_view text);

// The object held in `text`, or nullopt for a top-level null. Members in document order, a
// repeated key replacing the earlier value; every number must be a finite double. Any other
// top-level kind fails with "cannot read {kind} into map".
std::expected<std::optional<JsonObject>, gocompat::json::JsonError> read_object(
    std::string_view text);

// The `projectId` of a project file, or nullopt for a top-level null. Missing or null gives the
// empty text; a value that is not text fails with "cannot read {kind} into string"; a top-level
// value that is not an object fails with "cannot read {kind} into struct".
std::expected<std::optional<Owner>, gocompat::json::JsonError> read_owner(std::string_view text);

// Appends the compact text of `value` (keys in byte order) inside the writer scope. Fails with
// JsonError::Unsupported for a NaN or infinite number; `out` is then to be discarded.
std::expected<void, gocompat::json::JsonError> serialize_go_any(std::string& out,
                                                                const gocompat::json::GoAny& value);

// The file text of `object` / `value`: compact text re-indented by two spaces, no final line
// feed. No text is returned with an error.
std::expected<std::string, gocompat::json::JsonError> encode_object(const JsonObject& object);
std::expected<std::string, gocompat::json::JsonError> encode_value(
    const gocompat::json::GoAny& value);

}  // namespace codec
}  // namespace migration
