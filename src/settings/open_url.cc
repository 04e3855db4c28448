/*
 * Decides whether a link may go to the desktop's opener and, if so, launches it. The link is
 * parsed, its scheme and host are checked, and the text is put together again from the parts and
 * scanned. That rebuilt text, not the caller's, is what gets launched. The first failing check
 * supplies the answer.
 */
#include "settings/open_url.h"

#include <array>

#include "json/text.h"
#include "json/url.h"

namespace settings {
namespace {

// Compared exactly, so refusing "FILE:" relies on the parser giving the scheme in lower case.
constexpr std::array<std::string_view, 5> kRefusedSchemes = {"", "ftp", "data", "file",
                                                             "javascript"};
constexpr std::u32string_view kShellMetacharacters = U";|`$\\<>*{}[]()~! \t\n\r";

bool is_dangerous_unicode(char32_t c) {
  return c < 0x20 || c == 0x7F || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || c == 0x205F || c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

// Whether any character of `text` passes `test`; bytes that are not valid
// UTF-8 stand for U+FFFD, which no test matches.
template <class Test>
bool any_character(std::string_view text, Test test) {
  while (!text.empty()) {
    const auto decoded = gocompat::strings::decode_rune(text);
    // An invalid byte is stepped over without being tested, so it can never cause a match.
    if (decoded.valid && test(decoded.rune))
      return true;
    text.remove_prefix(decoded.size);
  }
  return false;
}

}  // namespace

std::expected<std::string, std::string> check_url_for_opening(std::string_view url) {
  if (url.find('\0') != std::string_view::npos)
    return std::unexpected(std::string("null bytes not allowed in URL"));
  auto parsed = gocompat::url::parse(url);
  if (!parsed)
    return std::unexpected("invalid URL format: " + parsed.error().text);
  for (std::string_view refused : kRefusedSchemes) {
    if (parsed->scheme == refused)
      return std::unexpected(std::string("scheme not allowed"));
  }
  // Other schemes, such as mailto, have no host to demand.
  if ((parsed->scheme == "http" || parsed->scheme == "https") && parsed->host.empty())
    return std::unexpected("missing host for " + parsed->scheme + " URL");

  std::string text = gocompat::url::to_string(*parsed);
  // The tab is let through here so that the next check refuses it with the shell message.
  if (any_character(text, [](char32_t c) { return c < 0x20 && c != U'\t'; }))
    return std::unexpected(std::string("control character not allowed"));
  if (any_character(text, [](char32_t c) {
        return kShellMetacharacters.find(c) != std::u32string_view::npos;
      }))
    return std::unexpected(std::string("shell metacharacters not allowed"));
  if (any_character(text, is_dangerous_unicode))
    return std::unexpected(std::string("unicode dangerous characters not allowed"));
  return text;
}

std::expected<void, std::string> open_url(opener::Launcher& launcher, std::string_view url) {
  auto text = check_url_for_opening(url);
  if (!text)
    return std::unexpected(std::move(text.error()));
  if (auto opened = launcher.open(*text); !opened)
    return std::unexpected(opened.error().display());
  return {};
}

}  // namespace settings
