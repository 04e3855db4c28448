/*
 * Moves raw JSON text between records and output: writing hands the text, or its absence, to the
 * tagged newtype serializer, and reading copies the span of a field's last occurrence.
 */
#include "json/raw_json.h"

#include "json/type_tags.h"
#include "json/writer.h"

namespace gocompat::json {

std::expected<void, JsonError> append_raw_json(std::string& out,
                                               const std::optional<RawJson>& value) {
  // Only the dialect's own writers may embed raw text: any other writer would pass it on
  // unchecked.
  if (!ser::in_writer_scope())
    return std::unexpected(JsonError::custom(std::string(kRawJsonWrittenOnlyByDialect)));
  std::optional<std::string_view> bytes;
  if (value.has_value())
    bytes = value->text;
  return ser::serialize_newtype(out, kRawJsonTag, bytes);
}

std::expected<RawJson, JsonError> read_raw_json_occurrences(
    std::span<const ScannedValue* const> occurrences) {
  // This check must precede back(), which is undefined on an empty span; the caller gets an error
  // instead.
  if (occurrences.empty())
    return std::unexpected(JsonError::custom(std::string(de::kHistoryInvariant)));
  return RawJson{std::string(occurrences.back()->span)};
}

std::expected<RawJson, JsonError> decode_raw_json(const de::History& history) {
  return read_raw_json_occurrences(history.occurrences);
}

}  // namespace gocompat::json
