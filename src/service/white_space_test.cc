#include "service/white_space.h"

#include <gtest/gtest.h>

#include <string>

namespace service {
namespace {

TEST(TrimWhiteSpace, RemovesEveryWhiteSpaceCharacterAtBothEndsOnly) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"  Plan \t", "Plan"},
      {"\n\v\f\rPlan\r\n", "Plan"},
      {"\xC2\x85Plan\xC2\xA0", "Plan"},                      // U+0085, U+00A0
      {"\xE1\x9A\x80Plan\xE2\x80\x80", "Plan"},              // U+1680, U+2000
      {"\xE2\x80\x8APlan\xE2\x80\xA8\xE2\x80\xA9", "Plan"},  // U+200A, U+2028, U+2029
      {"\xE2\x80\xAF\xE2\x81\x9FPlan\xE3\x80\x80", "Plan"},  // U+202F, U+205F, U+3000
      {"a  b", "a  b"},                                      // inner space kept
      {"\xE2\x80\x8B"
       "x\xE2\x80\x8B",
       "\xE2\x80\x8B"
       "x\xE2\x80\x8B"},                   // U+200B is not
      {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},  // U+FEFF is not
      {" \xFF ", "\xFF"},                  // invalid byte stops trimming
      {" \xE2\x80", "\xE2\x80"},           // cut-off sequence is text
      {" \t\xE3\x80\x80 ", ""},
      {"", ""},
      {"\xC3\xA9 ", "\xC3\xA9"},  // multi-byte letter kept
  };
  for (const Case& c : cases)
    EXPECT_EQ(trim_white_space(c.input), c.expected) << ::testing::PrintToString(c.input);
}

}  // namespace
}  // namespace service
