#pragma once
// A command call's payload as the window hands it to the core, and the texts with which reading
// one argument from it fails. The payload is a parsed JSON value (kept as the scanned tree of its
// text) or raw bytes; arguments are looked up by their exact camelCase key. Values are
// immutable once parsed, so a payload may be read from any thread.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "json/error.h"
#include "json/scanner.h"

namespace dto {

// The text of a payload nesting deeper than the scanner takes (gocompat::json::kMaxNesting).
inline constexpr std::string_view kArgumentsTooDeepText =
    "arguments are nested too deeply: a call holds at most 10000 levels";

// Arrays of at least this many elements, each an integer 0 to 255, are byte arrays (attached
// files): they are decoded straight into bytes as the payload is parsed, never into one scanned
// node per byte.
inline constexpr std::size_t kByteArrayMinimum = 256;

class Payload {
 public:
  // Parses a JSON payload. Fails with the scanner's error (one nesting too deeply as
  // JsonError::Custom with kArgumentsTooDeepText), or with JsonError::Number for a number that
  // no double holds (1e400): such a text never reaches a command.
  //
  // A byte array that is reached from the root through object members alone, at most
  // `byte_array_depth` of them (1: a member of the root), is kept as its bytes: its scanned node
  // holds only its first element, which is all a reader of any other kind looks at before it
  // fails; byte_array() gives the whole.
  static std::expected<Payload, gocompat::json::JsonError> parse(std::string text,
                                                                 std::size_t byte_array_depth = 1);
  // A payload of raw bytes, from which no argument can be read.
  static Payload bytes(std::vector<std::uint8_t> data);

  Payload(Payload&&) noexcept = default;
  Payload& operator=(Payload&&) noexcept = default;
  Payload(const Payload&) = delete;
  Payload& operator=(const Payload&) = delete;

  bool is_bytes() const { return parsed_ == nullptr; }
  // The raw bytes of a bytes payload (empty for a JSON one).
  const std::vector<std::uint8_t>& raw_bytes() const { return bytes_; }
  // The root value. REQUIRES: !is_bytes().
  const gocompat::json::ScannedValue& root() const { return *root_; }

  // The value under `key` (exact, case-sensitive, compared after unescaping): the last member
  // of that name when the text repeats it; nullptr when the key is missing, the payload is not
  // an object, or it is a bytes payload.
  const gocompat::json::ScannedValue* find(std::string_view key) const;

  // The bytes of a byte array kept whole by parse(), or nullptr for any other value.
  // REQUIRES: `value` is a node of this payload.
  const std::vector<std::uint8_t>* byte_array(const gocompat::json::ScannedValue& value) const;

  // A payload whose root is `value`, sharing this one's text and tree.
  // REQUIRES: !is_bytes() and `value` is a node of this payload.
  Payload sub(const gocompat::json::ScannedValue& value) const;

 private:
  struct Parsed;
  Payload() = default;
  // Shared and heap-held so that the tree's views survive moves of the payload and sub-payloads.
  std::shared_ptr<const Parsed> parsed_;
  const gocompat::json::ScannedValue* root_ = nullptr;
  std::vector<std::uint8_t> bytes_;
};

// One argument being read: the command's name, the argument's key and the call's payload.
struct CommandArgument {
  std::string_view command;
  std::string_view key;
  const Payload& payload;
};

// "invalid args `{key}` for command `{command}`: {cause}": how every argument failure is
// answered.
std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view cause);
// "command {command} missing required key {key}".
std::string missing_key_text(std::string_view command, std::string_view key);
// "command {command} expected a value for key {key} but the IPC call used a bytes payload".
std::string bytes_payload_text(std::string_view command, std::string_view key);

// How a reader error names the value it met: null; boolean `true`; integer `-3`; floating point
// `1.0`; string "a\tb" (escaped); sequence; map.
std::string describe_value(const gocompat::json::ScannedValue& value);
// "invalid type: {describe_value(value)}, expected {expected}".
std::string invalid_type_text(const gocompat::json::ScannedValue& value, std::string_view expected);
// "invalid value: {found}, expected {expected}".
std::string invalid_value_text(std::string_view found, std::string_view expected);
// "invalid length {count}, expected {expected}".
std::string invalid_length_text(std::size_t count, std::string_view expected);
// "missing field `{field}`".
std::string missing_field_text(std::string_view field);

// The decoded text of a string value. REQUIRES: value.kind == JsonKind::String.
std::string string_value(const gocompat::json::ScannedValue& value);

// A JSON number of a payload as the window's reader holds it: an unsigned integer (text without
// fraction or exponent, not negative, within 64 bits), a signed one (negative within 64 bits;
// "-0" is no integer) or a double (everything else).
struct PayloadNumber {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float } kind;
  std::uint64_t unsigned_value = 0;
  std::int64_t signed_value = 0;
  double float_value = 0.0;
};
// REQUIRES: value.kind == JsonKind::Number and the value comes from a parsed Payload.
PayloadNumber payload_number(const gocompat::json::ScannedValue& value);

}  // namespace dto
