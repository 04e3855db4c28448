#pragma once
// Field value decoders of the stored records. Each takes a field's history (every value the
// file gave for the field, in document order, with the pass) and gives the field's value or the
// first JsonError. In the checking pass every occurrence is examined, those that a later one
// overrides included; in the building pass only those that make up the effective value:
//   - text, bool, numbers, instants: the last non-null occurrence; none gives the zero value;
//   - optional values: absent when the last occurrence is null, else built from the occurrences
//     after the last null;
//   - maps: the objects after the last null merged member by member, a later key replacing;
//   - lists: element i from the i-th elements of every array since the last null or empty
//     array, with the length of the last occurrence.
// The decoders that can lead to nesting (optional values, maps, lists, node entries) continue
// on a fresh stack segment when little stack is left; the *_on_new_stack functions are the part
// of each that follows its guard, which the guard runs on either stack with the same result.
// All are pure functions of the scanned tree and safe from any number of threads.
// REQUIRES (all): the history holds at least one occurrence and the scanned tree outlives it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "json/content_map.h"
#include "json/error.h"
#include "json/go_any.h"
#include "json/go_time.h"
#include "json/raw_json.h"
#include "store/codec/history.h"
#include "store/records.h"

namespace store::codec::value {

template <class T>
using Decoded = std::expected<T, gocompat::json::JsonError>;

// --- Plain values: every non-null occurrence must have the kind, the last non-null one counts.

// Strings, unquoted; none gives "". Kind error: "cannot read {} into string".
Decoded<std::string> decode_string(const History& history);
// Bools; none gives false. "cannot read {} into bool".
Decoded<bool> decode_bool(const History& history);
// Numbers read as signed 64-bit integers, every non-null one converted in document order after
// all kinds passed ("cannot read number 1.5 into int"); none gives 0.
Decoded<std::int64_t> decode_int(const History& history);
// Numbers read as finite doubles ("cannot read number 1e400 into float64"); none gives 0.0.
Decoded<double> decode_float(const History& history);

// --- The dialect's own value types.

// Instants: in the checking pass every non-null occurrence must be a quoted RFC 3339 text
// ("time: input is not a JSON string"); none gives 0001-01-01T00:00:00Z.
Decoded<gocompat::json::GoTime> decode_go_time(const History& history);
// Free values: the number check over every occurrence in the checking pass, then the last
// occurrence of any kind (null included).
Decoded<gocompat::json::GoAny> decode_go_any(const History& history);
// Raw JSON: the exact text of the last occurrence, whatever its kind; never fails.
Decoded<gocompat::json::RawJson> decode_raw_json(const History& history);

// --- Optional values: checking pass, the inner decoder over every non-null occurrence; building
// pass, over those after the last null; nothing selected gives absent without further checks.

Decoded<std::optional<std::string>> decode_opt_string(const History& history);
// The contextType of a reminder: exactly decode_opt_string; no word list is applied here.
Decoded<std::optional<std::string>> decode_opt_context_type(const History& history);
Decoded<std::optional<gocompat::json::GoTime>> decode_opt_time(const History& history);
// Absent, or a map that may be empty: {} and null stay apart.
Decoded<gocompat::json::ContentMap> decode_content_map(const History& history);
Decoded<std::optional<std::vector<std::string>>> decode_opt_section_list(const History& history);
// One entry of a node list: absent, or the node merged from the selected objects.
Decoded<std::optional<domain::Node>> decode_node(const History& history);

// --- Maps of free values: every non-null occurrence must be an object ("map"); members are
// decoded in document order, keys compared byte for byte, the last value under a key kept
// whole. The checking pass merges every object, the building pass those after the last null.
Decoded<gocompat::json::GoAnyMap> decode_go_any_map(const History& history);

// --- Lists: every non-null occurrence must be an array ("slice").

Decoded<std::vector<std::string>> decode_section_list(const History& history);
Decoded<std::vector<std::string>> decode_string_list(const History& history);
// A null element reads as an item of zero values.
Decoded<std::vector<domain::ChecklistItem>> decode_checklist(const History& history);
// A null element reads as a link of five empty texts.
Decoded<std::vector<domain::TopicLink>> decode_topic_link_list(const History& history);
// A null element whose last occurrence is null reads as an absent entry that keeps its place.
Decoded<domain::NodeList> decode_node_list(const History& history);

// --- Element collectors: decode element histories in index order with the list's element
// decoder; the first element's error ends the list. Storage reserved up front stays within
// 1 MiB whatever the count. REQUIRES: every element history holds at least one occurrence.

Decoded<std::vector<std::string>> collect_strings(const std::vector<History>& elements);
Decoded<std::vector<std::string>> collect_sections(const std::vector<History>& elements);
Decoded<std::vector<domain::ChecklistItem>> collect_checklist_items(
    const std::vector<History>& elements);
Decoded<std::vector<domain::TopicLink>> collect_topic_links(const std::vector<History>& elements);
Decoded<domain::NodeList> collect_nodes(const std::vector<History>& elements);

// --- The steps after each guard (the same result on either stack).

Decoded<std::optional<std::string>> decode_opt_string_on_new_stack(const History& history);
Decoded<std::optional<std::string>> decode_opt_context_type_on_new_stack(const History& history);
Decoded<std::optional<gocompat::json::GoTime>> decode_opt_time_on_new_stack(const History& history);
Decoded<gocompat::json::ContentMap> decode_content_map_on_new_stack(const History& history);
Decoded<std::optional<std::vector<std::string>>> decode_opt_section_list_on_new_stack(
    const History& history);
Decoded<std::optional<domain::Node>> decode_node_on_new_stack(const History& history);
// REQUIRES (these six): the kind check of the guarded twin passed.
Decoded<gocompat::json::GoAnyMap> decode_go_any_map_on_new_stack(const History& history);
Decoded<std::vector<std::string>> decode_section_list_on_new_stack(const History& history);
Decoded<std::vector<std::string>> decode_string_list_on_new_stack(const History& history);
Decoded<std::vector<domain::ChecklistItem>> decode_checklist_on_new_stack(const History& history);
Decoded<std::vector<domain::TopicLink>> decode_topic_link_list_on_new_stack(const History& history);
Decoded<domain::NodeList> decode_node_list_on_new_stack(const History& history);

}  // namespace store::codec::value
