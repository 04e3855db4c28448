#include "json/unquote.h"

#include "json/text.h"

namespace gocompat::json::unquote {
namespace {

int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// True when `s` holds a well-formed \uXXXX escape at `i`.
bool u_escape_at(std::string_view s, std::size_t i) {
  // The length is tested first, so i may lie at or past the end, as it can when looking for a
  // second surrogate.
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u')
    return false;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    if (hex_value(static_cast<unsigned char>(s[k])) < 0)
      return false;
  }
  return true;
}

}  // namespace

char32_t parse_hex4(std::string_view hex) {
  char32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    // A non-digit would turn -1 into all one bits, hence the precondition. "00e9" builds up as 0,
    // 0, 0xE, 0xE9.
    v = (v << 4) | static_cast<char32_t>(hex_value(static_cast<unsigned char>(hex[k])));
  }
  return v;
}

void push_char(std::string& out, char32_t rune) {
  strings::append_rune(out, rune);
}

void append_unquoted(std::string& out, std::string_view body) {
  std::size_t i = 0;
  const std::size_t n = body.size();
  while (i < n) {
    std::size_t run = i;
    while (run < n && body[run] != '\\')
      ++run;
    if (run > i)
      strings::append_valid_utf8(out, body.substr(i, run - i));
    i = run;
    if (i >= n)
      break;
    if (i + 1 >= n) {  // a lone trailing backslash never passes the scanner
      out.push_back('\\');
      break;
    }
    const char e = body[i + 1];
    switch (e) {
      case '"':
        out.push_back('"');
        i += 2;
        continue;
      case '/':
        out.push_back('/');
        i += 2;
        continue;
      case '\\':
        out.push_back('\\');
        i += 2;
        continue;
      case 'b':
        out.push_back('\b');
        i += 2;
        continue;
      case 'f':
        out.push_back('\f');
        i += 2;
        continue;
      case 'n':
        out.push_back('\n');
        i += 2;
        continue;
      case 'r':
        out.push_back('\r');
        i += 2;
        continue;
      case 't':
        out.push_back('\t');
        i += 2;
        continue;
      default:
        break;
    }
    if (e != 'u' || !u_escape_at(body, i)) {  // malformed: copied as it stands
      // Only the backslash is written; what follows is copied as part of the next run.
      out.push_back('\\');
      i += 1;
      continue;
    }
    const char32_t u = parse_hex4(body.substr(i + 2, 4));
    if (u < 0xD800 || u > 0xDFFF) {
      push_char(out, u);
      i += 6;
      continue;
    }
    if (u <= 0xDBFF && u_escape_at(body, i + 6)) {
      const char32_t v = parse_hex4(body.substr(i + 8, 4));
      if (v >= 0xDC00 && v <= 0xDFFF) {
        // D83D and DE00 give 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
        push_char(out, 0x10000 + (u - 0xD800) * 0x400 + (v - 0xDC00));
        i += 12;
        continue;
      }
    }
    // Only this escape is consumed, so a following one is decoded afresh: D800 D800 DC00 gives
    // U+FFFD and then U+10000.
    push_char(out, 0xFFFD);
    i += 6;
  }
}

std::string unquote(std::string_view body) {
  std::string out;
  // No escape is shorter than its text, so only replaced raw bytes can outgrow this.
  out.reserve(body.size());
  append_unquoted(out, body);
  return out;
}

}  // namespace gocompat::json::unquote
