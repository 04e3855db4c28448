#pragma once
// The one error of the dialect, for reading and writing alike. Its display
// text is shown to users, so both the texts and the choice of kind that each
// failure produces are part of the program's behaviour.

#include <cstdint>
#include <string>
#include <string_view>

namespace gocompat::json {

// The eight kinds, in their fixed order.
enum class JsonErrorKind : std::uint8_t {
  Syntax,       // offset, reason
  TooDeep,      // nothing
  Type,         // expected, found
  Number,       // literal, into
  Time,         // message
  Unsupported,  // message
  Shape,        // word
  Custom,       // message
};

// A plain record: only the fields of its kind are meaningful, the others stay
// empty. The string_view fields hold fixed names of the program ("int",
// "expected a value", "serialize_bytes"); REQUIRES: they refer to storage of
// static duration (string literals). `literal` and `message` are owned.
struct JsonError {
  JsonErrorKind kind = JsonErrorKind::Custom;
  std::uint64_t offset = 0;   // Syntax: byte offset into the scanned text
  std::string_view reason;    // Syntax
  std::string_view expected;  // Type: the target name the reader wanted
  std::string_view found;     // Type: the kind name of the value met
  std::string literal;        // Number: the number text exactly as scanned
  std::string_view into;      // Number: the target name
  std::string message;        // Time, Unsupported, Custom
  std::string_view word;      // Shape: the unsupported operation

  static JsonError syntax(std::uint64_t offset, std::string_view reason);
  static JsonError too_deep();
  static JsonError type(std::string_view expected, std::string_view found);
  static JsonError number(std::string_view literal, std::string_view into);
  static JsonError time(std::string message);
  static JsonError unsupported(std::string message);
  static JsonError shape(std::string_view word);
  static JsonError custom(std::string message);

  bool operator==(const JsonError&) const = default;
};

// The text shown to users:
//   Syntax       "invalid JSON at byte {offset}: {reason}"
//   TooDeep      "JSON nested too deeply"
//   Type         "cannot read {found} into {expected}"
//   Number       "cannot read number {literal} into {into}"
//   Time         "time: {message}"
//   Unsupported  "unsupported value: {message}"
//   Shape        "not a Go JSON shape: {word}"
//   Custom       the message unchanged
std::string to_string(const JsonError& error);

// A diagnostic form naming the kind and its fields, e.g.
// Syntax { offset: 3, reason: "expected a value" } or Custom("x"). Not for users.
std::string debug_string(const JsonError& error);

// The name of the kind: "Syntax", "TooDeep", ...
std::string_view kind_name(JsonErrorKind kind);

// Fixed messages of the dialect's own value routines.
inline constexpr std::string_view kRawJsonWrittenOnlyByDialect =
    "RawJson is written only by gocompat";
inline constexpr std::string_view kRawJsonReadOnlyByDialect = "RawJson is read only by gocompat";

}  // namespace gocompat::json
