#pragma once
// The compact JSON writer: a value's writing routine calls these operations
// in a fixed order and they append to a caller-owned text with no whitespace
// between tokens. Strings use a fixed escape set, doubles the number text of
// json/number.h, and maps come out sorted by the bytes of their keys.
//
// Nested values (field values, elements, map values) are written by a
// callable `write(std::string& out) -> std::expected<void, JsonError>` under
// the stack guard, so trees of any depth are written without exhausting the
// thread's stack. The first failure ends the write and travels outward
// unchanged; the text keeps what was appended before it and callers discard
// it on failure. No shared state; the writing-scope flag is per thread.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/error.h"
#include "json/stack_guard.h"

namespace gocompat::json::ser {

using WriteResult = std::expected<void, JsonError>;

// ---- Scalars ----------------------------------------------------------------

// Appends `null`.
void serialize_null(std::string& out);
// Appends `true` or `false`.
void serialize_bool(std::string& out, bool value);
// Appends decimal digits, `-` first when negative.
void serialize_i64(std::string& out, std::int64_t value);
// Appends the number text of `value`; NaN and infinities fail with
// JsonError::Unsupported ("NaN", "inf", "-inf") and append nothing.
WriteResult serialize_f64(std::string& out, double value);
// Appends `text` as a JSON string (see write_string).
void serialize_str(std::string& out, std::string_view text);

// Appends `text` in double quotes: \" \\ \b \f \n \r \t short escapes; other
// code points below U+0020, `<`, `>`, `&`, U+2028 and U+2029 as \u escapes
// with four lower-case hex digits; everything else (`/`, U+007F, all other
// non-ASCII) as its bytes unchanged. REQUIRES: `text` is valid UTF-8 for the
// output to be (bytes are never altered except by the escapes above).
void write_string(std::string& out, std::string_view text);

// Appends `\u` and `code` as four lower-case, zero-padded hex digits.
// REQUIRES: code <= 0xFFFF.
void write_u_escape(std::string& out, char32_t code);

// ---- Structs and sequences ---------------------------------------------------

// State of a struct or sequence being written.
struct Compound {
  std::string* out;
  bool first = true;
};

// Appends `{` / `[` and returns the state with first = true.
Compound begin_struct(std::string& out);
Compound begin_seq(std::string& out);
// Appends `}` / `]`.
void end_struct(Compound& state);
void end_seq(Compound& state);
// Out-of-state forms for writers that track the separators themselves.
inline void begin_struct_text(std::string& out) {
  out.push_back('{');
}
inline void end_struct_text(std::string& out) {
  out.push_back('}');
}
inline void begin_seq_text(std::string& out) {
  out.push_back('[');
}
inline void end_seq_text(std::string& out) {
  out.push_back(']');
}

// Appends `,` unless first, then the key as a JSON string and `:`; first
// becomes false. The field's value must be appended next.
void write_field_key(Compound& state, std::string_view key);
// Appends `,` unless first; first becomes false. The element must follow.
void write_element_separator(Compound& state);

// write_field_key, then write(out) under the stack guard.
template <class Write>
WriteResult write_field(Compound& state, std::string_view key, Write&& write) {
  write_field_key(state, key);
  std::string& out = *state.out;
  return stack_guard([&]() noexcept -> WriteResult { return write(out); });
}

// write_element_separator, then write(out) under the stack guard.
template <class Write>
WriteResult write_element(Compound& state, Write&& write) {
  write_element_separator(state);
  std::string& out = *state.out;
  return stack_guard([&]() noexcept -> WriteResult { return write(out); });
}

// ---- Maps ----------------------------------------------------------------------

// One buffered map entry: the key text and the complete JSON text of its value.
struct MapEntry {
  std::string key;
  std::string value;
};

// State of a map being written: nothing reaches the output before end_map.
struct MapState {
  std::string* out;
  std::vector<MapEntry> entries;
  std::optional<std::string> pending_key;
};

// Returns an empty map state; appends nothing.
MapState begin_map(std::string& out);

// Returns `key` as an owned text, kept for sorting.
std::string map_key_text(std::string_view key);
// Copies `key` into the pending key.
void map_key_text(MapState& state, std::string_view key);

// Adds (pending key, value_text) to the entries. REQUIRES: a pending key.
void add_map_entry(MapState& state, std::string value_text);

// Writes the value into a fresh text of its own (write(value_text) under the
// stack guard) and adds the entry (pending key, value text); the pending key
// becomes absent. REQUIRES: a pending key (a value without one is a fault of
// the calling routine, never of the data). On failure nothing is added.
template <class Write>
WriteResult map_value(MapState& state, Write&& write) {
  std::string value_text;
  WriteResult result = stack_guard([&]() noexcept -> WriteResult { return write(value_text); });
  if (!result)
    return result;
  add_map_entry(state, std::move(value_text));
  return {};
}

// Appends the whole object: entries sorted stably by the bytes of their keys
// (unsigned, shorter prefix first), each key as a JSON string, `:`, the value
// text verbatim, `,` between entries; `{}` when empty.
void end_map(MapState& state);
// The same for entries gathered by the caller. Reorders `entries`.
void end_map(std::string& out, std::vector<MapEntry>& entries);

// ---- Marked values ---------------------------------------------------------------

// Writes a tagged value whose inner value hands over raw bytes (or none).
// Under kRawJsonTag the bytes go through compact_raw_json (`null` when
// none). Under any other tag: no bytes writes `null`, bytes fail with
// JsonError::Shape "serialize_bytes". Inner values that are not bytes are
// written untagged by their own routines and never reach this call.
WriteResult serialize_newtype(std::string& out, std::string_view tag,
                              std::optional<std::string_view> bytes);

// ---- Writing scope -----------------------------------------------------------------

// Sets the calling thread's writer flag and returns its previous value.
bool enter_writer_scope();
// Sets the calling thread's writer flag to `previous`.
void leave_writer_scope(bool previous);
// The calling thread's writer flag: true while a dialect write is active.
bool in_writer_scope();

// Holds the writing scope for its lifetime and restores the previous flag on
// every way out.
class WriterScope {
 public:
  WriterScope() : previous_(enter_writer_scope()) {}
  ~WriterScope() { leave_writer_scope(previous_); }
  WriterScope(const WriterScope&) = delete;
  WriterScope& operator=(const WriterScope&) = delete;

 private:
  bool previous_;
};

}  // namespace gocompat::json::ser
