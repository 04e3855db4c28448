/*
 * Checks the indenter against exact text for small documents, by counting line feeds for deep
 * nesting, and on unbalanced input, where the depth has to stop at zero and a cut-off string must
 * end with the input.
 */
#include "json/indent.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gocompat::json::ser {
namespace {

TEST(Indent, StoredFileForm) {
  const struct {
    std::string in;
    std::string want;
  } cases[] = {
      {"", ""},
      {"{}", "{}"},
      {"[]", "[]"},
      {"1", "1"},
      {R"("x")", R"("x")"},
      {R"({"a":1})", "{\n  \"a\": 1\n}"},
      {R"({"a":[1,2],"b":{}})", "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {}\n}"},
      {R"([[],[{}],{"k":[]}])", "[\n  [],\n  [\n    {}\n  ],\n  {\n    \"k\": []\n  }\n]"},
      {R"({"a{,:":"x\",[]\\","b":-1.5e+30})",
       "{\n  \"a{,:\": \"x\\\",[]\\\\\",\n  \"b\": -1.5e+30\n}"},
      {R"(["\\"])", "[\n  \"\\\\\"\n]"},
      {R"([true,false,null])", "[\n  true,\n  false,\n  null\n]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(indent(c.in), c.want) << c.in;
    EXPECT_TRUE(c.want.empty() || c.want.back() != '\n');
  }
}

TEST(Indent, DeepNestingGivesALinePerBracket) {
  std::string in;
  for (int i = 0; i < 1000; ++i)
    in += "[";
  for (int i = 0; i < 1000; ++i)
    in += "]";
  const std::string out = indent(in);
  // the innermost pair stays together; every other bracket has its own line
  EXPECT_NE(out.find("[]"), std::string::npos);
  EXPECT_EQ(out.back(), ']');
  // The first bracket and the innermost closing one add no line feed, which leaves 999 opening and
  // 999 closing brackets that do.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2 * 999);
}

TEST(Indent, UnbalancedInputDoesNotWrap) {
  // Never produced by the writer, but must not crash or explode.
  EXPECT_EQ(indent("]]"), "\n]\n]");
  EXPECT_EQ(indent("[1"), "[\n  1");
  // The backslash is the last byte, so the step over the escaped byte goes past the end and is cut
  // back to it.
  EXPECT_EQ(indent("\"abc\\"), "\"abc\\");
}

}  // namespace
}  // namespace gocompat::json::ser
