// Feeds arbitrary bytes to the URL parser, the query splitter and the escape
// functions, and checks the properties their callers lean on.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/text.h"
#include "json/url.h"

namespace {

using gocompat::url::EscapeMode;

void check(bool ok) {
  if (!ok) {
    std::abort();
  }
}

bool is_zone_with_raw_non_ascii(std::string_view host) {
  if (!host.starts_with('[')) {
    return false;
  }
  const std::size_t zone = host.find('%');
  if (zone == std::string_view::npos) {
    return false;
  }
  for (char c : host.substr(zone)) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return true;
    }
  }
  return false;
}

void check_parse(std::string_view text) {
  auto url = gocompat::url::parse(text);
  if (!url) {
    check(!url.error().text.empty());
    return;
  }
  for (char c : url->scheme) {
    check(!(c >= 'A' && c <= 'Z'));
  }
  if (auto pairs = gocompat::url::parse_query(url->raw_query)) {
    for (const auto& [key, value] : *pairs) {
      check(gocompat::strings::is_valid_utf8(key) && gocompat::strings::is_valid_utf8(value));
    }
  }
  // What the opener hands to the system is the rebuilt text: a link with a
  // scheme or a host must read back with the same scheme and host, and
  // rebuild to itself. Without either (a bare path, which the opener refuses)
  // a path beginning with "//" is written back as an authority, so no trip is
  // promised.
  const std::string rebuilt = gocompat::url::to_string(*url);
  auto again = gocompat::url::parse(rebuilt);
  if (url->scheme.empty() && url->host.empty()) {
    return;
  }
  if (!again && is_zone_with_raw_non_ascii(url->host)) {
    // A zone may be written with raw non-ASCII bytes but not with their
    // escapes, which is how the host is written back: such a link does not
    // survive the trip, by the rules of zones.
    return;
  }
  check(again.has_value());
  check(gocompat::url::to_string(*again) == rebuilt);
  check(again->scheme == url->scheme);
  check(again->host == url->host);
}

void check_escaping(std::string_view bytes, EscapeMode mode) {
  const std::string escaped = gocompat::url::escape(bytes, mode);
  for (char c : escaped) {
    check(c == '%' || !gocompat::url::should_escape(static_cast<std::uint8_t>(c), mode));
  }
  if (mode != EscapeMode::Host && mode != EscapeMode::Zone) {
    auto back = gocompat::url::unescape(escaped, mode);
    check(back.has_value() && *back == bytes);
    // Whatever raw text it is given, the form written out decodes to the value.
    const std::string form = gocompat::url::escaped_form(bytes, bytes, mode);
    auto decoded = gocompat::url::unescape(form, mode);
    check(decoded.has_value() && *decoded == bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_parse(text);
  (void)gocompat::url::parse_query(text);
  (void)gocompat::url::validate_port(text);
  for (EscapeMode mode :
       {EscapeMode::Path, EscapeMode::Host, EscapeMode::Zone, EscapeMode::UserPassword,
        EscapeMode::QueryComponent, EscapeMode::Fragment}) {
    check_escaping(text, mode);
    (void)gocompat::url::unescape(text, mode);
  }
  return 0;
}
