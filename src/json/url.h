#pragma once
// Taking URLs apart and putting them together again, query splitting and
// percent escaping. Every operation is pure, keeps no state and is safe to
// call from any thread; failures are UrlError values with fixed texts.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gocompat::url {

// A failure of a URL operation; `text` is the display text.
struct UrlError {
  std::string text;
  friend bool operator==(const UrlError&, const UrlError&) = default;
};

// The user information of an authority. The decoded fields may hold any bytes.
struct UrlUser {
  std::string username;
  std::optional<std::string> password;  // present-but-empty differs from absent
  friend bool operator==(const UrlUser&, const UrlUser&) = default;
};

// The parsed form of a URL. Decoded fields (host, path, fragment, user) may
// hold bytes that are not valid UTF-8; the others are parts of the input.
struct Url {
  std::string scheme;  // lower-cased ASCII, without the colon; empty when none
  std::string opaque;  // the rest after a scheme when it does not begin with "/"
  std::optional<UrlUser> user;
  std::string host;          // with its port when one was written; percent-decoded
  std::string path;          // percent-decoded
  std::string raw_path;      // the path as written, only when escape(path) differs
  bool omit_host = false;    // a scheme and a rest beginning with exactly one "/"
  bool force_query = false;  // the text ended in a lone "?"
  std::string raw_query;     // as written, without the "?"
  std::string fragment;      // percent-decoded
  std::string raw_fragment;  // as written, only when escape(fragment) differs
  friend bool operator==(const Url&, const Url&) = default;
};

// The part of a URL a byte belongs to; decides what is escaped.
enum class EscapeMode { Path, Host, Zone, UserPassword, QueryComponent, Fragment };

// Parses `text`, or fails with the first of its fixed error texts met.
std::expected<Url, UrlError> parse(std::string_view text);

// Assembles the text of `url`: scheme, opaque part or authority and escaped
// path, query and escaped fragment. Never fails.
std::string to_string(const Url& url);

// Splits a raw query (without "?") at "&" into decoded (key, value) pairs in
// input order; empty pieces are skipped. Fails when there are more than
// 10000 pieces, when a piece holds ";" (that error wins over escape errors),
// or with the first bad escape.
std::expected<std::vector<std::pair<std::string, std::string>>, UrlError> parse_query(
    std::string_view query);

// Returns `bytes` with every byte that should_escape marks written as "%XX"
// (upper-case hex); a space is "%20" in every mode.
std::string escape(std::string_view bytes, EscapeMode mode);

// Decodes the percent escapes of `text` (and "+" as a space in
// QueryComponent mode), with the stricter rules of Host and Zone modes.
std::expected<std::string, UrlError> unescape(std::string_view text, EscapeMode mode);

// Returns whether `byte` must be escaped in `mode`.
bool should_escape(std::uint8_t byte, EscapeMode mode);

// Returns `raw` when it is a valid encoding of `decoded` in `mode`, otherwise
// escape(decoded) ("*" for the path "*").
std::string escaped_form(std::string_view decoded, std::string_view raw, EscapeMode mode);

// Accepts "" and ":" followed by ASCII digits; fails otherwise.
std::expected<void, UrlError> validate_port(std::string_view port);

}  // namespace gocompat::url
