/*
 * Values are appended to the caller's text as compact JSON, each writer adding to what is already
 * there. Strings are copied in runs broken by escapes, and doubles are laid out again from their
 * shortest digits. Free values are walked with an explicit stack of open containers, so nesting
 * depth uses heap memory rather than call stack. Just the time writer reports failure, and it does
 * so before appending.
 */
#include "dto/wire_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace dto::wire {
namespace {

namespace json = gocompat::json;

constexpr char kLowerHex[] = "0123456789abcdef";

// The table is built at compile time and has an entry for each byte value, so it must be indexed
// with an unsigned char. Bytes from 0x80 up stay false, which lets UTF-8 sequences pass through
// whole.
constexpr auto kNeedsEscape = [] {
  struct Table {
    bool escape[256];
  } t{};
  for (int c = 0; c < 0x20; ++c)
    t.escape[c] = true;
  t.escape[static_cast<unsigned char>('"')] = true;
  t.escape[static_cast<unsigned char>('\\')] = true;
  return t;
}();

void append_escape(std::string& out, unsigned char c) {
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
    case '\t':
      out.append("\\t");
      return;
    case '\n':
      out.append("\\n");
      return;
    case '\f':
      out.append("\\f");
      return;
    case '\r':
      out.append("\\r");
      return;
    default: {
      const char text[6] = {'\\', 'u', '0', '0', kLowerHex[c >> 4], kLowerHex[c & 0xF]};
      out.append(text, sizeof text);
    }
  }
}

}  // namespace

void write_string(std::string& out, std::string_view text) {
  out.push_back('"');
  // `run` marks the first byte not yet copied. For `a"b`, the quotation mark at index 1 flushes
  // `a`, its escape is appended and `run` becomes 2; the append after the loop then copies `b`.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!kNeedsEscape.escape[c])
      continue;
    out.append(text.data() + run, i - run);
    append_escape(out, c);
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
  out.push_back('"');
}

void write_f64(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  // The sign bit is tested, not `value < 0`, so that negative zero keeps its sign and prints as
  // `-0.0`. From here on the value is not negative and the digits hold no `-`.
  if (std::signbit(value)) {
    out.push_back('-');
    value = -value;
  }
  if (value == 0.0) {
    out.append("0.0");
    return;
  }
  // The shortest round-trip digits in scientific form: d[.ddd]e(+|-)xx.
  char buffer[32];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  (void)ec;  // 32 bytes always hold a double's shortest scientific text
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e_at = text.find('e');
  // A double's shortest form has at most 17 significant digits, so 20 places are enough.
  char digits[20];
  std::size_t count = 0;
  for (std::size_t i = 0; i < e_at; ++i) {
    if (text[i] != '.')
      digits[count++] = text[i];
  }
  int exponent = 0;
  // std::from_chars rejects a leading `+`, so that sign is skipped together with the `e`. A `-` is
  // left in place to be parsed as part of the exponent.
  std::from_chars(text.data() + e_at + (text[e_at + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
  const std::string_view all(digits, count);
  // The exponent counts digits after the first one, so `whole` is the length of the integer part.
  // 1e15 has the digit `1` and a whole length of 16, giving 15 zeros and `.0`; 2.25 has digits
  // `225` and a whole length of 1, giving `2.25`.
  if (exponent >= 0 && exponent <= 15) {
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (count <= whole) {
      out.append(all);
      out.append(whole - count, '0');
      out.append(".0");
    } else {
      out.append(all.substr(0, whole));
      out.push_back('.');
      out.append(all.substr(whole));
    }
  } else if (exponent < 0 && exponent >= -5) {
    // For 0.000012 the digits are `12` and the exponent is -5, so four zeros follow the point
    // before the digits.
    out.append("0.");
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(all);
  } else {
    // The point is left out for a single digit, as in `1e16`. write_i64 adds neither a plus sign
    // nor padding, so the result is `1.5e-7`, not `1.5e-07`.
    out.push_back(all[0]);
    if (count > 1) {
      out.push_back('.');
      out.append(all.substr(1));
    }
    out.push_back('e');
    write_i64(out, exponent);
  }
}

void write_i64(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  // std::to_chars writes no terminating zero, so the length comes from `end`. The longest value
  // needs 20 characters, sign included.
  out.append(buffer, end);
}

void write_u64(std::string& out, std::uint64_t value) {
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  out.append(buffer, end);
}

WriteResult write_time(std::string& out, const json::GoTime& instant) {
  // The text is made in full before the opening quotation mark goes out, which is why a failure
  // leaves `out` untouched.
  auto text = json::time::marshal(instant);
  if (!text)
    return std::unexpected(std::move(text.error()));
  out.push_back('"');
  out.append(*text);
  out.push_back('"');
  return {};
}

namespace {

// One open container of write_go_any: an array with the next element's index, or an object with
// the next member.
struct OpenContainer {
  // Exactly one of `array` and `object` is set, and the walk tells the two kinds apart by testing
  // `array`. Both borrow from the value being written, which must stay unchanged meanwhile.
  const json::GoAnyArray* array = nullptr;
  std::size_t index = 0;
  const json::GoAnyMap* object = nullptr;
  json::GoAnyMap::const_iterator member{};
};

// Appends a scalar, or the opening of a container (which it then returns).
std::optional<OpenContainer> write_head(std::string& out, const json::GoAny& value) {
  switch (value.kind()) {
    case json::GoAnyKind::Null:
      out.append("null");
      return std::nullopt;
    case json::GoAnyKind::Bool:
      write_bool(out, *value.as_bool());
      return std::nullopt;
    case json::GoAnyKind::Number:
      write_f64(out, *value.as_number());
      return std::nullopt;
    case json::GoAnyKind::String:
      write_string(out, *value.as_string());
      return std::nullopt;
    // An empty container is returned as open too; the caller's loop finds it at its end and
    // appends the closing bracket.
    case json::GoAnyKind::Array:
      out.push_back('[');
      return OpenContainer{.array = value.as_array()};
    case json::GoAnyKind::Object: {
      out.push_back('{');
      const json::GoAnyMap* object = value.as_object();
      return OpenContainer{.object = object, .member = object->begin()};
    }
  }
  return std::nullopt;
}

}  // namespace

void write_go_any(std::string& out, const json::GoAny& value) {
  std::optional<OpenContainer> root = write_head(out, value);
  if (!root)
    return;
  std::vector<OpenContainer> open;
  open.push_back(*root);
  while (!open.empty()) {
    OpenContainer& top = open.back();
    const json::GoAny* next = nullptr;
    if (top.array != nullptr) {
      if (top.index == top.array->size()) {
        out.push_back(']');
        open.pop_back();
        continue;
      }
      if (top.index != 0)
        out.push_back(',');
      // The position advances before the child is written. Once the child is finished and popped,
      // this entry must already stand at the next sibling, or the same element would be written
      // again.
      next = &(*top.array)[top.index++];
    } else {
      if (top.member == top.object->end()) {
        out.push_back('}');
        open.pop_back();
        continue;
      }
      // This comparison must come before the advance below, as it tells the first member, which
      // takes no comma, from later ones.
      if (top.member != top.object->begin())
        out.push_back(',');
      write_string(out, top.member->first);
      out.push_back(':');
      next = &top.member->second;
      ++top.member;
    }
    if (std::optional<OpenContainer> child = write_head(out, *next))
      open.push_back(*child);  // `top` is not used after this
  }
}

void write_go_any_map(std::string& out, const json::GoAnyMap& map) {
  out.push_back('{');
  bool first = true;
  for (const auto& [key, value] : map) {
    if (!first)
      out.push_back(',');
    first = false;
    write_string(out, key);
    out.push_back(':');
    // Each value is walked with its own stack; nested objects are handled there and do not come
    // back to this function.
    write_go_any(out, value);
  }
  out.push_back('}');
}

void write_content_map(std::string& out, const json::ContentMap& map) {
  if (!map) {
    out.append("null");
    return;
  }
  write_go_any_map(out, *map);
}

void write_string_list(std::string& out, std::span<const std::string> texts) {
  out.push_back('[');
  bool first = true;
  for (const std::string& text : texts) {
    if (!first)
      out.push_back(',');
    first = false;
    write_string(out, text);
  }
  out.push_back(']');
}

}  // namespace dto::wire
