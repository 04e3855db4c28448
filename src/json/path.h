#pragma once
// Lexical operations on path texts. None of them touches the file system and
// none fails: every input, the empty text included, has a defined result.
// All are pure and safe to call from any thread.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace gocompat::filepath {

// How a path text is read.
//   Windows: backslash and slash both separate; a path may begin with a
//     volume name (C: or \\host\share); file names obey the Windows naming
//     rules and compare without regard to case. Names that become file names
//     or path elements (record ids, backup and archive entry names) are
//     checked in this flavour on every platform: its rules are the portable ones.
//   Slash: only the slash separates; no volume names; every file name is
//     valid; names compare exactly.
enum class Flavour { Windows, Slash };

// The flavour of paths of this machine's own file system (picked files,
// linked files): where a caller asks whether a local path is absolute or
// takes one apart.
inline constexpr Flavour LOCAL_FLAVOUR = Flavour::Slash;

// Returns the non-empty elements joined with one slash between neighbours and
// then clean_slash'ed; the empty text when no element is non-empty. Every byte
// other than the slash and the full stop passes through unchanged.
std::string join_slash(std::span<const std::string_view> elements);
std::string join_slash(std::initializer_list<std::string_view> elements);

// Returns the shortest lexically equal path, separating at the slash only:
// empty and "." pieces dropped, ".." removing the piece before it (kept at the
// start of a relative path, dropped right after the root). Never ends in a
// slash unless it is the lone root; an empty result is ".".
std::string clean_slash(std::string_view path);

// Returns the suffix of the last path element from its last full stop (the
// stop included), or the empty text when that element has none.
std::string_view ext(Flavour flavour, std::string_view path);

// Returns the last element of the path: trailing separators and the volume
// name dropped; "." for the empty path, one separator ("\" or "/") when
// nothing else is left. The view refers to `path` or to static text.
std::string_view base(Flavour flavour, std::string_view path);

// Returns `path` without its trailing separators.
std::string_view trim_end_separators(Flavour flavour, std::string_view path);

// Returns the length in bytes of the leading volume name (a drive such as C:
// or a share such as \\host\share); 0 when there is none, always 0 for Slash.
std::size_t volume_name_len(Flavour flavour, std::string_view path);

// Returns whether the path is absolute: Windows, a volume name followed by a
// separator, or a path beginning with two separators; Slash, a leading slash.
bool is_abs(Flavour flavour, std::string_view path);

// Returns whether the name may be used as one file name. Slash: always true.
// Windows: false for a character below U+0020, any of < > : " / \ | ? *, a
// last byte that is a space or a full stop, or a reserved device name (CON,
// PRN, AUX, NUL, COM1-9, LPT1-9, COM/LPT with a superscript 1-3, CONIN$,
// CONOUT$) before the first full stop or colon, trailing spaces ignored.
// The empty name is valid; callers refuse it on their own.
bool is_valid_file_name(Flavour flavour, std::string_view name);

// Returns whether the text is one plain path element: not empty, not "." or
// "..", no slash, (Windows) no backslash or colon, and no character below
// U+0020 in either flavour (a NUL would cut the path short at the system call).
bool is_plain_element(Flavour flavour, std::string_view name);

// Returns the bytes in the form in which names compare. Windows: valid UTF-8
// has every character upper-cased when its upper case is one character
// (U+00DF stays); other bytes get only a-z upper-cased. Slash: a copy.
std::string fold_case(Flavour flavour, std::string_view bytes);

// ext and base in the Windows flavour.
inline std::string_view ext_windows(std::string_view path) {
  return ext(Flavour::Windows, path);
}
inline std::string_view base_windows(std::string_view path) {
  return base(Flavour::Windows, path);
}

}  // namespace gocompat::filepath
