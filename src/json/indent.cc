#include "json/indent.h"

#include <cstring>

namespace gocompat::json::ser {
namespace {

void newline(std::string& out, std::size_t depth) {
  out.push_back('\n');
  out.append(2 * depth, ' ');
}

}  // namespace

void indent_into(std::string& out, std::string_view compact) {
  out.reserve(out.size() + 2 * compact.size());
  const char* p = compact.data();
  const std::size_t n = compact.size();
  std::size_t depth = 0;
  bool opener = false;
  std::size_t i = 0;
  while (i < n) {
    const char b = p[i];
    if (opener) {
      opener = false;
      if (b == '}' || b == ']') {
        out.push_back(b);
        ++i;
        continue;
      }
      ++depth;
      newline(out, depth);
    }
    switch (b) {
      case '{':
      case '[':
        out.push_back(b);
        opener = true;
        ++i;
        break;
      case '}':
      case ']':
        // Unbalanced input never comes from the writer; keep the depth at
        // zero rather than wrap around.
        if (depth > 0)
          --depth;
        newline(out, depth);
        out.push_back(b);
        ++i;
        break;
      case ',':
        out.push_back(',');
        newline(out, depth);
        ++i;
        break;
      case ':':
        out.append(": ");
        ++i;
        break;
      case '"': {
        // Copy the whole string: runs up to the next quote or backslash at a
        // time; a backslash takes the byte after it along.
        std::size_t j = i + 1;
        for (;;) {
          while (j < n && p[j] != '"' && p[j] != '\\')
            ++j;
          if (j >= n)
            break;
          if (p[j] == '"') {
            ++j;
            break;
          }
          j += 2;
          if (j > n)
            j = n;
        }
        out.append(p + i, j - i);
        i = j;
        break;
      }
      default: {
        // Digits, signs and letters of literals, copied as one run.
        std::size_t j = i + 1;
        while (j < n && p[j] != ',' && p[j] != '}' && p[j] != ']' && p[j] != ':' && p[j] != '"' &&
               p[j] != '{' && p[j] != '[') {
          ++j;
        }
        out.append(p + i, j - i);
        i = j;
        break;
      }
    }
  }
}

std::string indent(std::string_view compact) {
  std::string out;
  indent_into(out, compact);
  return out;
}

}  // namespace gocompat::json::ser
