#pragma once
// Decoding rules shared by every reader of the dialect: how an object key
// finds its field, which of several occurrences counts, which JSON kinds a
// target accepts, and the number check of free values. Pure; thread-safe.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "json/error.h"
#include "json/scanner.h"

namespace gocompat::json::de {

// A parse reads every record twice: first checking every occurrence (the
// result is dropped), then building the effective value.
enum class DecodePass : std::uint8_t { Checking = 0, Building = 1 };

// Every value one thing received, in document order (references into the
// scanned tree, never copies), with the pass in which they are decoded.
// Invariant: at least one occurrence ("a history holds at least one
// occurrence" is the text of a fault when it does not hold).
struct History {
  std::vector<const ScannedValue*> occurrences;
  DecodePass pass = DecodePass::Checking;
};

inline constexpr std::string_view kHistoryInvariant = "a history holds at least one occurrence";

// Returns the index in `fields` (declaration order) of the field `key`
// matches: a name equal byte for byte; else the first name whose
// strings::map_fold equals the key's; else none (the member is ignored).
// `key` is unquoted text. Does not allocate.
std::optional<std::size_t> find_field_index(std::span<const std::string_view> fields,
                                            std::string_view key);

// The same, returning the table's name of the matched field.
std::optional<std::string_view> find_field(std::span<const std::string_view> fields,
                                           std::string_view key);

// True when the two texts have equal folds (strings::map_fold), without
// building either fold.
bool fold_equal(std::string_view a, std::string_view b);

// The last occurrence that is not null, or nullptr when there is none.
const ScannedValue* last_non_null(const History& history);

// The occurrences after the last null one; all of them when none is null,
// none when the last is null. A view into `history`.
std::span<const ScannedValue* const> after_last_null(const History& history);

// A kind predicate: whether a target accepts a non-null JSON kind.
using KindTest = bool (*)(JsonKind);
inline bool is_bool_kind(JsonKind k) {
  return k == JsonKind::Bool;
}
inline bool is_number_kind(JsonKind k) {
  return k == JsonKind::Number;
}
inline bool is_string_kind(JsonKind k) {
  return k == JsonKind::String;
}
inline bool is_array_kind(JsonKind k) {
  return k == JsonKind::Array;
}
inline bool is_object_kind(JsonKind k) {
  return k == JsonKind::Object;
}

// The predicate of a target name: "bool", "int", "float64", "string",
// "slice", "map", "struct"; nullptr for any other name.
KindTest kind_test_for(std::string_view target);

// Walks the history in order, skipping nulls and occurrences `accepts`
// admits; the first other one fails with JsonError::Type {expected: target,
// found: its kind name}. Every occurrence is tested, not only the effective
// one. REQUIRES: `target` refers to static storage.
std::expected<void, JsonError> check_kinds(const History& history, KindTest accepts,
                                           std::string_view target);
// check_kinds with kind_test_for(target). REQUIRES: a known target name.
std::expected<void, JsonError> check_kinds(const History& history, std::string_view target);

// Reads every number of the tree as a double (target "float64") with an
// explicit stack: the node itself first, then children pushed in order and
// popped last first, so of two failing numbers in one array the later one is
// reported. Fails with JsonError::Number {literal, "float64"}. No recursion.
std::expected<void, JsonError> check_float64_tree(const ScannedValue& value);

}  // namespace gocompat::json::de
