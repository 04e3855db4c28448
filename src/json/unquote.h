#pragma once
// Decoding of the content of a scanned JSON string. Pure; thread-safe.

#include <string>
#include <string_view>

namespace gocompat::json::unquote {

// Returns the text of a string body (the bytes between its quotes, as
// scan::string_body gives them): escapes decoded, a \u high surrogate
// followed by a \u low surrogate combined, any other surrogate escape U+FFFD,
// and runs of raw bytes repaired to valid UTF-8 (one U+FFFD per bad byte).
// The result is always valid UTF-8.
// REQUIRES: `body` was admitted by the scanner (every escape well formed);
// other input does not crash but its malformed escapes are copied verbatim.
std::string unquote(std::string_view body);

// Appends unquote(body) to `out`.
void append_unquoted(std::string& out, std::string_view body);

// Reads four hex digits (either case). REQUIRES: hex.size() >= 4 and all four
// are hex digits.
char32_t parse_hex4(std::string_view hex);

// Appends a code point as UTF-8. REQUIRES: rune <= 0x10FFFF, not a surrogate.
void push_char(std::string& out, char32_t rune);

}  // namespace gocompat::json::unquote
