/*
 * Pins the exact text of the wire writers through tables of values and expected output, with most
 * cases at the edges where the layout changes. Time failures are also checked for leaving earlier
 * output alone, and free values for key order and very deep nesting.
 */
#include "dto/wire_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dto::wire {
namespace {

namespace json = gocompat::json;

TEST(WireNumber, ShortestDigitsWithPositionalAndExponentLayouts) {
  // The layout limits are tested from both sides: 1e15 is still positional and 1e16 is not,
  // 0.00001 is and 1e-6 is not. Doubles near 1234567890123456.7 lie 0.25 apart, so that literal is
  // held as one ending in .75, and the shortest text that reads back ends in `.8`.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1024.0, "1024.0"},
      {0.5, "0.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {3.0, "3.0"},
      {-2.25, "-2.25"},
      {1e16, "1e16"},
      {1e15, "1000000000000000.0"},
      {1234567890123456.7, "1234567890123456.8"},
      {0.00001, "0.00001"},
      {0.000012, "0.000012"},
      {1e-6, "1e-6"},
      {0.00000015, "1.5e-7"},
      {1.5e300, "1.5e300"},
      {-1e-7, "-1e-7"},
      {0.1 + 0.2, "0.30000000000000004"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    std::string out;
    write_f64(out, c.value);
    EXPECT_EQ(out, c.text) << c.text;
  }
}

TEST(WireString, EscapesOnlyQuoteBackslashAndControls) {
  // The control-character case passes its length explicitly, since a plain literal would end at
  // the zero byte. U+007F, U+2028 and U+2029 are expected unchanged.
  const struct {
    std::string_view text;
    const char* json;
  } cases[] = {
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"tab\there", R"("tab\there")"},
      {"\b\f\n\r", R"("\b\f\n\r")"},
      {std::string_view("\x01\x1f\0", 3), R"("\u0001\u001f\u0000")"},
      {"<>&/\x7f", "\"<>&/\x7f\""},
      {"é \xe2\x80\xa8 \xe2\x80\xa9", "\"é \xe2\x80\xa8 \xe2\x80\xa9\""},
      {"", R"("")"},
  };
  for (const auto& c : cases) {
    std::string out;
    write_string(out, c.text);
    EXPECT_EQ(out, c.json);
  }
}

TEST(WireTime, WritesOffsetsAndRefusesUnwritableInstantsWithoutOutput) {
  // The leading "x" stands for earlier output: success must append after it and failure must leave
  // it alone.
  std::string out = "x";
  ASSERT_TRUE(
      write_time(out, json::GoTime{.seconds = 0, .nanoseconds = 500000000, .offset = 7200}));
  EXPECT_EQ(out, R"(x"1970-01-01T02:00:00.5+02:00")");

  const json::GoTime past_9999{.seconds = 253402300800};  // 10000-01-01T00:00:00Z
  out = "x";
  auto failed = write_time(out, past_9999);
  ASSERT_FALSE(failed);
  EXPECT_EQ(json::to_string(failed.error()), "time: year outside of range [0,9999]");
  EXPECT_EQ(out, "x");

  out.clear();
  // A whole day is the smallest offset whose hour part reaches 24, just past the accepted range.
  failed = write_time(out, json::GoTime{.seconds = 0, .offset = 24 * 3600});
  ASSERT_FALSE(failed);
  EXPECT_EQ(json::to_string(failed.error()), "time: timezone hour outside of range [0,23]");
  EXPECT_EQ(out, "");
}

// Members are inserted as b, a, é, B but expected by first byte: 0x42, 0x61, 0x62, 0xC3. Upper
// case therefore precedes lower case, and non-ASCII comes last.
TEST(WireGoAny, ObjectsInByteOrderArraysInOrderNumbersAsDoubles) {
  json::GoAnyMap map;
  map.emplace("b", json::GoAny(3.0));
  map.emplace("a", json::GoAny(json::GoAnyArray{json::GoAny(true), json::GoAny(nullptr),
                                                json::GoAny("x<y"), json::GoAny(std::nan(""))}));
  map.emplace("\xc3\xa9", json::GoAny(json::GoAnyMap{}));
  map.emplace("B", json::GoAny(json::GoAnyArray{}));
  std::string out;
  write_go_any_map(out, map);
  EXPECT_EQ(out, "{\"B\":[],\"a\":[true,null,\"x<y\",null],\"b\":3.0,\"\xc3\xa9\":{}}");
}

TEST(WireGoAny, DeepNestingIsWrittenWithoutRecursion) {
  constexpr int kDepth = 100000;
  json::GoAny value(1.0);
  for (int i = 0; i < kDepth; ++i) {
    json::GoAnyArray wrapper;
    // Moving the value into its wrapper avoids copying the whole nest at each of the 100000 steps.
    wrapper.push_back(std::move(value));
    value = json::GoAny(std::move(wrapper));
  }
  std::string out;
  write_go_any(out, value);
  // There is one opening and one closing bracket per level, plus the three characters of `1.0`.
  // The innermost opening bracket is at index kDepth - 1, where the next check starts.
  EXPECT_EQ(out.size(), 2u * kDepth + 3);
  EXPECT_EQ(out.substr(kDepth - 1, 5), "[1.0]");
}

TEST(WireContentMap, AbsentIsNullAndEmptyIsAnObject) {
  std::string out;
  write_content_map(out, std::nullopt);
  // The space separates the two results so that both can be compared in one text.
  out.push_back(' ');
  write_content_map(out, json::GoAnyMap{});
  EXPECT_EQ(out, "null {}");
}

}  // namespace
}  // namespace dto::wire
