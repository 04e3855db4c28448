#pragma once
// Opening a link from the front end with the desktop's default program. The
// link reaches the opener program as an argument, so every link that is not a
// well-formed URL of an acceptable scheme, and every link whose text holds
// characters that a command line or the desktop could treat specially, is
// refused first.

#include <expected>
#include <string>
#include <string_view>

#include "platform/opener.h"

namespace settings {

// The text to open for `url`: the URL taken apart and put together again.
// Refusals, checked in this order (the first that fails is the answer):
//   a byte 0 anywhere                  "null bytes not allowed in URL"
//   the URL does not parse             "invalid URL format: {parser's text}"
//   no scheme, ftp, data, file, javascript (any case)   "scheme not allowed"
//   http or https without a host       "missing host for {scheme} URL"
// and then, on the re-assembled text, character by character:
//   below U+0020 other than the tab    "control character not allowed"
//   ; | ` $ \ < > * { } [ ] ( ) ~ ! space, tab, line feed, carriage return
//                                      "shell metacharacters not allowed"
//   U+007F, U+00A0, U+1680, U+2000-U+200F, U+2028-U+202F, U+205F, U+2060,
//   U+3000, U+FEFF                     "unicode dangerous characters not allowed"
// Any other scheme passes (mailto, and the links of other programs). Pure.
std::expected<std::string, std::string> check_url_for_opening(std::string_view url);

// The open_url command's body: the checks above, then launcher.open() of the
// re-assembled text; an opener failure is answered with its display text.
// Does not wait for the opened program.
std::expected<void, std::string> open_url(opener::Launcher& launcher, std::string_view url);

}  // namespace settings
