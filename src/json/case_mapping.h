#pragma once
// Per-character case mappings of the dialect. Tables follow Unicode 15.0
// full, context-free case mappings (no locale). Pure, thread-safe.

#include <string>
#include <string_view>

namespace gocompat::strings {

// Field-name fold used to match JSON keys to fields: a-z upper-cased, U+017F
// becomes S, U+212A becomes K, every other character unchanged.
// REQUIRES: valid UTF-8 (other bytes are copied unchanged).
std::string map_fold(std::string_view text);

// Each character becomes its upper-case mapping when that mapping is a single
// character; characters whose upper case is several characters (U+00DF) stay.
// REQUIRES: valid UTF-8 (other bytes are copied unchanged).
std::string map_upper(std::string_view text);

// Each character becomes the first character of its lower-case mapping, or
// stays when it has none (U+0130 becomes i).
// REQUIRES: valid UTF-8 (other bytes are copied unchanged).
std::string map_lower(std::string_view text);

// The single-character forms of the two mappings above.
char32_t upper_rune(char32_t rune);
char32_t lower_rune(char32_t rune);

}  // namespace gocompat::strings
