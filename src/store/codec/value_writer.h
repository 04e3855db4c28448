#pragma once
// The list and map writers behind the field steps, and the record-field forms of the dialect's
// own value types. Each takes the value and the output text, appends the value's compact JSON
// and returns success or the JsonError of the first element that fails (the text then holds a
// partial write that the caller discards). Node entries are written under the stack guard, so
// node trees of any depth the scanner admits are written without exhausting the stack; free
// values are written by the dialect without recursion. Thread safety: no shared state.

#include <optional>
#include <string>
#include <vector>

#include "json/go_any.h"
#include "json/go_time.h"
#include "json/raw_json.h"
#include "json/writer.h"
#include "store/records.h"

namespace store::codec::value {

using WriteResult = gocompat::json::ser::WriteResult;

// `[`, each entry as its node object or `null` for an absent entry, `]`.
WriteResult encode_node_array(const domain::NodeList& nodes, std::string& out);
WriteResult encode_checklist_array(const std::vector<domain::ChecklistItem>& items,
                                   std::string& out);
WriteResult encode_topic_link_array(const std::vector<domain::TopicLink>& links, std::string& out);
// An array of JSON strings (a task's dependsOn). Never fails.
WriteResult encode_string_array(const std::vector<std::string>& texts, std::string& out);
// An array of JSON strings (a project's sections). Never fails.
WriteResult encode_section_array(const std::vector<std::string>& sections, std::string& out);
// One JSON object, entries in byte order of their keys, `{}` when empty. Fails with
// JsonError::Unsupported for a NaN or infinite number anywhere inside.
WriteResult encode_go_any_map(const gocompat::json::GoAnyMap& map, std::string& out);

// The record-field forms of the dialect's value types.
WriteResult encode_go_any(const gocompat::json::GoAny& value, std::string& out);
// Fails with JsonError::Custom carrying the instant error's display text.
WriteResult encode_go_time(const gocompat::json::GoTime& value, std::string& out);
// Only inside a writing scope; see json/raw_json.h.
WriteResult encode_raw_json(const std::optional<gocompat::json::RawJson>& value, std::string& out);

}  // namespace store::codec::value
