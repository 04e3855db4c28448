/*
 * Appends JSON tokens straight to a caller's string, with no tree built in between. Structs and
 * sequences go out as they are called: the Compound state only remembers whether a comma is due.
 * Maps instead collect finished key and value texts in a MapState, because their order is known
 * only once the last entry is in; end_map then sorts and writes them. Keys and strings share
 * write_string, which finds what to escape through a 256-entry class table. The per-thread scope
 * flag is kept apart from the output.
 */
#include "json/writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "json/compact.h"
#include "json/number.h"
#include "json/type_tags.h"

namespace gocompat::json::ser {
namespace {

constexpr char kLowerHex[] = "0123456789abcdef";

// 0: copy; 1: short escape or \u escape; 2: first byte of a possible
// U+2028 / U+2029.
constexpr auto kEscapeClass = [] {
  struct Table {
    unsigned char cls[256];
  } t{};
  for (int c = 0; c < 0x20; ++c)
    t.cls[c] = 1;
  for (unsigned char c : {'"', '\\', '<', '>', '&'})
    t.cls[c] = 1;
  // 0xE2 leads many other three-byte characters too, so class 2 only asks write_string to look at
  // the next two bytes.
  t.cls[0xE2] = 2;
  return t;
}();

void write_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out.append("\\\"");
      return;
    case '\\':
      out.append("\\\\");
      return;
    case '\b':
      out.append("\\b");
      return;
    case '\f':
      out.append("\\f");
      return;
    case '\n':
      out.append("\\n");
      return;
    case '\r':
      out.append("\\r");
      return;
    case '\t':
      out.append("\\t");
      return;
    default:
      write_u_escape(out, c);
      return;
  }
}

thread_local bool t_in_writer_scope = false;

}  // namespace

// Takes the code four bits at a time from the top: 0x2028 gives 2, 0, 2, 8. Bits above the low 16
// are dropped, hence the bound on code.
void write_u_escape(std::string& out, char32_t code) {
  const char buf[6] = {'\\',
                       'u',
                       kLowerHex[(code >> 12) & 0xF],
                       kLowerHex[(code >> 8) & 0xF],
                       kLowerHex[(code >> 4) & 0xF],
                       kLowerHex[code & 0xF]};
  out.append(buf, 6);
}

void write_string(std::string& out, std::string_view text) {
  out.push_back('"');
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  // Bytes from run up to i are scanned but not yet appended; an escape flushes them first and
  // moves run past itself. For a<b the flush at i = 1 appends a, the escape follows, run becomes
  // 2, and the append after the loop adds b.
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < n) {
    const unsigned char cls = kEscapeClass.cls[p[i]];
    if (cls == 0) {
      ++i;
      continue;
    }
    if (cls == 2) {
      // The i + 2 < n test comes first so that the two look-ahead reads stay inside text. An 0xE2
      // that is cut off or leads another character stays in the current run and is copied with it.
      if (i + 2 < n && p[i + 1] == 0x80 && (p[i + 2] == 0xA8 || p[i + 2] == 0xA9)) {
        out.append(text.data() + run, i - run);
        write_u_escape(out, p[i + 2] == 0xA8 ? 0x2028 : 0x2029);
        i += 3;
        run = i;
      } else {
        ++i;
      }
      continue;
    }
    out.append(text.data() + run, i - run);
    write_escape(out, p[i]);
    ++i;
    run = i;
  }
  out.append(text.data() + run, n - run);
  out.push_back('"');
}

void serialize_null(std::string& out) {
  out.append("null");
}

void serialize_bool(std::string& out, bool value) {
  out.append(value ? "true" : "false");
}

void serialize_i64(std::string& out, std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room and its error code needs no check.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

WriteResult serialize_f64(std::string& out, double value) {
  return number::append_f64(out, value);
}

void serialize_str(std::string& out, std::string_view text) {
  write_string(out, text);
}

Compound begin_struct(std::string& out) {
  out.push_back('{');
  return Compound{&out, true};
}

Compound begin_seq(std::string& out) {
  out.push_back('[');
  return Compound{&out, true};
}

void end_struct(Compound& state) {
  state.out->push_back('}');
}

void end_seq(Compound& state) {
  state.out->push_back(']');
}

void write_field_key(Compound& state, std::string_view key) {
  if (!state.first)
    state.out->push_back(',');
  state.first = false;
  write_string(*state.out, key);
  state.out->push_back(':');
}

void write_element_separator(Compound& state) {
  if (!state.first)
    state.out->push_back(',');
  state.first = false;
}

MapState begin_map(std::string& out) {
  return MapState{&out, {}, std::nullopt};
}

std::string map_key_text(std::string_view key) {
  return std::string(key);
}

void map_key_text(MapState& state, std::string_view key) {
  state.pending_key.emplace(key);
}

void add_map_entry(MapState& state, std::string value_text) {
  // A value without a key is a fault of the calling routine; the entry is
  // then keyed by the empty text rather than lost.
  state.entries.push_back(
      MapEntry{std::move(state.pending_key).value_or(std::string()), std::move(value_text)});
  // Moving the key out leaves the optional engaged with a moved-from string, so without the reset
  // the next value could find a stale key.
  state.pending_key.reset();
}

void end_map(std::string& out, std::vector<MapEntry>& entries) {
  // Keys compare as unsigned bytes, a prefix first: std::string's ordering.
  auto less = [](const MapEntry& a, const MapEntry& b) { return a.key < b.key; };
  if (entries.size() <= 20) {
    for (std::size_t i = 1; i < entries.size(); ++i) {
      // Only a strictly smaller key moves left, so equal keys keep their insertion order here just
      // as in stable_sort.
      for (std::size_t j = i; j > 0 && less(entries[j], entries[j - 1]); --j) {
        std::swap(entries[j], entries[j - 1]);
      }
    }
  } else {
    std::stable_sort(entries.begin(), entries.end(), less);
  }
  out.push_back('{');
  bool first = true;
  for (const MapEntry& e : entries) {
    if (!first)
      out.push_back(',');
    first = false;
    write_string(out, e.key);
    out.push_back(':');
    out.append(e.value);
  }
  out.push_back('}');
}

void end_map(MapState& state) {
  end_map(*state.out, state.entries);
}

WriteResult serialize_newtype(std::string& out, std::string_view tag,
                              std::optional<std::string_view> bytes) {
  if (tag == kRawJsonTag)
    return compact_raw_json(bytes, out);
  if (bytes.has_value())
    return std::unexpected(JsonError::shape("serialize_bytes"));
  serialize_null(out);
  return {};
}

bool enter_writer_scope() {
  const bool previous = t_in_writer_scope;
  t_in_writer_scope = true;
  return previous;
}

void leave_writer_scope(bool previous) {
  t_in_writer_scope = previous;
}

bool in_writer_scope() {
  return t_in_writer_scope;
}

}  // namespace gocompat::json::ser
