/*
 * Pins the output of the quoting, repair, case-mapping and data URL functions byte for byte. Each
 * test walks a table of inputs and wanted results and prints the input of a row that fails. The
 * repair table also checks is_valid_utf8, because a text is well formed exactly when repair leaves
 * it unchanged.
 */
#include "json/text.h"

#include <gtest/gtest.h>

#include <string>

#include "json/case_mapping.h"

namespace gocompat::strings {
namespace {

struct Case {
  std::string in;
  std::string want;
};

TEST(Quote, EscapesByTheFirstMatchingRule) {
  // In the raw strings a backslash is a character of the output, while the inputs hold the real
  // control or code point.
  const Case cases[] = {
      {"", "\"\""},
      {"plain text", "\"plain text\""},
      {"a\tb\"c\\d", R"("a\tb\"c\\d")"},
      {"\a\b\f\n\r\v", R"("\a\b\f\n\r\v")"},
      {"\x01", R"("\x01")"},
      {"\x1f", R"("\x1f")"},
      {"\x7f", R"("\x7f")"},
      {"\u0085", R"("\u0085")"},
      {"\u00a0", R"("\u00a0")"},
      {"\u00ad", R"("\u00ad")"},
      {"\u200b", R"("\u200b")"},
      {"\ufeff", R"("\ufeff")"},
      {"\u2028", R"("\u2028")"},
      {"\u3000", R"("\u3000")"},
      {"\U000E0001", R"("\U000e0001")"},
      {"\U000E007F", R"("\U000e007f")"},
      {"\ue000", R"("\ue000")"},
      {"\U0010FFFD", R"("\U0010fffd")"},
      {"\U000110BD", R"("\U000110bd")"},
      // Letters of every script, combining marks, emoji and the space stay.
      {"é ü ß Ж 中 \u0301 \U0001F600", "\"é ü ß Ж 中 \u0301 \U0001F600\""},
      // A code point just outside a hidden range stays itself.
      {"\u2065\u2030\u061d", "\"\u2065\u2030\u061d\""},
      // Bytes that are not UTF-8 cannot be shown as themselves.
      {"a\xff", R"("a\xff")"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(quote(c.in), c.want) << c.in;
}

TEST(ToValidUtf8, ReplacesEveryByteOfAnIllFormedSequence) {
  const std::string fffd = "\xEF\xBF\xBD";
  // Some literals are split because \x takes every hex digit that follows: "\xff" joined to "b"
  // would be read as one escape. The surrogate ED A0 80 fails at its second byte, and A0 and 80
  // then fail alone, which makes three replacements.
  const Case cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"a\xff"
       "b",
       "a" + fffd + "b"},
      {"\xE2\x82"
       "A",
       fffd + fffd + "A"},
      {"x\xF0\x9F\x98", "x" + fffd + fffd + fffd},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xED\xA0\x80", fffd + fffd + fffd},             // an encoded surrogate
      {"\xC0\xAF", fffd + fffd},                        // an overlong slash
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\x80", fffd},
      {"é\xC3", "é" + fffd},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_valid_utf8(c.in), c.want) << quote(c.in);
    // Expects true only for rows whose wanted text equals the input.
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.want) << quote(c.in);
  }
}

TEST(ToLower, TakesTheFirstCharacterOfTheMapping) {
  // The full lower case of U+0130 is an i and a combining dot, of which only the i is kept. The
  // last sigma of a word becomes the ordinary small one, so position in the word plays no part.
  const Case cases[] = {
      {"ABC xyz .PNG", "abc xyz .png"},
      {"\u0130", "i"},
      {"\u212A", "k"},
      {"\u1E9E", "\u00DF"},
      {"ÀÉÎÕÜ ΣΑΣ ЖЯ", "àéîõü σασ жя"},
      {"\u1F88", "\u1F80"},  // a title-case letter keeps its
                             // single lower case
      {"\U00010400", "\U00010428"},
      {"ß 中", "ß 中"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(to_lower(c.in), c.want) << c.in;
}

TEST(CaseMapping, UpperKeepsCharactersWithSeveralUpperCases) {
  // Unlike lower-casing, a character whose upper case has several characters is kept, not cut to
  // the first.
  const Case cases[] = {
      {"abc", "ABC"},
      {"\u00DF", "\u00DF"},  // SS is two characters
      {"\u1F80", "\u1F80"},  // its full upper case is two characters
      {"\uFB01", "\uFB01"},  // the fi ligature
      {"\u0149", "\u0149"},
      {"éſ\u0131", "É\u0053\u0049"},  // long s and dotless i have single
                                      // upper cases
      {"\u01C5", "\u01C4"},
      {"\U00010428", "\U00010400"},
      {"C:\\Users\\ä", "C:\\USERS\\Ä"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(map_upper(c.in), c.want) << c.in;
}

TEST(CaseMapping, FoldTouchesOnlyAsciiLongSAndKelvin) {
  // Folding goes to upper case, and é stays small because it is outside ASCII.
  const Case cases[] = {
      {"id", "ID"},        {"iD", "ID"},           {"\u017Ftate", "STATE"},
      {"\u212Aey", "KEY"}, {"\u0130d", "\u0130D"}, {"é", "é"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(map_fold(c.in), c.want) << c.in;
}

TEST(DataUrl, PadsStandardBase64) {
  // Lengths 1, 2 and 3 cover both paddings and none. FB FF BF splits into 62, 63, 62, 63 and so
  // reaches the last two characters of the alphabet.
  const Case cases[] = {
      {"", "data:text/plain;base64,"},
      {"f", "data:text/plain;base64,Zg=="},
      {"fo", "data:text/plain;base64,Zm8="},
      {"foo", "data:text/plain;base64,Zm9v"},
      {"foobar", "data:text/plain;base64,Zm9vYmFy"},
      {"\xfb\xff\xbf", "data:text/plain;base64,+/+/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(data_url("text/plain", c.in), c.want) << c.in;
  // Four bytes take one full group and one padded group in the same call.
  EXPECT_EQ(data_url("image/png", std::string_view("\x89PNG", 4)),
            "data:image/png;base64,iVBORw==");
}

}  // namespace
}  // namespace gocompat::strings
