#pragma once
// Trimming of names and titles given by users.

#include <string>
#include <string_view>

namespace service {

// True for the characters of the Unicode White_Space property: U+0009 to U+000D, U+0020,
// U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool is_white_space(char32_t rune) noexcept;

// Returns `text` without the White_Space characters at its start and its end. Bytes that are not
// valid UTF-8 count as text and stop the trimming. Thread safety: pure.
std::string_view trim_white_space(std::string_view text) noexcept;

}  // namespace service
