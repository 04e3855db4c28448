/*
 * Turns URL text into a Url and back, and splits queries into pairs, on top of one percent codec
 * whose rules come from should_escape. parse cuts at the first '#' and hands the front to
 * parse_before_fragment, which takes off scheme, query and authority before the path; the fragment
 * is decoded last, so the error reported is the first met in that order. Parts are split before
 * they are decoded, so an escaped delimiter stays data. raw_path and raw_fragment are hints, kept
 * when re-encoding would not reproduce the input, and to_string uses them only while they still
 * decode to the stored value.
 */
#include "json/url.h"

#include <algorithm>

#include "json/text.h"

namespace gocompat::url {
namespace {

UrlError error(std::string text) {
  return UrlError{std::move(text)};
}

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Repairs the bytes before quoting, since a three-byte cut can split a character: '%' with the
// first two bytes of a three-byte sequence comes out as '%' and two replacement characters.
std::string quoted(std::string_view bytes) {
  return strings::quote(strings::to_valid_utf8(bytes));
}

bool contains(std::string_view set, char c) {
  return set.find(c) != std::string_view::npos;
}

// Four decimal fields of 0 to 255, without leading zeros.
bool is_ipv4(std::string_view s) {
  int fields = 0;
  std::size_t i = 0;
  while (true) {
    std::size_t start = i;
    int value = 0;
    while (i < s.size() && is_digit(s[i])) {
      value = value * 10 + (s[i] - '0');
      // Runs before the digit is accepted, so a fourth digit or a value above 255 stops the scan
      // at once and value stays far below overflow: "256" fails on its third digit, "0001" on its
      // fourth.
      if (i - start >= 3 || value > 255) {
        return false;
      }
      ++i;
    }
    const std::size_t digits = i - start;
    if (digits == 0 || (digits > 1 && s[start] == '0')) {
      return false;
    }
    ++fields;
    if (i == s.size()) {
      return fields == 4;
    }
    if (s[i] != '.' || fields == 4) {
      return false;
    }
    ++i;
  }
}

// The standard text form of an IPv6 address: eight groups of one to four hex
// digits, at most one "::" standing for one or more zero groups, and an
// optional dotted IPv4 tail in place of the last two groups.
bool is_ipv6(std::string_view s) {
  int groups = 0;
  bool ellipsis = false;
  std::size_t i = 0;
  if (s.starts_with("::")) {
    ellipsis = true;
    i = 2;
    if (i == s.size()) {
      return true;
    }
  }
  while (groups < 8) {
    const std::size_t start = i;
    while (i < s.size() && hex_value(s[i]) >= 0 && i - start < 5) {
      ++i;
    }
    const std::size_t digits = i - start;
    if (digits == 0 || digits > 4) {
      return false;
    }
    if (i < s.size() && s[i] == '.') {
      // An IPv4 tail fills the last two groups.
      if ((!ellipsis && groups != 6) || groups > 6) {
        return false;
      }
      if (!is_ipv4(s.substr(start))) {
        return false;
      }
      groups += 2;
      i = s.size();
      break;
    }
    ++groups;
    if (i == s.size()) {
      break;
    }
    // A colon must be followed by something, which refuses "1:" and makes the next character
    // readable after the step.
    if (s[i] != ':' || i + 1 == s.size()) {
      return false;
    }
    ++i;
    if (s[i] == ':') {
      if (ellipsis) {
        return false;
      }
      ellipsis = true;
      ++i;
      if (i == s.size()) {
        break;
      }
    }
  }
  if (i != s.size()) {
    return false;
  }
  return ellipsis ? groups < 8 : groups == 8;
}

// The check of a bracketed host's decoded inside (zone included).
std::expected<void, UrlError> check_ip_literal(std::string_view decoded) {
  const std::string text = strings::to_valid_utf8(decoded);
  const auto parse_addr_error = [&] {
    return std::unexpected(error("invalid host: ParseAddr(" + strings::quote(text) + ")"));
  };
  if (text.find(':') != std::string::npos) {
    const std::size_t percent = text.find('%');
    // An empty zone is refused: "fe80::1%" has size 8 and its '%' at 7. The colon found above
    // makes the text non-empty, so size() - 1 cannot wrap round and match npos.
    if (percent == text.size() - 1) {
      return parse_addr_error();
    }
    if (!is_ipv6(std::string_view(text).substr(0, percent))) {
      return parse_addr_error();
    }
    return {};
  }
  if (is_ipv4(text)) {
    return std::unexpected(error("invalid IP-literal"));
  }
  return parse_addr_error();
}

std::expected<std::string, UrlError> parse_host(std::string_view host) {
  const std::size_t bracket = host.find('[');
  if (bracket != std::string_view::npos && bracket != 0) {
    return std::unexpected(error("invalid IP-literal"));
  }
  if (bracket == 0) {
    const std::size_t close = host.rfind(']');
    if (close == std::string_view::npos) {
      return std::unexpected(error("missing ']' in host"));
    }
    const std::string_view port = host.substr(close + 1);
    if (auto ok = validate_port(port); !ok) {
      return std::unexpected(ok.error());
    }
    const std::string_view inside = host.substr(1, close - 1);
    // The first "%25" opens the zone. It stays in the zone's part, where Zone mode decodes it to
    // the '%' that check_ip_literal looks for: "fe80::1%25eth0" becomes "fe80::1" plus "%eth0".
    // The split is needed because Zone mode admits escapes such as "%41" that Host mode refuses.
    const std::size_t zone = inside.find("%25");
    std::string joined;
    if (zone == std::string_view::npos) {
      auto address = unescape(inside, EscapeMode::Host);
      if (!address) {
        return std::unexpected(address.error());
      }
      joined = std::move(*address);
    } else {
      auto address = unescape(inside.substr(0, zone), EscapeMode::Host);
      if (!address) {
        return std::unexpected(address.error());
      }
      auto zone_text = unescape(inside.substr(zone), EscapeMode::Zone);
      if (!zone_text) {
        return std::unexpected(zone_text.error());
      }
      joined = std::move(*address) + *zone_text;
    }
    auto decoded_port = unescape(port, EscapeMode::Host);
    if (!decoded_port) {
      return std::unexpected(decoded_port.error());
    }
    if (auto ok = check_ip_literal(joined); !ok) {
      return std::unexpected(ok.error());
    }
    return "[" + joined + "]" + *decoded_port;
  }
  if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    if (auto ok = validate_port(host.substr(colon)); !ok) {
      return std::unexpected(ok.error());
    }
  }
  return unescape(host, EscapeMode::Host);
}

// '%' is listed so that escapes reach unescape, which judges them, and '@' because the authority
// is split at its last '@', leaving earlier ones in the user information.
constexpr std::string_view kUserinfoPunctuation = "-._:~!$&'()*+,;=%@";

std::expected<void, UrlError> parse_authority(std::string_view authority, Url& url) {
  const std::size_t at = authority.rfind('@');
  auto host = parse_host(at == std::string_view::npos ? authority : authority.substr(at + 1));
  if (!host) {
    return std::unexpected(host.error());
  }
  url.host = std::move(*host);
  if (at == std::string_view::npos) {
    return {};
  }
  const std::string_view userinfo = authority.substr(0, at);
  for (char c : userinfo) {
    if (!is_alpha(c) && !is_digit(c) && !contains(kUserinfoPunctuation, c)) {
      return std::unexpected(error("net/url: invalid userinfo"));
    }
  }
  UrlUser user;
  // Split before decoding: in "a%40b:p%3Aw" the one written colon divides "a@b" from "p:w". Later
  // colons belong to the password.
  const std::size_t colon = userinfo.find(':');
  auto username = unescape(userinfo.substr(0, colon), EscapeMode::UserPassword);
  if (!username) {
    return std::unexpected(username.error());
  }
  user.username = std::move(*username);
  if (colon != std::string_view::npos) {
    auto password = unescape(userinfo.substr(colon + 1), EscapeMode::UserPassword);
    if (!password) {
      return std::unexpected(password.error());
    }
    user.password = std::move(*password);
  }
  url.user = std::move(user);
  return {};
}

// Every byte of `raw` is either one that may stand unescaped in the mode or
// one of the characters an encoder may legitimately leave as written.
bool is_valid_encoded(std::string_view raw, EscapeMode mode) {
  for (char c : raw) {
    if (contains("!$&'()*+,;=:@[]%", c)) {
      continue;
    }
    if (should_escape(static_cast<std::uint8_t>(c), mode)) {
      return false;
    }
  }
  return true;
}

std::expected<void, UrlError> set_path(std::string_view raw, Url& url) {
  auto path = unescape(raw, EscapeMode::Path);
  if (!path) {
    return std::unexpected(path.error());
  }
  url.path = std::move(*path);
  // "/a%2Fb" decodes to "/a/b", which would be written back without the escape, so the raw form is
  // kept; "/a%20b" re-encodes to itself and needs none.
  url.raw_path = escape(url.path, EscapeMode::Path) == raw ? std::string() : std::string(raw);
  return {};
}

std::expected<void, UrlError> set_fragment(std::string_view raw, Url& url) {
  if (raw.empty()) {
    return {};
  }
  auto fragment = unescape(raw, EscapeMode::Fragment);
  if (!fragment) {
    return std::unexpected(fragment.error());
  }
  url.fragment = std::move(*fragment);
  url.raw_fragment =
      escape(url.fragment, EscapeMode::Fragment) == raw ? std::string() : std::string(raw);
  return {};
}

std::expected<void, UrlError> parse_before_fragment(std::string_view text, Url& url) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative and count as below
  // 0x20. Escaped controls such as "%09" pass, because the test sees undecoded text.
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return std::unexpected(error("net/url: invalid control character in URL"));
    }
  }
  if (text == "*") {
    url.path = "*";
    return {};
  }

  std::string_view rest = text;
  if (!text.empty() && is_alpha(text[0])) {
    for (std::size_t i = 1; i < text.size(); ++i) {
      const char c = text[i];
      if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
        continue;
      }
      if (c == ':') {
        url.scheme.assign(text.substr(0, i));
        for (char& s : url.scheme) {
          if (s >= 'A' && s <= 'Z') {
            s = static_cast<char>(s - 'A' + 'a');
          }
        }
        rest = text.substr(i + 1);
      }
      break;
    }
  } else if (!text.empty() && text[0] == ':') {
    return std::unexpected(error("missing protocol scheme"));
  }

  if (rest.ends_with('?') && std::count(rest.begin(), rest.end(), '?') == 1) {
    url.force_query = true;
    rest.remove_suffix(1);
  } else if (const std::size_t q = rest.find('?'); q != std::string_view::npos) {
    url.raw_query.assign(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }

  if (!rest.starts_with('/')) {
    if (!url.scheme.empty()) {
      url.opaque.assign(rest);
      return {};
    }
    const std::string_view segment = rest.substr(0, rest.find('/'));
    // "1a:b/c" is refused here, while "1a/b:c" passes since its colon comes after the first slash.
    // For a path with such a colon, to_string writes "./" in front.
    if (segment.find(':') != std::string_view::npos) {
      return std::unexpected(error("first path segment in URL cannot contain colon"));
    }
  }

  // With a scheme, "///x" is an empty authority and the path "/x"; without one the whole text is a
  // path, slashes included.
  if (rest.starts_with("//") && (!url.scheme.empty() || !rest.starts_with("///"))) {
    std::string_view authority = rest.substr(2);
    rest = {};
    if (const std::size_t slash = authority.find('/'); slash != std::string_view::npos) {
      rest = authority.substr(slash);
      authority = authority.substr(0, slash);
    }
    if (auto ok = parse_authority(authority, url); !ok) {
      return ok;
    }
  } else if (!url.scheme.empty() && rest.starts_with('/')) {
    url.omit_host = true;
  }
  return set_path(rest, url);
}

}  // namespace

// Serves both directions: escape uses it to pick bytes, unescape to refuse characters in hosts and
// zones. Letters and digits leave first, then controls, space and bytes from 0x7f up, so the
// switch sees nothing but ASCII punctuation.
bool should_escape(std::uint8_t byte, EscapeMode mode) {
  const char c = static_cast<char>(byte);
  if (is_alpha(c) || is_digit(c)) {
    return false;
  }
  if (byte <= 0x20 || byte >= 0x7f) {
    return true;
  }
  const bool host = mode == EscapeMode::Host || mode == EscapeMode::Zone;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
      return false;
    case '$':
    case '&':
    case '+':
    case ',':
    case ';':
    case '=':
      // '+' has to be escaped in a query component, since unescape reads a plain one as a space;
      // '&' and '=' would split pairs.
      return mode == EscapeMode::QueryComponent;
    case ':':
      return mode == EscapeMode::UserPassword || mode == EscapeMode::QueryComponent;
    case '/':
    case '@':
      return mode != EscapeMode::Path && mode != EscapeMode::Fragment;
    case '?':
      return mode != EscapeMode::Fragment;
    case '!':
    case '(':
    case ')':
    case '*':
      return !host && mode != EscapeMode::Fragment;
    case '\'':
    case '[':
    case ']':
    case '<':
    case '>':
    case '"':
      return !host;
    default:
      // # % \ ^ ` { } |
      return true;
  }
}

std::string escape(std::string_view bytes, EscapeMode mode) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (should_escape(b, mode)) {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xf]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::expected<std::string, UrlError> unescape(std::string_view text, EscapeMode mode) {
  const bool host = mode == EscapeMode::Host || mode == EscapeMode::Zone;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '%') {
      // The length test comes first and guards the two reads. In "ab%" i is 2, and 4 >= 3 ends it;
      // the error then quotes what is left, "%".
      if (i + 2 >= text.size() || hex_value(text[i + 1]) < 0 || hex_value(text[i + 2]) < 0) {
        return std::unexpected(error("invalid URL escape " + quoted(text.substr(i, 3))));
      }
      const auto decoded =
          static_cast<std::uint8_t>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      const std::string_view escape_text = text.substr(i, 3);
      // A host may escape non-ASCII bytes and '%' itself. "%41" is refused, although 'A' may be
      // written plainly.
      if (mode == EscapeMode::Host && decoded < 0x80 && escape_text != "%25") {
        return std::unexpected(error("invalid URL escape " + quoted(escape_text)));
      }
      // A zone may escape '%', space and the bytes a host could hold plainly, so "%41" gives 'A'
      // while "%2F" and "%C3" fail.
      if (mode == EscapeMode::Zone && escape_text != "%25" && decoded != ' ' &&
          should_escape(decoded, EscapeMode::Host)) {
        return std::unexpected(error("invalid URL escape " + quoted(escape_text)));
      }
      out.push_back(static_cast<char>(decoded));
      i += 3;
      continue;
    }
    if (c == '+' && mode == EscapeMode::QueryComponent) {
      out.push_back(' ');
    } else if (host && static_cast<unsigned char>(c) < 0x80 &&
               should_escape(static_cast<std::uint8_t>(c), mode)) {
      return std::unexpected(
          error("invalid character " + quoted(text.substr(i, 1)) + " in host name"));
    } else {
      out.push_back(c);
    }
    ++i;
  }
  return out;
}

std::string escaped_form(std::string_view decoded, std::string_view raw, EscapeMode mode) {
  // Both tests are needed: this one refuses raw text holding a byte that must be escaped, the
  // comparison below refuses raw text that went stale because the decoded field was changed.
  if (!raw.empty() && is_valid_encoded(raw, mode)) {
    auto unescaped = unescape(raw, mode);
    if (unescaped && *unescaped == decoded) {
      return std::string(raw);
    }
  }
  if (mode == EscapeMode::Path && decoded == "*") {
    return "*";
  }
  return escape(decoded, mode);
}

std::expected<void, UrlError> validate_port(std::string_view port) {
  if (port.empty()) {
    return {};
  }
  bool valid = port[0] == ':';
  for (std::size_t i = 1; valid && i < port.size(); ++i) {
    valid = is_digit(port[i]);
  }
  if (!valid) {
    return std::unexpected(error("invalid port " + quoted(port) + " after host"));
  }
  return {};
}

std::expected<Url, UrlError> parse(std::string_view text) {
  Url url;
  const std::size_t hash = text.find('#');
  const std::string_view before = text.substr(0, hash);
  if (auto ok = parse_before_fragment(before, url); !ok) {
    return std::unexpected(ok.error());
  }
  if (hash != std::string_view::npos) {
    if (auto ok = set_fragment(text.substr(hash + 1), url); !ok) {
      return std::unexpected(ok.error());
    }
  }
  return url;
}

std::string to_string(const Url& url) {
  std::string out;
  if (!url.scheme.empty()) {
    out += url.scheme;
    out += ':';
  }
  if (!url.opaque.empty()) {
    out += url.opaque;
  } else {
    if (!url.scheme.empty() || !url.host.empty() || url.user.has_value()) {
      if (!(url.omit_host && url.host.empty() && !url.user.has_value())) {
        if (!url.host.empty() || !url.path.empty() || url.user.has_value()) {
          out += "//";
        }
        if (url.user.has_value()) {
          out += escape(url.user->username, EscapeMode::UserPassword);
          if (url.user->password.has_value()) {
            out += ':';
            out += escape(*url.user->password, EscapeMode::UserPassword);
          }
          out += '@';
        }
        out += escape(url.host, EscapeMode::Host);
      }
    }
    const std::string path = escaped_form(url.path, url.raw_path, EscapeMode::Path);
    // Without the slash, host "h" and path "p" would run together into the host "hp".
    if (!path.empty() && path[0] != '/' && !url.host.empty()) {
      out += '/';
    }
    // Nothing precedes the path here, so a colon in its first segment could be read as the end of
    // a scheme: "a:b/c" is written "./a:b/c".
    if (out.empty()) {
      const std::string_view segment = std::string_view(path).substr(0, path.find('/'));
      if (segment.find(':') != std::string_view::npos) {
        out += "./";
      }
    }
    out += path;
  }
  if (url.force_query || !url.raw_query.empty()) {
    out += '?';
    out += url.raw_query;
  }
  if (!url.fragment.empty()) {
    out += '#';
    out += escaped_form(url.fragment, url.raw_fragment, EscapeMode::Fragment);
  }
  return out;
}

std::expected<std::vector<std::pair<std::string, std::string>>, UrlError> parse_query(
    std::string_view query) {
  // Counts separators, one fewer than pieces: 10000 pieces have 9999 and pass, one more piece is
  // refused before anything is decoded.
  if (std::count(query.begin(), query.end(), '&') >= 10000) {
    return std::unexpected(error("number of URL query parameters exceeded limit"));
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  std::optional<UrlError> recorded;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) {
      end = query.size();
    }
    const std::string_view piece = query.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) {
      continue;
    }
    if (piece.find(';') != std::string_view::npos) {
      // Overwrites an escape error already recorded, while the branch below stores one only when
      // nothing is recorded, so a semicolon wins in either order. That is also why the scan goes
      // on after a bad piece.
      recorded = error("invalid semicolon separator in query");
      continue;
    }
    const std::size_t equals = piece.find('=');
    auto key = unescape(piece.substr(0, equals), EscapeMode::QueryComponent);
    auto value = equals == std::string_view::npos
                     ? std::expected<std::string, UrlError>(std::string())
                     : unescape(piece.substr(equals + 1), EscapeMode::QueryComponent);
    if (!key || !value) {
      if (!recorded) {
        recorded = !key ? key.error() : value.error();
      }
      continue;
    }
    // Repaired after decoding, since escapes can produce invalid UTF-8: "%FF" becomes the
    // replacement character.
    pairs.emplace_back(strings::to_valid_utf8(*key), strings::to_valid_utf8(*value));
  }
  if (recorded) {
    return std::unexpected(std::move(*recorded));
  }
  return pairs;
}

}  // namespace gocompat::url
