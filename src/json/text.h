#pragma once
// Small text operations whose output is relied upon byte for byte: quoting of
// values in messages, repair of arbitrary bytes into UTF-8, lower-casing and
// data URLs. All are pure and safe to call from any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gocompat::strings {

// Returns `text` between double quotes with \a \b \f \n \r \t \v \" \\ for
// those characters, other C0 controls and U+007F as \xhh, C1 controls,
// invisible format characters and separators (other than the ASCII space) and
// private-use characters as \uhhhh or \Uhhhhhhhh (lower-case hex); everything
// else as itself. Bytes that are not valid UTF-8 are shown as \xhh.
std::string quote(std::string_view text);

// Returns `bytes` repaired to UTF-8 between double quotes, with \" \\ \t \r \n \0 for those
// characters and \u{hex} (lower-case, no leading zeros) for the other controls, invisible format
// characters and separators, private-use characters and non-characters; everything else as itself.
// The form in which messages show texts read from files.
std::string debug_quote(std::string_view bytes);

// Returns `bytes` with every well-formed UTF-8 sequence kept and every byte of
// an ill-formed or truncated sequence (maximal invalid subpart) replaced by
// one U+FFFD each. Encoded surrogates are ill-formed.
std::string to_valid_utf8(std::string_view bytes);

// Appends to_valid_utf8(bytes) to `out`; the allocation-free form for callers
// that build a larger text.
void append_valid_utf8(std::string& out, std::string_view bytes);

// True when `bytes` is well-formed UTF-8 (the empty text is).
bool is_valid_utf8(std::string_view bytes);

// Returns `text` with every character replaced by the first character of its
// lower-case mapping (U+0130 becomes a plain i); characters without one stay.
// REQUIRES: `text` is valid UTF-8 (ill-formed bytes are copied unchanged).
std::string to_lower(std::string_view text);

// Appends the padded standard Base64 of `data` to `out`. Encoding in parts gives one text when
// every part but the last holds a multiple of three bytes.
void append_base64(std::string& out, std::span<const std::uint8_t> data);

// Returns "data:{media_type};base64,{data in padded standard Base64}".
std::string data_url(std::string_view media_type, std::string_view data);
std::string data_url(std::string_view media_type, std::span<const std::uint8_t> data);

// Decoding of one UTF-8 sequence at the front of `bytes`.
struct DecodedRune {
  char32_t rune;     // the code point, or U+FFFD when !valid
  std::size_t size;  // bytes consumed: the sequence, or 1..3 for an invalid subpart
  bool valid;
};

// Decodes the sequence at the front of `bytes`. REQUIRES: !bytes.empty().
// An ill-formed prefix yields valid = false and `size` = the length of its
// maximal invalid subpart (one U+FFFD per byte of it is what repair writes).
DecodedRune decode_rune(std::string_view bytes);

// Appends the UTF-8 form of `rune`. REQUIRES: rune <= 0x10FFFF and not a
// surrogate.
void append_rune(std::string& out, char32_t rune);

}  // namespace gocompat::strings
