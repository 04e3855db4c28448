#pragma once
// Raw JSON compaction: a stored JSON text is validated by the scanner and
// copied with whitespace outside strings dropped and `<`, `>`, `&`, U+2028,
// U+2029 escaped; member order, number texts and other escapes stay. Pure,
// apart from nothing: the scope check lives with the raw-JSON value type.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/error.h"

namespace gocompat::json::ser {

// Appends the compact form of `raw` to `out`; `null` when `raw` is absent.
// A text that does not scan fails with JsonError::Unsupported whose message
// is "RawMessage is not JSON ({scan error's display text})", appending nothing.
std::expected<void, JsonError> compact_raw_json(std::optional<std::string_view> raw,
                                                std::string& out);

// compact_raw_json into a new text.
std::expected<std::string, JsonError> raw_json_text(std::optional<std::string_view> raw);

}  // namespace gocompat::json::ser
