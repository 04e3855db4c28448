/*
 * Checks the URL operations against tables that pair an input with the exact value or error text
 * it must give. describe flattens a Url into one line, so a parse row compares the fields as a
 * single string, and the same parsed value then goes through to_string, which covers both
 * directions with one input. Refusals are compared by their full text, so the rows also fix which
 * of several errors is reported first.
 */
#include "json/url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gocompat::url {
namespace {

// One line per Url so that a table row shows every field at once; fields at
// their zero value are left out.
std::string describe(const Url& u) {
  std::string out;
  auto field = [&](std::string_view name, const std::string& value) {
    if (!value.empty()) {
      out += std::string(name) + "=" + value + " ";
    }
  };
  field("scheme", u.scheme);
  field("opaque", u.opaque);
  if (u.user) {
    out += "user=" + u.user->username;
    if (u.user->password) {
      out += ":" + *u.user->password;
    }
    out += " ";
  }
  field("host", u.host);
  field("path", u.path);
  field("raw_path", u.raw_path);
  if (u.omit_host) {
    out += "omit_host ";
  }
  if (u.force_query) {
    out += "force_query ";
  }
  field("query", u.raw_query);
  field("fragment", u.fragment);
  field("raw_fragment", u.raw_fragment);
  // The parts above end in a space, and the last one is dropped. The guard is needed because
  // pop_back on an empty string is undefined, and the input "" gets here with nothing written.
  if (!out.empty()) {
    out.pop_back();
  }
  return out;
}

struct ParseCase {
  std::string_view input;
  std::string_view fields;      // describe() of the result, when it parses
  std::string_view rebuilt;     // to_string of the result
  std::string_view error = {};  // the error text, when it fails
};

TEST(Parse, Accepted) {
  const ParseCase cases[] = {
      {"Web://Hx/a%20b", "scheme=web host=Hx path=/a b", "web://Hx/a%20b"},
      {"http://h/a%2Fb", "scheme=http host=h path=/a/b raw_path=/a%2Fb", "http://h/a%2Fb"},
      {"mailto:me@example.com?subject=Hi&body=x",
       "scheme=mailto opaque=me@example.com query=subject=Hi&body=x",
       "mailto:me@example.com?subject=Hi&body=x"},
      {"http://h/p?", "scheme=http host=h path=/p force_query", "http://h/p?"},
      {"http://h/p??", "scheme=http host=h path=/p query=?", "http://h/p??"},
      {"http://h/p?a?", "scheme=http host=h path=/p query=a?", "http://h/p?a?"},
      {"1a/b:c", "path=1a/b:c", "1a/b:c"},
      {"/1a:b/c", "path=/1a:b/c", "/1a:b/c"},
      {"///x", "path=///x", "///x"},
      {"s:///x", "scheme=s path=/x", "s:///x"},
      {"s:/x", "scheme=s path=/x omit_host", "s:/x"},
      {"s://", "scheme=s", "s:"},
      {"http://h/a#b\tc", "scheme=http host=h path=/a fragment=b\tc raw_fragment=b\tc",
       "http://h/a#b%09c"},
      {"/a%09b", "path=/a\tb", "/a%09b"},
      {"http://[::1]:8080/x", "scheme=http host=[::1]:8080 path=/x", "http://[::1]:8080/x"},
      {"http://[fe80::1%25eth0]/", "scheme=http host=[fe80::1%eth0] path=/",
       "http://[fe80::1%25eth0]/"},
      {"http://[fe80::1%25en%200]/", "scheme=http host=[fe80::1%en 0] path=/",
       "http://[fe80::1%25en%200]/"},
      {"http://[fe80::1%25%41]/", "scheme=http host=[fe80::1%A] path=/", "http://[fe80::1%25A]/"},
      {"http://[::ffff:1.2.3.4]/", "scheme=http host=[::ffff:1.2.3.4] path=/",
       "http://[::ffff:1.2.3.4]/"},
      {"http://[1:2:3:4:5:6:7:8]", "scheme=http host=[1:2:3:4:5:6:7:8]",
       "http://[1:2:3:4:5:6:7:8]"},
      {"http://caf\xC3\xA9.example/", "scheme=http host=caf\xC3\xA9.example path=/",
       "http://caf%C3%A9.example/"},
      {"http://%C3%A9/", "scheme=http host=\xC3\xA9 path=/", "http://%C3%A9/"},
      {"http://h:/", "scheme=http host=h: path=/", "http://h:/"},
      {"http://user:@h/", "scheme=http user=user: host=h path=/", "http://user:@h/"},
      {"http://user@h/", "scheme=http user=user host=h path=/", "http://user@h/"},
      {"http://@h/", "scheme=http user= host=h path=/", "http://@h/"},
      {"http://a%40b:p%3Aw@h/", "scheme=http user=a@b:p:w host=h path=/", "http://a%40b:p%3Aw@h/"},
      {"http://a@b@h/", "scheme=http user=a@b host=h path=/", "http://a%40b@h/"},
      {"*", "path=*", "*"},
      {"*#f", "path=* fragment=f", "*#f"},
      {"", "", ""},
      {"word", "path=word", "word"},
      {"a+b-c.d:rest", "scheme=a+b-c.d opaque=rest", "a+b-c.d:rest"},
      {"HTTP://H", "scheme=http host=H", "http://H"},
      {"http://h/a b", "scheme=http host=h path=/a b raw_path=/a b", "http://h/a%20b"},
      {"http://h/a+b!", "scheme=http host=h path=/a+b! raw_path=/a+b!", "http://h/a+b!"},
      {"http://h/%7e", "scheme=http host=h path=/~ raw_path=/%7e", "http://h/%7e"},
      {"http://h#a%23b", "scheme=http host=h fragment=a#b", "http://h#a%23b"},
      {"http://h#%21", "scheme=http host=h fragment=! raw_fragment=%21", "http://h#%21"},
      {"http://h/%25", "scheme=http host=h path=/%", "http://h/%25"},
      {"a/b?x#y", "path=a/b query=x fragment=y", "a/b?x#y"},
      {"http://h/\xff", "scheme=http host=h path=/\xff raw_path=/\xff", "http://h/%FF"},
  };
  for (const auto& c : cases) {
    auto url = parse(c.input);
    // Has to be ASSERT, because the next lines dereference url and doing so without a value is
    // undefined. The error text is read on failure only, when there is one.
    ASSERT_TRUE(url.has_value()) << c.input << ": " << url.error().text;
    EXPECT_EQ(describe(*url), c.fields) << c.input;
    // "/%7e" comes back as written, because its raw form is valid and still decodes to "/~". "/a
    // b" comes back as "/a%20b": its raw form holds a space, so escaped_form sets it aside and
    // encodes the path anew.
    EXPECT_EQ(to_string(*url), c.rebuilt) << c.input;
  }
}

TEST(Parse, Refused) {
  // "[fe80::1%25]" decodes to an address with an empty zone, shown as "fe80::1%", while
  // "[fe80::1%25%2F]" fails earlier, during unescaping. An escape error quotes three bytes, so a
  // two-byte character after '%' fits whole, but a three-byte one is cut and its two leftover
  // bytes turn into replacement characters.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {":x", "missing protocol scheme"},
      {":", "missing protocol scheme"},
      {"1a:b/c", "first path segment in URL cannot contain colon"},
      {"http://h/a\tb", "net/url: invalid control character in URL"},
      {"http://h/a\nb#f", "net/url: invalid control character in URL"},
      {"a\x7f", "net/url: invalid control character in URL"},
      {"http://[1.2.3.4]/", "invalid IP-literal"},
      {"http://[example.com]/", "invalid host: ParseAddr(\"example.com\")"},
      {"http://ab[::1]/", "invalid IP-literal"},
      {"http://[::1/", "missing ']' in host"},
      {"http://[::1]x/", "invalid port \"x\" after host"},
      {"http://[fe80::1%25]/", "invalid host: ParseAddr(\"fe80::1%\")"},
      {"http://[fe80::1%25%2F]/", "invalid URL escape \"%2F\""},
      {"http://[1:2:3:4:5:6:7:8:9]/", "invalid host: ParseAddr(\"1:2:3:4:5:6:7:8:9\")"},
      {"http://[1::2::3]/", "invalid host: ParseAddr(\"1::2::3\")"},
      {"http://[12345::1]/", "invalid host: ParseAddr(\"12345::1\")"},
      {"http://[1:2:3:4:5:6:7:8::]/", "invalid host: ParseAddr(\"1:2:3:4:5:6:7:8::\")"},
      {"http://[::1.2.3.04]/", "invalid host: ParseAddr(\"::1.2.3.04\")"},
      {"http://[::256.1.1.1]/", "invalid host: ParseAddr(\"::256.1.1.1\")"},
      {"http://[1:2:3:4:5:6:1.2.3.4:5]/", "invalid host: ParseAddr(\"1:2:3:4:5:6:1.2.3.4:5\")"},
      {"http://[1:2:3:1.2.3.4]/", "invalid host: ParseAddr(\"1:2:3:1.2.3.4\")"},
      {"http://[1.2.3]/", "invalid host: ParseAddr(\"1.2.3\")"},
      {"http://h:port/", "invalid port \":port\" after host"},
      {"http://a b@h/", "net/url: invalid userinfo"},
      {"http://a%zz@h/", "invalid URL escape \"%zz\""},
      {"http://h%41/", "invalid URL escape \"%41\""},
      {"http://a b/", "invalid character \" \" in host name"},
      {"http://a|b/", "invalid character \"|\" in host name"},
      {"http://h/%", "invalid URL escape \"%\""},
      {"http://h/%4", "invalid URL escape \"%4\""},
      {"http://h/%4g", "invalid URL escape \"%4g\""},
      {"http://h/%\xC3\xA9", "invalid URL escape \"%\xC3\xA9\""},
      {"http://h/%\xE2\x82\xAC", "invalid URL escape \"%\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"http://h#%zz", "invalid URL escape \"%zz\""},
      // The first error in parsing order wins.
      {"http://[1.2.3.4]:x/", "invalid port \":x\" after host"},
      {"http://a b@[::1/", "missing ']' in host"},
  };
  for (const auto& [input, want] : cases) {
    auto url = parse(input);
    // The parsed fields are streamed on failure only, which is when url holds a value to describe.
    ASSERT_FALSE(url.has_value()) << input << " parsed as " << describe(*url);
    EXPECT_EQ(url.error().text, want) << input;
  }
}

// Fills the fields by hand, so to_string also meets values that parse did not shape, such as a
// host followed by a path without its slash.
TEST(ToString, FromParts) {
  struct Case {
    Url url;
    std::string_view want;
  };
  // With neither scheme nor host in front, the "a" before the colon would read as a scheme; the
  // "./" prevents that.
  Url relative_colon;
  relative_colon.path = "a:b/c";
  Url host_and_relative_path;
  host_and_relative_path.host = "h";
  host_and_relative_path.path = "p";
  Url stale_raw;
  stale_raw.scheme = "http";
  stale_raw.host = "h";
  stale_raw.path = "/new";
  stale_raw.raw_path = "/old";  // no longer an encoding of the path: ignored
  // A plain '/' in the password would end the authority, so it becomes "%2F"; '@' becomes "%40"
  // and the space in the name "%20".
  Url with_password;
  with_password.scheme = "ftp";
  with_password.host = "h";
  with_password.user = UrlUser{"a b", std::string("p@ss/")};
  Url omit_without_host;
  omit_without_host.scheme = "s";
  omit_without_host.omit_host = true;
  omit_without_host.path = "/x";
  Url scheme_only_path;
  scheme_only_path.scheme = "s";
  scheme_only_path.path = "/x";
  // Holds the decoded host, with a single '%' before the zone. Host mode writes that as "%25" and
  // leaves brackets, colons and port as they are.
  Url zone_host;
  zone_host.scheme = "http";
  zone_host.host = "[fe80::1%eth0]:80";
  const Case cases[] = {
      {relative_colon, "./a:b/c"},
      {host_and_relative_path, "//h/p"},
      {stale_raw, "http://h/new"},
      {with_password, "ftp://a%20b:p%40ss%2F@h"},
      {omit_without_host, "s:/x"},
      {scheme_only_path, "s:///x"},
      {zone_host, "http://[fe80::1%25eth0]:80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_string(c.url), c.want);
  }
}

TEST(ParseQuery, Pairs) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The first '=' divides a piece, so "k=a=b" has the value "a=b"; a piece without one gets an
  // empty value, and "=v" an empty key. Whole vectors are compared, so order and repeated keys
  // count. "%FF" decodes to a byte that is not valid UTF-8 and arrives as the three bytes of the
  // replacement character.
  const std::pair<std::string_view, Pairs> cases[] = {
      {"a=1&a=2&b", {{"a", "1"}, {"a", "2"}, {"b", ""}}},
      {"a+b=c%20d", {{"a b", "c d"}}},
      {"", {}},
      {"&&x=1&", {{"x", "1"}}},
      {"k=a=b", {{"k", "a=b"}}},
      {"=v", {{"", "v"}}},
      {"k=%FF", {{"k", "\xEF\xBF\xBD"}}},
      {"to=a%40b.c&Subject=Hi%21", {{"to", "a@b.c"}, {"Subject", "Hi!"}}},
  };
  for (const auto& [query, want] : cases) {
    auto pairs = parse_query(query);
    ASSERT_TRUE(pairs.has_value()) << query << ": " << pairs.error().text;
    EXPECT_EQ(*pairs, want) << query;
  }
}

TEST(ParseQuery, Errors) {
  // The third and fourth rows hold a bad escape and a semicolon in both orders, and the semicolon
  // wins each time. Between two bad escapes the first is reported: "%zz", not "%qq". The last row
  // shows that a good pair does not survive a later error.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a=1;b=2", "invalid semicolon separator in query"},
      {"x=%zz&y=%qq", "invalid URL escape \"%zz\""},
      {"x=%zz&a;b", "invalid semicolon separator in query"},
      {"a;b&x=%zz", "invalid semicolon separator in query"},
      {"%zz=1", "invalid URL escape \"%zz\""},
      {"ok=1&bad=%", "invalid URL escape \"%\""},
  };
  for (const auto& [query, want] : cases) {
    auto pairs = parse_query(query);
    ASSERT_FALSE(pairs.has_value()) << query;
    EXPECT_EQ(pairs.error().text, want) << query;
  }
}

TEST(ParseQuery, PieceLimit) {
  auto pieces = [](std::size_t n, std::string_view piece) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) {
        out += '&';
      }
      out += piece;
    }
    return out;
  };
  // The helper puts n - 1 separators between n pieces, so this query has 9999 and passes; one
  // piece more makes 10000 and fails.
  auto at_limit = parse_query(pieces(10000, "k=v"));
  ASSERT_TRUE(at_limit.has_value());
  EXPECT_EQ(at_limit->size(), 10000u);
  auto over = parse_query(pieces(10001, "k=v"));
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().text, "number of URL query parameters exceeded limit");
  // The limit counts separators, empty pieces included, before anything else.
  EXPECT_EQ(parse_query(pieces(10001, "")).error().text,
            "number of URL query parameters exceeded limit");
  // Scanning these pieces would give the semicolon error, so the limit's text shows that the count
  // is checked first.
  EXPECT_EQ(parse_query(pieces(10001, "a;b")).error().text,
            "number of URL query parameters exceeded limit");
}

TEST(ShouldEscape, EveryModeAgainstTheTable) {
  // For each punctuation byte: the modes Path, Host, Zone, UserPassword,
  // QueryComponent, Fragment, 1 meaning escaped.
  const std::pair<char, std::string_view> cases[] = {
      {'-', "000000"},    {'.', "000000"},    {'_', "000000"},    {'~', "000000"},
      {'$', "000010"},    {'&', "000010"},    {'+', "000010"},    {',', "000010"},
      {';', "000010"},    {'=', "000010"},    {':', "000110"},    {'/', "011110"},
      {'@', "011110"},    {'?', "111110"},    {'!', "100110"},    {'(', "100110"},
      {')', "100110"},    {'*', "100110"},    {'\'', "100111"},   {'[', "100111"},
      {']', "100111"},    {'<', "100111"},    {'>', "100111"},    {'"', "100111"},
      {'#', "111111"},    {'%', "111111"},    {'\\', "111111"},   {'^', "111111"},
      {'`', "111111"},    {'{', "111111"},    {'}', "111111"},    {'|', "111111"},
      {' ', "111111"},    {'\x01', "111111"}, {'\x7f', "111111"}, {'\x80', "111111"},
      {'\xff', "111111"}, {'a', "000000"},    {'Z', "000000"},    {'0', "000000"},
  };
  // The order must follow the columns of the strings above, since m picks both the mode and the
  // character. For ':' the string "000110" marks UserPassword and QueryComponent.
  const EscapeMode modes[] = {EscapeMode::Path,           EscapeMode::Host,
                              EscapeMode::Zone,           EscapeMode::UserPassword,
                              EscapeMode::QueryComponent, EscapeMode::Fragment};
  for (const auto& [byte, want] : cases) {
    // The 6 is the length of both modes and the strings; a new mode needs a column in each row, an
    // entry in modes and a higher bound here.
    for (std::size_t m = 0; m < 6; ++m) {
      // Where char is signed, the high bytes in the table are negative and the cast restores 128
      // and 255. The message goes through int so that it prints a number, not a character.
      EXPECT_EQ(should_escape(static_cast<std::uint8_t>(byte), modes[m]), want[m] == '1')
          << "byte " << int(static_cast<unsigned char>(byte)) << " mode " << m;
    }
  }
}

// The same text under two modes shows what the mode decides: Path keeps '/', '=' and '&' and
// escapes '?', while QueryComponent escapes all four. A space becomes "%20" even there, though
// unescape would also read '+' as one.
TEST(Escape, Table) {
  const std::tuple<std::string_view, EscapeMode, std::string_view> cases[] = {
      {"\xE9", EscapeMode::Path, "%E9"},
      {"\xE9", EscapeMode::Fragment, "%E9"},
      {"\xE9", EscapeMode::Host, "%E9"},
      {"a b", EscapeMode::QueryComponent, "a%20b"},
      {"a b", EscapeMode::Path, "a%20b"},
      {"/a?b=c&d", EscapeMode::Path, "/a%3Fb=c&d"},
      {"/a?b=c&d", EscapeMode::QueryComponent, "%2Fa%3Fb%3Dc%26d"},
      {"[::1%z]", EscapeMode::Host, "[::1%25z]"},
      {"", EscapeMode::Path, ""},
  };
  for (const auto& [bytes, mode, want] : cases) {
    EXPECT_EQ(escape(bytes, mode), want) << bytes;
  }
}

TEST(Unescape, Table) {
  // An empty error marks a row that must succeed; in the other rows want is not looked at.
  struct Case {
    std::string_view text;
    EscapeMode mode;
    std::string_view want;
    std::string_view error = {};
  };
  // The last row gives its length explicitly, because a view made from a plain literal would end
  // at the zero byte and be empty. "%41" appears under two modes: Host refuses it, Zone decodes
  // it.
  const Case cases[] = {
      {"a+b%20c", EscapeMode::QueryComponent, "a b c"},
      {"a+b", EscapeMode::Path, "a+b"},
      {"%2f%2F", EscapeMode::Path, "//"},
      {"%C3%A9", EscapeMode::Host, "\xC3\xA9"},
      {"%25", EscapeMode::Host, "%"},
      {"%41", EscapeMode::Host, "", "invalid URL escape \"%41\""},
      {"%25%20", EscapeMode::Zone, "% "},
      {"%41", EscapeMode::Zone, "A"},  // needs no escaping in a host
      {"%2F", EscapeMode::Zone, "", "invalid URL escape \"%2F\""},
      {"%C3", EscapeMode::Zone, "", "invalid URL escape \"%C3\""},
      {"a/b", EscapeMode::Host, "", "invalid character \"/\" in host name"},
      {"a/b", EscapeMode::Zone, "", "invalid character \"/\" in host name"},
      {"\xC3\xA9", EscapeMode::Host, "\xC3\xA9"},
      {"ab%", EscapeMode::Fragment, "", "invalid URL escape \"%\""},
      {"%1", EscapeMode::Fragment, "", "invalid URL escape \"%1\""},
      {"%zz%41", EscapeMode::Path, "", "invalid URL escape \"%zz\""},
      {"%\xff", EscapeMode::Path, "", "invalid URL escape \"%\xEF\xBF\xBD\""},
      {"%00", EscapeMode::Path, std::string_view("\0", 1)},
  };
  for (const auto& c : cases) {
    auto got = unescape(c.text, c.mode);
    if (c.error.empty()) {
      ASSERT_TRUE(got.has_value()) << c.text << ": " << got.error().text;
      EXPECT_EQ(*got, c.want) << c.text;
    } else {
      ASSERT_FALSE(got.has_value()) << c.text;
      EXPECT_EQ(got.error().text, c.error) << c.text;
    }
  }
}

TEST(EscapedForm, Table) {
  // "/[x]" stays as written although Path mode would escape the brackets, since is_valid_encoded
  // lets them stand. "*" comes through both modes for different reasons: Path has a special case
  // for it, and Fragment does not escape it.
  const std::tuple<std::string_view, std::string_view, EscapeMode, std::string_view> cases[] = {
      {"/a/b", "/a%2Fb", EscapeMode::Path, "/a%2Fb"},
      {"/a/b", "/a%2Fc", EscapeMode::Path, "/a/b"},  // raw no longer matches
      {"/a b", "/a b", EscapeMode::Path, "/a%20b"},  // raw holds a byte to escape
      {"/a b", "", EscapeMode::Path, "/a%20b"},
      {"*", "", EscapeMode::Path, "*"},
      {"*", "", EscapeMode::Fragment, "*"},
      {"?", "", EscapeMode::Fragment, "?"},
      {"!", "%21", EscapeMode::Fragment, "%21"},
      {"/[x]", "/[x]", EscapeMode::Path, "/[x]"},
      {"/a/b", "/a%zz", EscapeMode::Path, "/a/b"},  // raw does not decode
  };
  for (const auto& [decoded, raw, mode, want] : cases) {
    EXPECT_EQ(escaped_form(decoded, raw, mode), want) << raw;
  }
}

TEST(ValidatePort, Table) {
  for (std::string_view good : {"", ":", ":80", ":0123456789"}) {
    EXPECT_TRUE(validate_port(good).has_value()) << good;
  }
  // "80" lacks the colon, and "::" has a second colon where a digit is required. The messages
  // quote the port with its colon, the form in which parse_host passes it.
  const std::pair<std::string_view, std::string_view> bad[] = {
      {"80", "invalid port \"80\" after host"},
      {":8a", "invalid port \":8a\" after host"},
      {"::", "invalid port \"::\" after host"},
      {": 1", "invalid port \": 1\" after host"},
  };
  for (const auto& [port, want] : bad) {
    auto got = validate_port(port);
    ASSERT_FALSE(got.has_value()) << port;
    EXPECT_EQ(got.error().text, want);
  }
}

}  // namespace
}  // namespace gocompat::url
