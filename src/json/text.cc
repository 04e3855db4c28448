/*
 * Decodes, repairs and escapes UTF-8 text and writes Base64. Repair, validation and both quoting
 * functions walk their input with decode_rune and move on by the size it reports, which is at
 * least 1 even for bad bytes, so their loops end. quote shows bad bytes as hex escapes, while
 * debug_quote repairs its input first and so meets only valid sequences. The append functions add
 * to the caller's string and leave what it already holds; no state is kept between calls.
 */
#include "json/text.h"

#include <array>
#include <charconv>

#include "json/case_mapping.h"

namespace gocompat::strings {
namespace {

// Characters a message must not show as themselves: controls, invisible format characters and
// separators, private-use and non-characters.
bool needs_debug_escape(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  // Must stay sorted and free of overlaps, because the search gives up at the first range that
  // starts above c. U+2065 passes the range ending at U+2064, is below U+2066 and so is not
  // escaped.
  static constexpr Range kEscaped[] = {
      {0x0000, 0x001F},   {0x007F, 0x00A0},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
      {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
      {0x08E2, 0x08E2},   {0x1680, 0x1680},   {0x180E, 0x180E},   {0x2000, 0x200F},
      {0x2028, 0x202F},   {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},
      {0xE000, 0xF8FF},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0xFFFE, 0xFFFF},
      {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
      {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xF0000, 0x10FFFF},
  };
  for (const Range& r : kEscaped) {
    if (c < r.first)
      return false;
    if (c <= r.last)
      return true;
  }
  return false;
}

}  // namespace
namespace {

constexpr char kLowerHex[] = "0123456789abcdef";

// Writes exactly `digits` digits, highest first, with leading zeros; bits above that width are
// dropped. 0xAD with 4 digits starts at shift 12 and gives 00ad.
void append_hex(std::string& out, std::uint32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out.push_back(kLowerHex[(value >> shift) & 0xF]);
  }
}

// Format characters and separators other than the ASCII space: shown escaped
// so that a message never hides part of a value.
bool is_hidden(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  // Sorted for the same early exit. Controls and private-use characters are left out because quote
  // tests for them itself.
  static constexpr Range kHidden[] = {
      {0x00A0, 0x00A0},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
      {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
      {0x1680, 0x1680},   {0x180E, 0x180E},   {0x2000, 0x200F},   {0x2028, 0x202F},
      {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},   {0xFEFF, 0xFEFF},
      {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
      {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
  };
  // Below the first range, so ASCII skips the search.
  if (c < 0x00A0)
    return false;
  for (const Range& r : kHidden) {
    if (c < r.first)
      return false;
    if (c <= r.last)
      return true;
  }
  return false;
}

bool is_private_use(char32_t c) {
  // The upper two ranges stop at FFFD because the last two code points of a plane are
  // non-characters.
  return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0xFFFFD) ||
         (c >= 0x100000 && c <= 0x10FFFD);
}

// U+FFFD in UTF-8, three bytes long.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

DecodedRune decode_rune(std::string_view bytes) {
  // Read without a length check, hence the precondition that bytes is not empty.
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80)
    return {b0, 1, true};
  std::size_t need;
  // Bounds for the second byte only. Narrowing them rejects overlong forms (after E0 and F0),
  // surrogates (after ED) and values above U+10FFFF (after F4) before a wrong value can be built.
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t value;
  // C0 and C1 could only start overlong forms of ASCII, so they fall through to the invalid case.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    value = b0 & 0x0F;
    if (b0 == 0xE0)
      lo = 0xA0;
    if (b0 == 0xED)
      hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    value = b0 & 0x07;
    if (b0 == 0xF0)
      lo = 0x90;
    if (b0 == 0xF4)
      hi = 0x8F;
  } else {
    // Stray continuation bytes and leads that no valid sequence uses are consumed one at a time.
    return {0xFFFD, 1, false};
  }
  // i counts the bytes accepted so far, so it is the right size on success and on failure. For E2
  // 82 41, 82 is accepted and 41 is not: the result is invalid with size 2, and 41 is left for the
  // next call.
  std::size_t i = 1;
  for (; i <= need; ++i) {
    if (i >= bytes.size())
      return {0xFFFD, i, false};
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < lo || b > hi)
      return {0xFFFD, i, false};
    // From the third byte on, the full continuation range applies.
    lo = 0x80;
    hi = 0xBF;
    // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    value = (value << 6) | (b & 0x3F);
  }
  return {value, i, true};
}

void append_rune(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    const char buf[] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(buf, 2);
  } else if (c < 0x10000) {
    // U+20AC becomes E2 82 AC. A surrogate would be encoded here too, since the range is not
    // checked.
    const char buf[] = {static_cast<char>(0xE0 | (c >> 12)),
                        static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                        static_cast<char>(0x80 | (c & 0x3F))};
    out.append(buf, 3);
  } else {
    const char buf[] = {
        static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(buf, 4);
  }
}

void append_valid_utf8(std::string& out, std::string_view bytes) {
  std::size_t run = 0;  // start of the pending well-formed run
  std::size_t i = 0;
  while (i < bytes.size()) {
    // ASCII is stepped over without a decoder call and stays part of the pending run.
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const DecodedRune r = decode_rune(bytes.substr(i));
    if (r.valid) {
      i += r.size;
      continue;
    }
    // The run goes out before the replacements to keep the order. For a, FF, b: "a" is copied, one
    // U+FFFD follows, and run moves to 2 so that the last append adds "b".
    out.append(bytes.data() + run, i - run);
    for (std::size_t k = 0; k < r.size; ++k)
      out.append(kReplacement);
    i += r.size;
    run = i;
  }
  out.append(bytes.data() + run, bytes.size() - run);
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  // Enough for valid input; each replaced byte grows to three, so damaged input may need more.
  out.reserve(bytes.size());
  append_valid_utf8(out, bytes);
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const DecodedRune r = decode_rune(bytes.substr(i));
    if (!r.valid)
      return false;
    i += r.size;
  }
  return true;
}

std::string quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  std::size_t i = 0;
  while (i < text.size()) {
    const DecodedRune r = decode_rune(text.substr(i));
    if (!r.valid) {
      // One escape per byte of the bad sequence: a cut-off E2 82 is shown as \xe2\x82.
      for (std::size_t k = 0; k < r.size; ++k) {
        out.append("\\x");
        append_hex(out, static_cast<unsigned char>(text[i + k]), 2);
      }
      i += r.size;
      continue;
    }
    const char32_t c = r.rune;
    switch (c) {
      case 0x07:
        out.append("\\a");
        break;
      case 0x08:
        out.append("\\b");
        break;
      case 0x0C:
        out.append("\\f");
        break;
      case 0x0A:
        out.append("\\n");
        break;
      case 0x0D:
        out.append("\\r");
        break;
      case 0x09:
        out.append("\\t");
        break;
      case 0x0B:
        out.append("\\v");
        break;
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      default:
        // Controls with a short form were taken by the cases above.
        if (c < 0x20 || c == 0x7F) {
          out.append("\\x");
          append_hex(out, c, 2);
        } else if ((c >= 0x80 && c <= 0x9F) || is_hidden(c) || is_private_use(c)) {
          if (c <= 0xFFFF) {
            out.append("\\u");
            append_hex(out, c, 4);
          } else {
            out.append("\\U");
            append_hex(out, c, 8);
          }
        } else {
          out.append(text.data() + i, r.size);
        }
    }
    i += r.size;
  }
  out.push_back('"');
  return out;
}

std::string to_lower(std::string_view text) {
  return map_lower(text);
}

void append_base64(std::string& out, std::span<const std::uint8_t> data) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  // Only whole groups of three are taken here; the one or two bytes left over need padding.
  for (; i + 3 <= data.size(); i += 3) {
    // 24 bits are cut into four 6-bit indexes: "foo" is 0x666F6F, which gives 25, 38, 61, 47 and
    // so "Zm9v".
    const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    const char quad[] = {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 0x3F],
                         kAlphabet[(v >> 6) & 0x3F], kAlphabet[v & 0x3F]};
    out.append(quad, 4);
  }
  const std::size_t rest = data.size() - i;
  if (rest == 1) {
    // The missing bytes count as zero bits: "f" gives indexes 25 and 32, "Zg", then two padding
    // signs.
    const std::uint32_t v = data[i] << 16;
    const char quad[] = {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 0x3F], '=', '='};
    out.append(quad, 4);
  } else if (rest == 2) {
    const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
    const char quad[] = {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 0x3F],
                         kAlphabet[(v >> 6) & 0x3F], '='};
    out.append(quad, 4);
  }
}

std::string data_url(std::string_view media_type, std::span<const std::uint8_t> data) {
  std::string out;
  // The exact final length: 5 for "data:", 8 for ";base64,", and four characters per started group
  // of three, so 4 bytes take 8.
  out.reserve(5 + media_type.size() + 8 + (data.size() + 2) / 3 * 4);
  out.append("data:");
  out.append(media_type);
  out.append(";base64,");
  append_base64(out, data);
  return out;
}

std::string data_url(std::string_view media_type, std::string_view data) {
  // The span selects the other overload and views the same bytes without a copy.
  return data_url(media_type, std::span<const std::uint8_t>(
                                  reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

std::string debug_quote(std::string_view bytes) {
  // Has to outlive the loop, since rest and raw are views into it. Repaired bytes appear as U+FFFD
  // itself, which is not in the escape table.
  const std::string text = to_valid_utf8(bytes);
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  std::string_view rest = text;
  while (!rest.empty()) {
    const DecodedRune r = decode_rune(rest);
    const std::string_view raw = rest.substr(0, r.size);
    // Advanced before the switch, so that each case can simply continue.
    rest.remove_prefix(r.size);
    switch (r.rune) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case 0:
        out += "\\0";
        continue;
      default:
        break;
    }
    if (needs_debug_escape(r.rune)) {
      out += "\\u{";
      // U+10FFFF has six hex digits, so the conversion cannot run out of room.
      char buf[8];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(r.rune), 16);
      (void)ec;
      out.append(buf, end);
      out.push_back('}');
    } else {
      out += raw;
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace gocompat::strings
