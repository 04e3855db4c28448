/*
 * Checks the decoding of string bodies, first on hand-written ones, then on bodies cut out by the
 * scanner, and last on malformed ones that have to come back unchanged. The hex and code point
 * helpers are also called directly.
 */
#include "json/unquote.h"

#include <gtest/gtest.h>

#include "json/scanner.h"

namespace gocompat::json::unquote {
namespace {

TEST(Unquote, DecodesEscapesAndRepairsBytes) {
  const std::string fffd = "\xEF\xBF\xBD";
  // Raw strings hand the escapes over undecoded. The surrogate rows cover a pair, each half alone,
  // and a high half before a letter, an ordinary escape or another high half.
  const struct {
    std::string body;
    std::string want;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {R"(\"\/\\\b\f\n\r\t)", "\"/\\\b\f\n\r\t"},
      {R"(\u00e9)", "é"},
      {R"(\u00E9\u0041)", "éA"},
      {R"(\u0000)", std::string(1, '\0')},
      {R"(\ud83d\ude00)", "\U0001F600"},
      {R"(\uD83D\uDE00x)", "\U0001F600x"},
      {R"(\ude00)", fffd},
      {R"(\ud800\u0041)", fffd + "A"},
      {R"(\ud800\ud800\udc00)", fffd + "\U00010000"},
      {R"(\ud800x)", fffd + "x"},
      {R"(\ud800)", fffd},
      {R"(\udbff\udfff)", "\U0010FFFF"},
      {"\xff", fffd},
      {"a\xE2\x82\\n", "a" + fffd + fffd + "\n"},  // repair stops at the escape
      {"\xED\xA0\x80", fffd + fffd + fffd},
      {"é\U0001F600", "é\U0001F600"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(unquote(c.body), c.want) << c.body;
}

TEST(Unquote, WorksOnScannedBodies) {
  auto r = scan::scan(R"(["\u0069d", "a\tb"])");
  // Stops the test before r is dereferenced if the scan failed.
  ASSERT_TRUE(r);
  EXPECT_EQ(unquote(scan::string_body(r->elements[0])), "id");
  EXPECT_EQ(unquote(scan::string_body(r->elements[1])), "a\tb");
}

TEST(Unquote, MalformedBodiesDoNotCrash) {
  // Never admitted by the scanner; still handled without reading past the end.
  EXPECT_EQ(unquote("\\"), "\\");
  // Too short for four digits, so the backslash is copied and "u12" follows as plain text.
  EXPECT_EQ(unquote("\\u12"), "\\u12");
  EXPECT_EQ(unquote("\\x"), "\\x");
}

TEST(ParseHex4, EitherCase) {
  EXPECT_EQ(parse_hex4("00e9"), 0xE9u);
  EXPECT_EQ(parse_hex4("ABcd"), 0xABCDu);
  std::string out;
  push_char(out, 0x1F600);
  EXPECT_EQ(out, "\U0001F600");
}

}  // namespace
}  // namespace gocompat::json::unquote
