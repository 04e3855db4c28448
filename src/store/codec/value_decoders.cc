/*
 * Decodes the scanned JSON values gathered for one key into strings, numbers, times, maps, lists
 * and domain records, following the same rules for repeated keys and nulls that the dialect's
 * readers need. The input is a History, which holds pointers to the key's occurrences in order
 * together with the pass, checking or building. Scalar decoders check kinds and let the last
 * non-null occurrence win. Optional, map and list decoders first choose which occurrences count,
 * depending on the pass, then hand each part to another decoder. Those with a body named
 * on_new_stack are entered through the function without that suffix, which runs the body inside
 * stack_guard.
 */
#include "store/codec/value_decoders.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "json/decode.h"
#include "json/number.h"
#include "json/stack_guard.h"
#include "json/unquote.h"
#include "store/codec/record_decoders.h"

namespace store::codec {

namespace value {

// Keeps the order of the occurrences and copies only pointers, so the result is valid only as long
// as the scanned tree behind the history. All-null input gives an empty result.
Occurrences collect_non_null_occurrences(const History& history) {
  Occurrences out;
  out.reserve(history.occurrences.size());
  for (const auto* occurrence : history.occurrences) {
    if (!occurrence->is_null()) {
      out.push_back(occurrence);
    }
  }
  return out;
}

}  // namespace value

namespace value {
namespace {

using gocompat::json::JsonError;
using gocompat::json::JsonKind;
using gocompat::json::ScannedValue;
namespace de = gocompat::json::de;

std::unexpected<JsonError> fail(JsonError error) {
  return std::unexpected(std::move(error));
}

bool has_null(const History& history) {
  return std::ranges::any_of(history.occurrences,
                             [](const ScannedValue* occurrence) { return occurrence->is_null(); });
}

// The optional decoders' selection, then the inner decoder on it. The selection is a copy only
// when it differs from the whole history, which is rare: most files give a key once.
template <class Inner>
auto decode_optional(const History& history, Inner inner)
    -> Decoded<std::optional<typename std::invoke_result_t<Inner, const History&>::value_type>> {
  using Value = typename std::invoke_result_t<Inner, const History&>::value_type;
  // An error from the inner decoder passes through unchanged; success always gives an engaged
  // optional, even when the value itself is an empty string or an empty list.
  const auto run = [&](const History& selected) -> Decoded<std::optional<Value>> {
    auto value = inner(selected);
    if (!value) {
      return fail(std::move(value.error()));
    }
    return std::optional<Value>(std::move(*value));
  };
  // Without a null both passes use every occurrence, so the history goes on uncopied. A history
  // with no occurrences also takes this path and gets the inner decoder's result for empty input,
  // not an empty optional.
  if (!has_null(history)) {
    return run(history);
  }
  // The pass must travel with the selection, because inner decoders and the element histories they
  // build choose their rules by it.
  History selected{{}, history.pass};
  // The two passes select differently. For the occurrences "a", null, "b" the checking pass keeps
  // "a" and "b", so an error in the earlier value is still found, while the building pass keeps
  // just "b", since the null discards what came before it.
  if (is_checking(history)) {
    selected.occurrences = collect_non_null_occurrences(history);
  } else {
    const auto after = de::after_last_null(history);
    selected.occurrences.assign(after.begin(), after.end());
  }
  // In the building pass this means the last occurrence was null. In the checking pass it means
  // that every occurrence was null.
  if (selected.occurrences.empty()) {
    return std::optional<Value>();
  }
  return run(selected);
}

// Builds the element histories of a list field and hands them to its collector. Checking pass:
// every element of every array, none dropped. Building pass: a null or empty array drops all
// gathered so far, and the list takes the length of the last occurrence.
template <class Collect>
auto decode_list(const History& history, Collect collect) {
  const bool building = !is_checking(history);
  std::vector<History> elements;
  std::size_t length = 0;
  for (const auto* occurrence : history.occurrences) {
    // Any kind other than an array counts as zero elements, so a wrong kind would pass here as an
    // empty list. The kind check in guarded_list therefore has to come first.
    const std::size_t count = occurrence->kind == JsonKind::Array ? occurrence->elements.size() : 0;
    if (building && count == 0) {
      elements.clear();
      length = 0;
      continue;
    }
    if (elements.size() < count) {
      elements.reserve(count);
    }
    // Elements are merged by index across occurrences. For [1,2] followed by [3], element 0 gets
    // the history 1, 3 and element 1 keeps just 2. The element decoder then settles each history
    // by its own rules, so a record can combine fields from several arrays.
    for (std::size_t i = 0; i < count; ++i) {
      // Points into the scanned tree without copying, so that tree must outlive the element
      // histories.
      const ScannedValue* element = &occurrence->elements[i];
      if (i < elements.size()) {
        elements[i].occurrences.push_back(element);
      } else {
        elements.push_back(single_occurrence(*element, history.pass));
      }
    }
    // A shorter array lowers the length but leaves the longer tail in place, because a later array
    // may reach it again. Building from [1,2,3], [4], [5,6] gives length 2, with histories 1, 4, 5
    // and 2, 6.
    length = building ? count : elements.size();
  }
  // This can only shrink the vector, as length never exceeds its size. In the checking pass the
  // two are equal and nothing is dropped.
  elements.resize(length);
  return collect(elements);
}

template <class List, class DecodeElement>
Decoded<List> collect_elements(const std::vector<History>& elements, DecodeElement decode_element) {
  // Caps the memory reserved up front at 1 MiB, whatever the element count. With 32-byte elements
  // that is 32768 slots; a longer list still decodes in full and grows as it is filled.
  constexpr std::size_t kReserveLimit = (std::size_t{1} << 20) / sizeof(typename List::value_type);
  List list;
  list.reserve(std::min(elements.size(), kReserveLimit));
  for (const auto& element : elements) {
    auto decoded = decode_element(element);
    if (!decoded) {
      // The first failing element ends the list, and the elements decoded so far are discarded.
      return fail(std::move(decoded.error()));
    }
    list.push_back(std::move(*decoded));
  }
  return list;
}

// The element history may hold several occurrences when the list's key was repeated, and all of
// them reach the record decoder.
Decoded<domain::ChecklistItem> decode_checklist_item(const History& history) {
  return checklist_item::decode(history);
}

Decoded<domain::TopicLink> decode_topic_link(const History& history) {
  return topic_link::decode(history);
}

}  // namespace

// --- Plain values.

Decoded<std::string> decode_string(const History& history) {
  if (auto checked = de::check_kinds(history, de::is_string_kind, "string"); !checked) {
    return fail(std::move(checked.error()));
  }
  // Earlier strings are checked for kind but never unquoted; only the last non-null one is. With
  // nothing but nulls the result is an empty string, not an error.
  const ScannedValue* last = de::last_non_null(history);
  if (last == nullptr) {
    return std::string();
  }
  return gocompat::json::unquote::unquote(gocompat::json::scan::string_body(*last));
}

Decoded<bool> decode_bool(const History& history) {
  if (auto checked = de::check_kinds(history, de::is_bool_kind, "bool"); !checked) {
    return fail(std::move(checked.error()));
  }
  const ScannedValue* last = de::last_non_null(history);
  // Nulls are skipped, so true followed by null stays true. With no non-null occurrence the result
  // is false.
  return last != nullptr && last->flag;
}

Decoded<std::int64_t> decode_int(const History& history) {
  if (auto checked = de::check_kinds(history, de::is_number_kind, "int"); !checked) {
    return fail(std::move(checked.error()));
  }
  std::int64_t value = 0;
  // Parses every non-null occurrence, not just the last, so an earlier number that does not parse
  // as a 64-bit integer fails the decode even if a valid one follows. A null leaves the value
  // alone: 5, null gives 5, and only nulls gives 0.
  for (const auto* occurrence : history.occurrences) {
    if (occurrence->is_null()) {
      continue;
    }
    auto number = gocompat::json::number::parse_i64(occurrence->span, "int");
    if (!number) {
      return fail(std::move(number.error()));
    }
    value = *number;
  }
  return value;
}

Decoded<double> decode_float(const History& history) {
  if (auto checked = de::check_kinds(history, de::is_number_kind, "float64"); !checked) {
    return fail(std::move(checked.error()));
  }
  double value = 0.0;
  // Same rule as decode_int: each non-null number must parse, the last one wins, and only nulls
  // gives 0.0.
  for (const auto* occurrence : history.occurrences) {
    if (occurrence->is_null()) {
      continue;
    }
    auto number = gocompat::json::number::parse_f64(occurrence->span, "float64");
    if (!number) {
      return fail(std::move(number.error()));
    }
    value = *number;
  }
  return value;
}

// --- The dialect's value types. Their readers walk trees without recursion, so they need no
// guard of their own.

Decoded<gocompat::json::GoTime> decode_go_time(const History& history) {
  // No kind check or null filtering happens here; the reader receives every occurrence, nulls
  // included, and is told which pass is running.
  return gocompat::json::time::read_go_time_occurrences(history.occurrences, is_checking(history));
}

Decoded<gocompat::json::GoAny> decode_go_any(const History& history) {
  return gocompat::json::read_go_any_occurrences(history.occurrences, is_checking(history));
}

Decoded<gocompat::json::RawJson> decode_raw_json(const History& history) {
  // Unlike the two readers above, this one is not told the pass, so both passes make the same
  // call.
  return gocompat::json::read_raw_json_occurrences(history.occurrences);
}

// --- Optional values.

Decoded<std::optional<std::string>> decode_opt_string_on_new_stack(const History& history) {
  return decode_optional(history, decode_string);
}

Decoded<std::optional<std::string>> decode_opt_context_type_on_new_stack(const History& history) {
  return decode_optional(history, decode_string);
}

Decoded<std::optional<gocompat::json::GoTime>> decode_opt_time_on_new_stack(
    const History& history) {
  return decode_optional(history, decode_go_time);
}

Decoded<gocompat::json::ContentMap> decode_content_map_on_new_stack(const History& history) {
  // The optional layer keeps a null apart from an empty object: a null as the last occurrence
  // builds an empty optional, while {} builds an engaged, empty map.
  return decode_optional(history, decode_go_any_map);
}

Decoded<std::optional<std::vector<std::string>>> decode_opt_section_list_on_new_stack(
    const History& history) {
  // The null selection happens first, so decode_section_list checks kinds and enters its own
  // stack_guard on the selected occurrences only.
  return decode_optional(history, decode_section_list);
}

Decoded<std::optional<domain::Node>> decode_node_on_new_stack(const History& history) {
  return decode_optional(history, [](const History& selected) { return node::decode(selected); });
}

Decoded<std::optional<std::string>> decode_opt_string(const History& history) {
  return gocompat::json::stack_guard([&] { return decode_opt_string_on_new_stack(history); });
}

Decoded<std::optional<std::string>> decode_opt_context_type(const History& history) {
  return gocompat::json::stack_guard([&] { return decode_opt_context_type_on_new_stack(history); });
}

Decoded<std::optional<gocompat::json::GoTime>> decode_opt_time(const History& history) {
  return gocompat::json::stack_guard([&] { return decode_opt_time_on_new_stack(history); });
}

Decoded<gocompat::json::ContentMap> decode_content_map(const History& history) {
  return gocompat::json::stack_guard([&] { return decode_content_map_on_new_stack(history); });
}

Decoded<std::optional<std::vector<std::string>>> decode_opt_section_list(const History& history) {
  return gocompat::json::stack_guard([&] { return decode_opt_section_list_on_new_stack(history); });
}

Decoded<std::optional<domain::Node>> decode_node(const History& history) {
  return gocompat::json::stack_guard([&] { return decode_node_on_new_stack(history); });
}

// --- Maps of free values.

Decoded<gocompat::json::GoAnyMap> decode_go_any_map_on_new_stack(const History& history) {
  std::span<const ScannedValue* const> selected = history.occurrences;
  // The building pass ignores objects that come before the last null, while the checking pass
  // walks them all so that their errors still surface.
  if (!is_checking(history)) {
    selected = de::after_last_null(history);
  }
  gocompat::json::GoAnyMap map;
  for (const auto* occurrence : selected) {
    if (occurrence->kind != JsonKind::Object) {
      continue;
    }
    for (const auto& member : occurrence->members) {
      // Each member value is decoded alone, not merged with an earlier value under the same key.
      auto decoded = decode_go_any(single_occurrence(member.value, history.pass));
      if (!decoded) {
        return fail(std::move(decoded.error()));
      }
      // Later members replace earlier ones, within an object and across occurrences: {"a":1} then
      // {"a":2,"b":3} gives a=2 and b=3. Keys are compared in their unquoted form.
      map.insert_or_assign(
          gocompat::json::unquote::unquote(gocompat::json::scan::string_body(member.key)),
          std::move(*decoded));
    }
  }
  return map;
}

Decoded<gocompat::json::GoAnyMap> decode_go_any_map(const History& history) {
  // The kind check has to come before the body, which skips anything that is not an object and
  // would otherwise drop a wrong kind silently.
  if (auto checked = de::check_kinds(history, de::is_object_kind, "map"); !checked) {
    return fail(std::move(checked.error()));
  }
  return gocompat::json::stack_guard([&] { return decode_go_any_map_on_new_stack(history); });
}

// --- Lists.

Decoded<std::vector<std::string>> collect_strings(const std::vector<History>& elements) {
  return collect_elements<std::vector<std::string>>(elements, decode_string);
}

Decoded<std::vector<std::string>> collect_sections(const std::vector<History>& elements) {
  return collect_elements<std::vector<std::string>>(elements, decode_string);
}

Decoded<std::vector<domain::ChecklistItem>> collect_checklist_items(
    const std::vector<History>& elements) {
  return collect_elements<std::vector<domain::ChecklistItem>>(elements, decode_checklist_item);
}

Decoded<std::vector<domain::TopicLink>> collect_topic_links(const std::vector<History>& elements) {
  return collect_elements<std::vector<domain::TopicLink>>(elements, decode_topic_link);
}

Decoded<domain::NodeList> collect_nodes(const std::vector<History>& elements) {
  // Since decode_node returns an optional, a null element built from a single array keeps its
  // place in the list as an empty entry, and later nodes do not shift.
  return collect_elements<domain::NodeList>(elements, decode_node);
}

Decoded<std::vector<std::string>> decode_section_list_on_new_stack(const History& history) {
  return decode_list(history, collect_sections);
}

Decoded<std::vector<std::string>> decode_string_list_on_new_stack(const History& history) {
  return decode_list(history, collect_strings);
}

Decoded<std::vector<domain::ChecklistItem>> decode_checklist_on_new_stack(const History& history) {
  return decode_list(history, collect_checklist_items);
}

Decoded<std::vector<domain::TopicLink>> decode_topic_link_list_on_new_stack(
    const History& history) {
  return decode_list(history, collect_topic_links);
}

Decoded<domain::NodeList> decode_node_list_on_new_stack(const History& history) {
  return decode_list(history, collect_nodes);
}

namespace {

// Shared entry for the list decoders: a wrong kind is rejected before any element history is
// built, and only then does the body run inside stack_guard. Calling a body directly would skip
// both steps.
template <class Body>
auto guarded_list(const History& history, Body body) -> std::invoke_result_t<Body, const History&> {
  if (auto checked = de::check_kinds(history, de::is_array_kind, "slice"); !checked) {
    return fail(std::move(checked.error()));
  }
  return gocompat::json::stack_guard([&] { return body(history); });
}

}  // namespace

Decoded<std::vector<std::string>> decode_section_list(const History& history) {
  return guarded_list(history, decode_section_list_on_new_stack);
}

Decoded<std::vector<std::string>> decode_string_list(const History& history) {
  return guarded_list(history, decode_string_list_on_new_stack);
}

Decoded<std::vector<domain::ChecklistItem>> decode_checklist(const History& history) {
  return guarded_list(history, decode_checklist_on_new_stack);
}

Decoded<std::vector<domain::TopicLink>> decode_topic_link_list(const History& history) {
  return guarded_list(history, decode_topic_link_list_on_new_stack);
}

Decoded<domain::NodeList> decode_node_list(const History& history) {
  return guarded_list(history, decode_node_list_on_new_stack);
}

}  // namespace value
}  // namespace store::codec
