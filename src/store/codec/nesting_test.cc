#include "store/codec/nesting.h"

#include <gtest/gtest.h>

#include <string>

#include "json/scanner.h"

namespace store::codec {
namespace {

using gocompat::json::kMaxNesting;

TEST(NestingDepth, CountsContainersOpenAtOnceOutsideStrings) {
  const struct {
    std::string text;
    std::size_t depth;
  } cases[] = {
      {"", 0},
      {"1", 0},
      {R"("[{")", 0},
      {"[]", 1},
      {"[[],[[]],{}]", 3},
      {R"({"a":{"b":[1,{"c":null}]}})", 4},
      {R"({"[[[":"]]]{"})", 1},
      // An escaped quote keeps the string open; an escaped backslash before a quote does not.
      {R"(["\"[[", ["\\"]])", 2},
      {R"(["\\\"[", "\\\\", [[]]])", 3},
      {R"(["a\\", [[]]])", 3},
      // A text that is not JSON: closers with nothing open are passed over.
      {"]]][", 1},
      {R"(["unterminated [[[)", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(nesting_depth(c.text), c.depth) << c.text;
}

TEST(NestingDepth, DeeperThanReadableFromOneLevelPastTheScannersLimit) {
  const auto nested = [](std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
  };
  EXPECT_FALSE(nests_deeper_than_readable(nested(kMaxNesting)));
  EXPECT_TRUE(nests_deeper_than_readable(nested(kMaxNesting + 1)));
  // Brackets inside strings are no levels, however many a long text holds.
  const std::string quoted = "[\"" + nested(kMaxNesting + 1) + "\"]";
  EXPECT_EQ(nesting_depth(quoted), 1u);
  EXPECT_FALSE(nests_deeper_than_readable(quoted));
  // The scanner agrees at the edge.
  EXPECT_TRUE(gocompat::json::scan::scan(nested(kMaxNesting)).has_value());
  EXPECT_FALSE(gocompat::json::scan::scan(nested(kMaxNesting + 1)).has_value());
}

}  // namespace
}  // namespace store::codec
