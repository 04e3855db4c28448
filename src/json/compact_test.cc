/*
 * Tests raw JSON compaction from both ends. Accepted texts go through raw_json_text and are
 * compared with their exact compact form. Rejected texts go through compact_raw_json with an
 * output that already holds text, so one run checks the error and the untouched output.
 */
#include "json/compact.h"

#include <gtest/gtest.h>

namespace gocompat::json::ser {
namespace {

TEST(CompactRawJson, DropsWhitespaceAndEscapesFiveCharacters) {
  const struct {
    std::optional<std::string> in;
    std::string want;
  } cases[] = {
      {std::nullopt, "null"},
      {"null", "null"},
      {R"([ {"a" : "x y"} ])", R"([{"a":"x y"}])"},
      {R"({"b":1,"a":2})", R"({"b":1,"a":2})"},
      {R"(["<&>"])", R"(["\u003c\u0026\u003e"])"},
      {R"([1.0e0])", R"([1.0e0])"},
      {" \t\r\n[1,\n 2]\r\n", "[1,2]"},
      {R"(["\n\u00e9\"  \\"])", R"(["\n\u00e9\"  \\"])"},
      {"[\"\u2028\u2029\u2027\"]", "[\"\\u2028\\u2029\u2027\"]"},
      {"\"é\xff\"", "\"é\xff\""},  // raw bytes copied unchanged
      {R"({"k":1,"k":2})", R"({"k":1,"k":2})"},
  };
  for (const auto& c : cases) {
    // The table owns its texts, so the view is built by hand; an absent input stays nullopt and
    // must come out as null.
    std::optional<std::string_view> in;
    if (c.in)
      in = *c.in;
    auto r = raw_json_text(in);
    ASSERT_TRUE(r) << *c.in;
    EXPECT_EQ(*r, c.want);
  }
}

TEST(CompactRawJson, TextThatIsNotJsonFailsAndWritesNothing) {
  const struct {
    std::string in;
    std::string want;
  } cases[] = {
      {"[1,",
       "unsupported value: RawMessage is not JSON (invalid JSON at byte 3: expected a value)"},
      {"", "unsupported value: RawMessage is not JSON (invalid JSON at byte 0: expected a value)"},
      {"[1] [2]",
       "unsupported value: RawMessage is not JSON (invalid JSON at byte 4: text after the "
       "top-level value)"},
  };
  for (const auto& c : cases) {
    // Starts non-empty so that a partial append would show: "[1," fails only at byte 3, after
    // three characters that could already have been copied.
    std::string out = "keep";
    auto r = compact_raw_json(std::string_view(c.in), out);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, JsonErrorKind::Unsupported);
    EXPECT_EQ(to_string(r.error()), c.want);
    EXPECT_EQ(out, "keep");
  }
}

}  // namespace
}  // namespace gocompat::json::ser
