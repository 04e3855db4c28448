#pragma once
// The scanner: checks a whole JSON text against the grammar and records every
// value's kind and exact input span as a tree, decoding nothing (numbers stay
// text, strings stay escaped). Iterative: nesting depth costs heap, not stack.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "json/error.h"

namespace gocompat::json {

// Kinds of scanned values, in their fixed order.
enum class JsonKind : std::uint8_t { Null, Bool, Number, String, Array, Object };

// "null", "bool", "number", "string", "array", "object": the `found` word of
// JsonError::Type. The view refers to static storage.
std::string_view kind_name(JsonKind kind);

// The most containers that may be open at once; opening one more fails with
// JsonError::TooDeep.
inline constexpr std::size_t kMaxNesting = 10000;

struct ScannedMember;

// One node of a scanned tree. The root owns the whole tree. `span` views the
// input: a string's span includes both quotes, a container's runs from its
// opening bracket to just past its closer, a number's is exactly its text.
// REQUIRES: the input outlives every node scanned from it.
struct ScannedValue {
  JsonKind kind = JsonKind::Null;
  bool flag = false;                   // Bool: its value
  std::string_view span;               // the value's exact input text
  std::vector<ScannedValue> elements;  // Array: elements in input order
  std::vector<ScannedMember> members;  // Object: members in input order, repeats kept

  bool is_null() const { return kind == JsonKind::Null; }

  ScannedValue() = default;
  ScannedValue(ScannedValue&&) noexcept = default;
  ScannedValue& operator=(ScannedValue&&) noexcept = default;
  // Copies recurse with the depth of the tree; deep trees are better moved.
  ScannedValue(const ScannedValue&) = default;
  ScannedValue& operator=(const ScannedValue&) = default;
  // Releases the tree without recursion, so any depth the scanner admits is
  // dropped safely on a small stack.
  ~ScannedValue();
};

// An object member; `key` is always of kind String.
struct ScannedMember {
  ScannedValue key;
  ScannedValue value;
};

// Offset of `value` in the text it was scanned from.
// REQUIRES: `input` is the text that produced `value`.
inline std::uint64_t offset_in(std::string_view input, const ScannedValue& value) {
  return static_cast<std::uint64_t>(value.span.data() - input.data());
}

namespace scan {

// Scans `input` as exactly one JSON value with optional whitespace (space,
// tab, line feed, carriage return) around it. Returns the root, or
// JsonError::Syntax {offset, reason} at the first fault, or JsonError::TooDeep
// when a container is opened while kMaxNesting are open. Never recurses; the
// stack it uses does not grow with nesting. Pure; thread-safe.
std::expected<ScannedValue, JsonError> scan(std::string_view input);

// The bytes between the two quotes of a string node, still escaped.
// REQUIRES: value.kind == JsonKind::String.
inline std::string_view string_body(const ScannedValue& value) {
  return value.span.substr(1, value.span.size() - 2);
}

}  // namespace scan
}  // namespace gocompat::json
