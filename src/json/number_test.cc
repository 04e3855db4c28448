/*
 * Checks that doubles turn into JSON text and back without loss, and that text outside the
 * accepted grammar or range is refused. Tables pin exact texts, values and errors, while a seeded
 * random run feeds the formatter's output to the reader and compares bits. Whole numbers have a
 * table of their own, because their reader takes leading zeros but no fraction or exponent.
 */
#include "json/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace gocompat::json::number {
namespace {

TEST(FormatF64, Texts) {
  // The rows straddle both layout limits: 0.000001 stays plain and 0.0000001 becomes 1e-7, 1e20 is
  // written out and 1e21 is not. The literal 9007199254740993.0 is 2^53 + 1, which no double
  // holds, so it is already 9007199254740992 when format_f64 receives it.
  const struct {
    double value;
    const char* want;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.0, "1"},
      {-1.5, "-1.5"},
      {100.0, "100"},
      {1024.0, "1024"},
      {123.45, "123.45"},
      {0.0015, "0.0015"},
      {0.000001, "0.000001"},
      {0.0000001, "1e-7"},
      {0.00000123, "0.00000123"},
      {-0.000000123, "-1.23e-7"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {123456789e30, "1.23456789e+38"},
      {1.2345e-10, "1.2345e-10"},
      {5e-324, "5e-324"},
      {0.1 + 0.2, "0.30000000000000004"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
      {9007199254740993.0, "9007199254740992"},
      {123456789012345680000.0, "123456789012345680000"},
      {-1e100, "-1e+100"},
  };
  for (const auto& c : cases) {
    auto r = format_f64(c.value);
    ASSERT_TRUE(r) << c.want;
    EXPECT_EQ(*r, c.want);
  }
}

TEST(FormatF64, RefusesNaNAndInfinities) {
  // The negated NaN row shows that a NaN's sign never reaches the message, whereas the sign of an
  // infinity does.
  const struct {
    double value;
    const char* want;
  } cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), "unsupported value: NaN"},
      {-std::numeric_limits<double>::quiet_NaN(), "unsupported value: NaN"},
      {std::numeric_limits<double>::infinity(), "unsupported value: inf"},
      {-std::numeric_limits<double>::infinity(), "unsupported value: -inf"},
  };
  for (const auto& c : cases) {
    auto r = format_f64(c.value);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, JsonErrorKind::Unsupported);
    EXPECT_EQ(to_string(r.error()), c.want);
    // Starting from "x" tells "appended nothing" apart from "cleared the buffer".
    std::string out = "x";
    EXPECT_FALSE(append_f64(out, c.value));
    EXPECT_EQ(out, "x");
  }
}

TEST(FormatF64, MillionRandomDoublesRoundTripBitwise) {
  // The standard fixes this engine's sequence for a given seed, so a failure repeats on the next
  // run.
  std::mt19937_64 rng(20261215);
  for (int i = 0; i < 1000000; ++i) {
    // Random bit patterns, unlike evenly spread reals, reach the whole exponent range, both signs
    // and subnormals.
    const std::uint64_t bits = rng();
    const double x = std::bit_cast<double>(bits);
    // An exponent field of all ones means NaN or infinity, which format_f64 refuses; that skips
    // about 1 pattern in 2048, or some 490 of the million.
    if (!std::isfinite(x))
      continue;
    auto text = format_f64(x);
    ASSERT_TRUE(text);
    auto back = parse_f64(*text, "float64");
    ASSERT_TRUE(back) << *text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*back), bits) << *text;
  }
}

TEST(ParseF64, ReadsCorrectlyRoundedOrFails) {
  const struct {
    const char* text;
    double want;
  } ok[] = {
      {"0", 0.0},
      {"-0", -0.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"4.9e-324", 5e-324},
      {"2.4703282292062328e-324", 5e-324},  // just above half the smallest subnormal
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"0.30000000000000004", 0.1 + 0.2},
      {"9007199254740993", 9007199254740992.0},  // tie to even
      {"1.5", 1.5},
      {"1E2", 100.0},
      {"0.0000000001e10", 1.0},
  };
  for (const auto& c : ok) {
    auto r = parse_f64(c.text, "float64");
    ASSERT_TRUE(r) << c.text;
    // Bits are compared because 0.0 == -0.0 holds, so a lost sign in "-0" or "-1e-400" would
    // otherwise pass.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*r), std::bit_cast<std::uint64_t>(c.want)) << c.text;
  }
  // The first four rows are well formed but too large for a double; the others break the grammar,
  // including forms such as "nan", "inf" and "1." that std::from_chars would take.
  const char* bad[] = {"1e400", "-1e400", "1.8e308", "1e99999999999999999999999",
                       "nan",   "inf",    "",        "-",
                       "0x10",  "1.",     "+1",      " 1",
                       "1 "};
  for (const char* text : bad) {
    auto r = parse_f64(text, "float64");
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error(), JsonError::number(text, "float64"));
  }
  EXPECT_EQ(to_string(parse_f64("1e400", "float64").error()),
            "cannot read number 1e400 into float64");
}

TEST(ParseI64, DigitsWithinRangeOnly) {
  // The range is lopsided: the minimum's magnitude is one more than the maximum, so negating after
  // reading a signed magnitude would fail on the last row.
  const struct {
    const char* text;
    std::int64_t want;
  } ok[] = {
      {"0", 0},
      {"-0", 0},
      {"42", 42},
      {"007", 7},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
  };
  for (const auto& c : ok) {
    auto r = parse_i64(c.text, "int");
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(*r, c.want);
  }
  // "1.0" and "1e2" have whole values, yet their notation alone gets them refused.
  const char* bad[] = {"9223372036854775808",
                       "-9223372036854775809",
                       "1.0",
                       "1e2",
                       "-",
                       "",
                       "+1",
                       "1.5",
                       "0x1",
                       " 1",
                       "99999999999999999999999999"};
  for (const char* text : bad) {
    auto r = parse_i64(text, "int");
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error(), JsonError::number(text, "int"));
  }
  EXPECT_EQ(to_string(parse_i64("1.5", "int").error()), "cannot read number 1.5 into int");
}

}  // namespace
}  // namespace gocompat::json::number
