#pragma once
// RawJson: a JSON text kept exactly as it was read (spacing, member order, escapes and number
// texts included) and written back compacted. Records hold it as std::optional<RawJson>: absent
// is distinct from present, and a present value may hold the text `null`.

#include <expected>
#include <optional>
#include <span>
#include <string>

#include "json/decode.h"
#include "json/error.h"
#include "json/scanner.h"

namespace gocompat::json {

struct RawJson {
  std::string text;

  friend bool operator==(const RawJson&, const RawJson&) = default;
};

// Appends the compacted text of `value` (`null` when absent). Only allowed inside the calling
// thread's writing scope: outside it fails with JsonError::Custom
// "RawJson is written only by gocompat". A text that is not JSON fails with
// JsonError::Unsupported "RawMessage is not JSON ({scan error})" and appends nothing.
std::expected<void, JsonError> append_raw_json(std::string& out,
                                               const std::optional<RawJson>& value);

// The effective raw text of a field: the exact input span of its LAST occurrence, whatever its
// kind (a null member gives a present RawJson holding `null`). Never fails on valid input; the
// same in both passes.
// REQUIRES: !occurrences.empty() (else Custom "a history holds at least one occurrence"), and
// no pointer is null.
std::expected<RawJson, JsonError> read_raw_json_occurrences(
    std::span<const ScannedValue* const> occurrences);

// The record-field steps under their own names.
inline std::expected<void, JsonError> encode_raw_json(std::string& out,
                                                      const std::optional<RawJson>& value) {
  return append_raw_json(out, value);
}
std::expected<RawJson, JsonError> decode_raw_json(const de::History& history);

}  // namespace gocompat::json
