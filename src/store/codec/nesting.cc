#include "store/codec/nesting.h"

#include <cstring>

#include "json/scanner.h"

namespace store::codec {

namespace {

// The position just past the quote that closes the string whose body starts at `p`, or `end`.
const char* past_string(const char* p, const char* end) {
  while (p != end) {
    const void* found = std::memchr(p, '"', static_cast<std::size_t>(end - p));
    if (found == nullptr)
      return end;
    const char* quote = static_cast<const char*>(found);
    // The quote is escaped when an odd number of backslashes runs up to it.
    const char* run = quote;
    while (run != p && run[-1] == '\\')
      --run;
    p = quote + 1;
    if ((quote - run) % 2 == 0)
      return p;
  }
  return end;
}

}  // namespace

std::size_t nesting_depth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    switch (*p++) {
      case '{':
      case '[':
        if (++depth > deepest)
          deepest = depth;
        break;
      case '}':
      case ']':
        if (depth > 0)
          --depth;
        break;
      case '"':
        p = past_string(p, end);
        break;
      default:
        break;
    }
  }
  return deepest;
}

bool nests_deeper_than_readable(std::string_view text) {
  constexpr std::size_t kLimit = gocompat::json::kMaxNesting;
  if (text.size() < 2 * (kLimit + 1))
    return false;
  return nesting_depth(text) > kLimit;
}

}  // namespace store::codec
