#pragma once
// GoAny: any JSON value held as a tree, every number a double (node content, actor and task
// attributes). Trees may nest as deep as the scanner admits; copying, comparing, destroying,
// reading and writing them never recurse, so the depth of a value never decides whether a
// thread's stack holds.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/decode.h"
#include "json/error.h"
#include "json/scanner.h"

namespace gocompat::json {

struct GoAny;

using GoAnyArray = std::vector<GoAny>;
// Keys unique, ordered by their bytes (unsigned), which is the order they are written in.
using GoAnyMap = std::map<std::string, GoAny, std::less<>>;

// The alternatives, in the order of GoAny::Value.
enum class GoAnyKind : std::uint8_t { Null, Bool, Number, String, Array, Object };

// A free JSON value. Default-constructed it is null. It owns its whole tree.
// Numbers read by the dialect are always finite; a non-finite one makes writing fail.
struct GoAny {
  using Value = std::variant<std::monostate, bool, double, std::string, GoAnyArray, GoAnyMap>;

  Value value;

  GoAny() noexcept = default;
  explicit GoAny(std::nullptr_t) noexcept {}
  explicit GoAny(bool b) noexcept : value(b) {}
  explicit GoAny(double number) noexcept : value(number) {}
  explicit GoAny(std::string text) noexcept : value(std::move(text)) {}
  explicit GoAny(std::string_view text) : value(std::string(text)) {}
  explicit GoAny(const char* text) : value(std::string(text)) {}
  explicit GoAny(GoAnyArray array) noexcept : value(std::move(array)) {}
  explicit GoAny(GoAnyMap object) noexcept : value(std::move(object)) {}

  // Deep copy without recursion.
  GoAny(const GoAny& other);
  GoAny& operator=(const GoAny& other);
  GoAny(GoAny&&) noexcept = default;
  // Safe when `other` lives inside this tree.
  GoAny& operator=(GoAny&& other) noexcept;
  // Takes the tree apart with a work list instead of recursing once per level.
  ~GoAny();

  GoAnyKind kind() const noexcept { return static_cast<GoAnyKind>(value.index()); }
  bool is_null() const noexcept { return kind() == GoAnyKind::Null; }

  // The held alternative, or nullptr when another one is held.
  const bool* as_bool() const noexcept { return std::get_if<bool>(&value); }
  const double* as_number() const noexcept { return std::get_if<double>(&value); }
  const std::string* as_string() const noexcept { return std::get_if<std::string>(&value); }
  const GoAnyArray* as_array() const noexcept { return std::get_if<GoAnyArray>(&value); }
  const GoAnyMap* as_object() const noexcept { return std::get_if<GoAnyMap>(&value); }
  GoAnyArray* as_array() noexcept { return std::get_if<GoAnyArray>(&value); }
  GoAnyMap* as_object() noexcept { return std::get_if<GoAnyMap>(&value); }

  // Deep structural equality without recursion; numbers compare as doubles (0 == -0).
  friend bool operator==(const GoAny& a, const GoAny& b) noexcept;
};

// --- Reading ---------------------------------------------------------------------------------

// Converts a scanned value: numbers read as doubles (parse_f64, target "float64"; a non-finite
// one fails with JsonError::Number), strings unquoted, arrays in order, object members in input
// order with a repeated key replacing the earlier value whole. The first failure in document
// order ends the conversion.
std::expected<GoAny, JsonError> go_any_from_tree(const ScannedValue& value);

// The object and array steps of go_any_from_tree. Another kind fails with JsonError::Type
// ("map", respectively "slice").
std::expected<GoAnyMap, JsonError> go_any_object_from_tree(const ScannedValue& value);
std::expected<GoAnyArray, JsonError> go_any_array_from_tree(const ScannedValue& value);

// The effective free value of a field from all its occurrences, in document order.
// Checking pass: the number check of free values runs over every occurrence's whole tree; the
// first failure (JsonError::Number into "float64") is returned. Both passes: the LAST occurrence,
// whatever its kind (null gives the null alternative), is converted.
// REQUIRES: !occurrences.empty() (else Custom "a history holds at least one occurrence"), and
// no pointer is null.
std::expected<GoAny, JsonError> read_go_any_occurrences(
    std::span<const ScannedValue* const> occurrences, bool checking_pass);

// read_go_any_occurrences over a field's history, checking in the history's pass.
std::expected<GoAny, JsonError> decode_go_any(const de::History& history);

// --- Writing ---------------------------------------------------------------------------------

// Appends the compact JSON of `value` in the dialect: literals, the number text of the dialect,
// strings escaped as the writer escapes them, arrays in order, objects in key byte order. Fails
// with JsonError::Unsupported for a NaN or infinite number; `out` then holds a partial text that
// the caller discards.
std::expected<void, JsonError> append_go_any(std::string& out, const GoAny& value);

// append_go_any under the name of the record-field step.
inline std::expected<void, JsonError> encode_go_any(std::string& out, const GoAny& value) {
  return append_go_any(out, value);
}

// Appends a map of free values as one JSON object, entries in key byte order ({} when empty).
// Fails as append_go_any.
std::expected<void, JsonError> append_go_any_map(std::string& out, const GoAnyMap& map);

}  // namespace gocompat::json
