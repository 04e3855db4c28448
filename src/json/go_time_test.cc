/*
 * Checks GoTime's conversions with tables of hand-computed instants: text out, text in, calendar
 * fields, range limits and record fields. Expected values are raw Unix seconds built by at(), so a
 * fault in the parser cannot hide one in the writer. The record-field tests go through read_field,
 * which scans a JSON object and hands its member values to read_go_time_occurrences as one
 * history. Error texts are compared whole, and many cases sit one step inside or outside a limit,
 * so changing a limit or a message means changing the tables too.
 */
#include "json/go_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "json/scanner.h"

namespace gocompat::json {
// GoogleTest finds this printer by argument-dependent lookup when an assertion fails, so it must
// stay in GoTime's own namespace. In the unnamed namespace below, lookup would miss it. It prints
// the raw fields and does not call marshal, so a value that marshal rejects can still be shown.
void PrintTo(const GoTime& t, std::ostream* os) {
  *os << "{" << t.seconds << ", " << t.nanoseconds << ", " << t.offset << "}";
}
namespace time {
// Sits in namespace time because CivilDate does; the lookup rule is the same as for the GoTime
// printer.
void PrintTo(const CivilDate& d, std::ostream* os) {
  *os << d.year << "-" << d.month << "-" << d.day;
}
namespace {

// 2024-01-01T00:00:00Z, which is 19723 days of 86400 seconds after 1970. The tests add whole days
// to it: 59 days (31 + 28) gives 29 February, and 65 days gives 6 March, as 2024 is a leap year.
constexpr std::int64_t k2024_01_01 = 1704067200;

// Fills the fields directly, without the range checks of from_parts, so tests can hold values
// from_parts refuses, such as seconds of INT64_MIN. The seconds are always UTC; the offset only
// moves the wall time shown.
GoTime at(std::int64_t seconds, std::uint32_t nanos = 0, std::int32_t offset = 0) {
  return GoTime{seconds, nanos, offset};
}

// The text shows seconds + offset as wall time. For {0, 500000000, -19800} the wall clock is 19800
// s (5 h 30 min) before midnight, hence 18:30 on the previous day, followed by -05:30.
TEST(GoTimeText, MarshalTable) {
  struct Case {
    GoTime t;
    const char* text;
  };
  // The fraction is nine digits with trailing zeros cut: 120000000 gives .12, while 1 keeps all
  // nine digits. The seconds -62167219200 and 253402300799 are the first second of year 0 and the
  // last of year 9999, the two ends marshal still accepts at offset 0.
  const Case cases[] = {
      {kZeroInstant, "0001-01-01T00:00:00Z"},
      {at(0, 500000000, 3600), "1970-01-01T01:00:00.5+01:00"},
      {at(0, 500000000, -19800), "1969-12-31T18:30:00.5-05:30"},
      {at(0, 1), "1970-01-01T00:00:00.000000001Z"},
      {at(0, 120000000), "1970-01-01T00:00:00.12Z"},
      {at(0, 999999999), "1970-01-01T00:00:00.999999999Z"},
      // Offsets above -60 s show as +00:00; seconds of an offset are dropped.
      {at(0, 0, -30), "1969-12-31T23:59:30+00:00"},
      {at(0, 0, -60), "1969-12-31T23:59:00-00:01"},
      {at(0, 0, 3661), "1970-01-01T01:01:01+01:01"},
      {at(0, 0, 23 * 3600 + 59 * 60), "1970-01-01T23:59:00+23:59"},
      {at(k2024_01_01 + 59 * 86400 + 12 * 3600), "2024-02-29T12:00:00Z"},
      {at(-62167219200), "0000-01-01T00:00:00Z"},
      {at(253402300799, 0, 0), "9999-12-31T23:59:59Z"},
      {at(-1, 0, 0), "1969-12-31T23:59:59Z"},
  };
  for (const Case& c : cases) {
    auto text = marshal(c.t);
    // Reading a result without a value is undefined, so this ASSERT must come before *text. The
    // streamed text.error() is evaluated only if the assertion fails, which is just when an error
    // exists. A failure leaves the test, so later rows are not run.
    ASSERT_TRUE(text.has_value()) << c.text << ": " << to_string(text.error());
    EXPECT_EQ(*text, c.text);
  }
}

// The first two rows lie one second outside the year limits accepted in MarshalTable. An offset of
// 86400 is 86400 / 3600 = 24 hours, the first zone hour refused, and it is refused with either
// sign.
TEST(GoTimeText, MarshalRangeFailures) {
  struct Case {
    GoTime t;
    const char* display;
  };
  const Case cases[] = {
      {at(253402300800), "time: year outside of range [0,9999]"},  // 10000-01-01
      {at(-62167219201), "time: year outside of range [0,9999]"},  // year -1
      {at(0, 0, 86400), "time: timezone hour outside of range [0,23]"},
      {at(0, 0, -86400), "time: timezone hour outside of range [0,23]"},
      // The year test comes first.
      {at(253402300800, 0, 86400), "time: year outside of range [0,9999]"},
  };
  for (const Case& c : cases) {
    auto text = marshal(c.t);
    ASSERT_FALSE(text.has_value()) << c.display;
    EXPECT_EQ(text.error().kind, JsonErrorKind::Time);
    // The "time: " prefix comes from to_string for errors of kind Time; the message field itself
    // does not carry it, as the parser tests show.
    EXPECT_EQ(to_string(text.error()), c.display);
  }
}

// Uses instants that marshal refuses. Years beyond 9999 take five digits, a negative year is a
// sign plus four digits, and an offset of 90000 s shows as +25:00, with the wall time moved on to
// 01:00 the next day.
TEST(GoTimeText, FormatWithoutFractionNeverFails) {
  EXPECT_EQ(format_rfc3339(at(0, 500000000, 3600)), "1970-01-01T01:00:00+01:00");
  EXPECT_EQ(format_rfc3339(at(253402300800)), "10000-01-01T00:00:00Z");
  EXPECT_EQ(format_rfc3339(at(-62167219201)), "-0001-12-31T23:59:59Z");
  EXPECT_EQ(format_rfc3339(at(0, 0, 90000)), "1970-01-02T01:00:00+25:00");
}

// Nanoseconds carry by floor division, so the remainder is never negative: -1 ns borrows a second
// and leaves 999999999. 2500000000 ns adds 2 to the 5 seconds and leaves 500000000. -2000000000
// divides exactly, so no extra second is borrowed.
TEST(GoTimeParts, FromParts) {
  auto t = from_parts(0, -1, 0);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(*t, at(-1, 999999999));
  t = from_parts(5, 2500000000, 60);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(*t, at(7, 500000000, 60));
  t = from_parts(0, -2000000000, 0);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(*t, at(-2, 0));

  // Seconds must lie in [-2^62, 2^62), and the test applies after the carry. With limit - 1
  // seconds, 999999999 ns still fits, but 1000000000 ns carries to limit and fails; likewise
  // -limit with -1 ns falls one below the lower end.
  const std::int64_t limit = std::int64_t{1} << 62;
  EXPECT_TRUE(from_parts(-limit, 0, 0).has_value());
  EXPECT_TRUE(from_parts(limit - 1, 999999999, 359999).has_value());
  EXPECT_TRUE(from_parts(0, 0, -359999).has_value());
  // The INT64 rows overflow the addition of the carry itself, so that sum has to be checked before
  // the range test. INT32_MIN has no positive counterpart in 32 bits, so the offset limit must not
  // depend on negating it in that type.
  for (auto failing : {from_parts(limit, 0, 0), from_parts(0, 0, 360000), from_parts(0, 0, -360000),
                       from_parts(limit - 1, 1000000000, 0), from_parts(-limit, -1, 0),
                       from_parts(INT64_MAX, INT64_MAX, 0), from_parts(INT64_MIN, -1, 0),
                       from_parts(0, 0, INT32_MIN)}) {
    ASSERT_FALSE(failing.has_value());
    EXPECT_EQ(to_string(failing.error()), "time: instant out of range");
  }
}

// Both functions work on seconds + offset. In the row at -02:00, 01:30 less two hours is 23:30 on
// the day before, so date and clock must use the same shifted value. The year before 0 is -1, and
// century years are leap only when divisible by 400: 2000 is, 1900 is not.
TEST(GoTimeParts, CivilDateAndClockUseTheOwnOffset) {
  struct Case {
    GoTime t;
    CivilDate date;
    ClockTime clock;
  };
  const Case cases[] = {
      {at(0), {1970, 1, 1}, {0, 0, 0}},
      {at(-1), {1969, 12, 31}, {23, 59, 59}},
      // 2024-03-06T01:30:00Z seen at -02:00 is the 5th.
      {at(k2024_01_01 + 65 * 86400 + 5400, 0, -7200), {2024, 3, 5}, {23, 30, 0}},
      {at(kZeroInstantSeconds), {1, 1, 1}, {0, 0, 0}},
      {at(-62167219201), {-1, 12, 31}, {23, 59, 59}},
      {at(951782400), {2000, 2, 29}, {0, 0, 0}},
      {at(-2208988800 + 59 * 86400), {1900, 3, 1}, {0, 0, 0}},  // 1900 has no 29 February
  };
  for (const Case& c : cases) {
    EXPECT_EQ(civil_date(c.t), c.date) << c.t.seconds;
    EXPECT_EQ(clock(c.t), c.clock) << c.t.seconds;
  }
  // Extreme field values built by hand must not overflow.
  (void)civil_date(at(INT64_MAX, 0, INT32_MAX));
  (void)civil_date(at(INT64_MIN, 0, INT32_MIN));
  // The sum of seconds and offset is below the 64-bit range here. C++ remainder keeps the sign of
  // the dividend, so the time of day needs a floored remainder; a plain one could give a negative
  // hour.
  EXPECT_EQ(clock(at(INT64_MIN, 0, INT32_MIN)).hour >= 0, true);
}

// The expected seconds are the written wall time minus the offset, and the offset is kept: 01:00
// at +01:00 is the same second as 00:00Z but a different GoTime. Digits after the ninth are
// dropped, a zone of -00:00 equals Z, and +00:60 is stored as 3600, just like +01:00.
TEST(GoTimeRead, ParseRfc3339Accepts) {
  struct Case {
    const char* text;
    GoTime t;
  };
  const Case cases[] = {
      {"2024-01-01T00:00:00Z", at(k2024_01_01)},
      {"2024-01-01T00:00:00.1234567891Z", at(k2024_01_01, 123456789)},
      {"2024-01-01T00:00:00.5Z", at(k2024_01_01, 500000000)},
      {"2024-01-01T01:00:00+01:00", at(k2024_01_01, 0, 3600)},
      {"2023-12-31T18:30:00-05:30", at(k2024_01_01, 0, -19800)},
      {"2024-01-01T00:00:00-00:00", at(k2024_01_01)},
      // One-digit hour, comma fraction, zone hour 24.
      {"2024-02-29T7:05:09,25+24:00",
       at(k2024_01_01 + 59 * 86400 + 7 * 3600 + 5 * 60 + 9 - 86400, 250000000, 86400)},
      {"2024-01-01T00:00:00+00:60", at(k2024_01_01 - 3600, 0, 3600)},
      {"0000-02-29T00:00:00Z", at(-62167219200 + 59 * 86400)},
      {"9999-12-31T23:59:59.999999999Z", at(253402300799, 999999999)},
  };
  for (const Case& c : cases) {
    auto t = parse_rfc3339(c.text);
    ASSERT_TRUE(t.has_value()) << c.text << ": " << to_string(t.error());
    EXPECT_EQ(*t, c.t) << c.text;
    // The general layout reading agrees.
    auto text_read = parse_rfc3339_text(c.text);
    // This reader's error is a plain std::string, so it is streamed without to_string.
    ASSERT_TRUE(text_read.has_value()) << text_read.error();
    EXPECT_EQ(*text_read, c.t) << c.text;
  }
}

// Most rows break one rule of an otherwise good text. Second 60 is refused, so leap seconds cannot
// be read. Zone hour 25 and zone minute 61 are one past the accepted 24 and 60. The hour may have
// one digit but not three, while the month needs two.
TEST(GoTimeRead, ParseRfc3339Rejects) {
  const char* cases[] = {
      "2023-02-29T07:05:09Z",
      "2024-01-01t00:00:00Z",
      "2024-01-01T00:00:00z",
      "2024-01-01T24:00:00Z",
      "2024-01-01T00:60:00Z",
      "2024-01-01T00:00:60Z",
      "2024-01-01T00:00:00",
      "2024-01-01T00:00:00.Z",
      "2024-01-01T00:00:00+25:00",
      "2024-01-01T00:00:00+01:61",
      "2024-01-01T00:00:00+0100",
      "2024-01-01T00:00:00 Z",
      "2024-01-01T00:00:00Z ",
      "2024-1-01T00:00:00Z",
      "+024-01-01T00:00:00Z",
      "2024-01-01",
      "",
      "2024-04-31T00:00:00Z",
      "2024-01-01T123:00:00Z",
  };
  for (const char* text : cases) {
    auto t = parse_rfc3339(text);
    ASSERT_FALSE(t.has_value()) << text;
    EXPECT_EQ(t.error().kind, JsonErrorKind::Time);
    // Plain concatenation matches the quoted input only because none of these texts holds a
    // character that needs escaping. A row with a quote, backslash or control character belongs in
    // the next test.
    EXPECT_EQ(t.error().message, "cannot parse \"" + std::string(text) + "\" as RFC 3339");
  }
}

TEST(GoTimeRead, ParseRfc3339MessageQuotesAsDebugText) {
  struct Case {
    // A std::string rather than a C string, so that a row can hold a zero byte; that row passes
    // its length, 3, as the literal would otherwise end at the zero.
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"a\"b\\c", R"(cannot parse "a\"b\\c" as RFC 3339)"},
      {"\t\r\n", R"(cannot parse "\t\r\n" as RFC 3339)"},
      {std::string("x\0y", 3), R"(cannot parse "x\0y" as RFC 3339)"},
      {"\x01\x7f", R"(cannot parse "\u{1}\u{7f}" as RFC 3339)"},
      {"\xff"
       "z",
       "cannot parse \"\xEF\xBF\xBDz\" as RFC 3339"},              // repaired to U+FFFD
      {"\xC3\xA9", "cannot parse \"\xC3\xA9\" as RFC 3339"},       // é stays
      {"\xE2\x80\x8B", R"(cannot parse "\u{200b}" as RFC 3339)"},  // zero-width space
  };
  for (const Case& c : cases) {
    auto t = parse_rfc3339(c.text);
    ASSERT_FALSE(t.has_value());
    EXPECT_EQ(t.error().message, c.message);
  }
}

TEST(GoTimeRead, Unmarshal) {
  auto t = unmarshal("\"2024-01-01T00:00:00Z\"");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(*t, at(k2024_01_01));
  struct Case {
    const char* raw;
    const char* display;
  };
  const Case cases[] = {
      {"null", "time: input is not a JSON string"},
      {"5", "time: input is not a JSON string"},
      {"\"", "time: input is not a JSON string"},
      {"[\"2024-01-01T00:00:00Z\"]", "time: input is not a JSON string"},
      {"\"\"", "time: cannot parse \"\" as RFC 3339"},
      // Escapes are not decoded.
      {R"("\u0032024-01-01T00:00:00Z")",
       R"(time: cannot parse "\\u0032024-01-01T00:00:00Z" as RFC 3339)"},
  };
  for (const Case& c : cases) {
    auto r = unmarshal(c.raw);
    ASSERT_FALSE(r.has_value()) << c.raw;
    EXPECT_EQ(to_string(r.error()), c.display);
  }
}

// Fields are read from left to right and the first failure decides the message. A mismatch names
// the layout element and the text left at that point: in "2024-1-01" the year and dash are used
// up, so "1-01" fails against "01". A range failure names the field and omits the layout.
TEST(GoTimeRead, LayoutMessages) {
  struct Case {
    bool date_only;
    std::string text;
    const char* message;
  };
  // In the zone rows, an unreadable hour is a mismatch even when the minute is out of range
  // (+x1:99), yet hour 25 is still reported as out of range when the minute is unreadable
  // (+25:xx). +0100 lacks the colon, so it fails as a whole against Z07:00.
  const Case cases[] = {
      {true, "2024-13-01", R"(parsing time "2024-13-01": month out of range)"},
      {true, "2024-00-10", R"(parsing time "2024-00-10": month out of range)"},
      {true, "2024-1-01",
       R"(parsing time "2024-1-01" as "2006-01-02": cannot parse "1-01" as "01")"},
      {true, "2024-01-01x", R"(parsing time "2024-01-01x": extra text: "x")"},
      {true, "2024-04-31", R"(parsing time "2024-04-31": day out of range)"},
      {true, "2024-01-00", R"(parsing time "2024-01-00": day out of range)"},
      {true, "2024-01-45", R"(parsing time "2024-01-45": day out of range)"},
      {true, "2023-02-29", R"(parsing time "2023-02-29": day out of range)"},
      {true, "24-01-01",
       R"(parsing time "24-01-01" as "2006-01-02": cannot parse "24-01-01" as "2006")"},
      {true, "", R"(parsing time "" as "2006-01-02": cannot parse "" as "2006")"},
      {true, "2024/01/01",
       R"(parsing time "2024/01/01" as "2006-01-02": cannot parse "/01/01" as "-")"},
      {true, "2024-01/01",
       R"(parsing time "2024-01/01" as "2006-01-02": cannot parse "/01" as "-")"},
      {true, "2024-01-1", R"(parsing time "2024-01-1" as "2006-01-02": cannot parse "1" as "02")"},
      {true, "2024-01-01T00:00:00Z",
       R"(parsing time "2024-01-01T00:00:00Z": extra text: "T00:00:00Z")"},
      // Bytes outside printable ASCII are quoted byte by byte.
      {true, "2024-01-01\xC3\xA9\t",
       R"(parsing time "2024-01-01\xc3\xa9\x09": extra text: "\xc3\xa9\x09")"},
      {true, "\"2024\"",
       R"(parsing time "\"2024\"" as "2006-01-02": cannot parse "\"2024\"" as "2006")"},

      {false, "2024-01-01 00:00:00Z",
       R"(parsing time "2024-01-01 00:00:00Z" as "2006-01-02T15:04:05Z07:00": cannot parse " 00:00:00Z" as "T")"},
      {false, "2024-01-01Tx",
       R"(parsing time "2024-01-01Tx" as "2006-01-02T15:04:05Z07:00": cannot parse "x" as "15")"},
      {false, "2024-01-01T25:00:00Z", R"(parsing time "2024-01-01T25:00:00Z": hour out of range)"},
      {false, "2024-01-01T10-00:00Z",
       R"(parsing time "2024-01-01T10-00:00Z" as "2006-01-02T15:04:05Z07:00": cannot parse "-00:00Z" as ":")"},
      {false, "2024-01-01T10:5:00Z",
       R"(parsing time "2024-01-01T10:5:00Z" as "2006-01-02T15:04:05Z07:00": cannot parse "5:00Z" as "04")"},
      {false, "2024-01-01T10:60:00Z",
       R"(parsing time "2024-01-01T10:60:00Z": minute out of range)"},
      {false, "2024-01-01T10:00:7Z",
       R"(parsing time "2024-01-01T10:00:7Z" as "2006-01-02T15:04:05Z07:00": cannot parse "7Z" as "05")"},
      {false, "2024-01-01T10:00:60Z",
       R"(parsing time "2024-01-01T10:00:60Z": second out of range)"},
      {false, "2024-01-01T10:00:00",
       R"(parsing time "2024-01-01T10:00:00" as "2006-01-02T15:04:05Z07:00": cannot parse "" as "Z07:00")"},
      {false, "2024-01-01T10:00:00z",
       R"(parsing time "2024-01-01T10:00:00z" as "2006-01-02T15:04:05Z07:00": cannot parse "z" as "Z07:00")"},
      {false, "2024-01-01T10:00:00+0100",
       R"(parsing time "2024-01-01T10:00:00+0100" as "2006-01-02T15:04:05Z07:00": cannot parse "+0100" as "Z07:00")"},
      {false, "2024-01-01T10:00:00+25:00",
       R"(parsing time "2024-01-01T10:00:00+25:00": time zone offset hour out of range)"},
      {false, "2024-01-01T10:00:00+01:61",
       R"(parsing time "2024-01-01T10:00:00+01:61": time zone offset minute out of range)"},
      // The minute range outranks the hour range, both outrank a bad sign.
      {false, "2024-01-01T10:00:00+25:61",
       R"(parsing time "2024-01-01T10:00:00+25:61": time zone offset minute out of range)"},
      {false, "2024-01-01T10:00:00x25:00",
       R"(parsing time "2024-01-01T10:00:00x25:00": time zone offset hour out of range)"},
      {false, "2024-01-01T10:00:00+25:xx",
       R"(parsing time "2024-01-01T10:00:00+25:xx": time zone offset hour out of range)"},
      {false, "2024-01-01T10:00:00x01:00",
       R"(parsing time "2024-01-01T10:00:00x01:00" as "2006-01-02T15:04:05Z07:00": cannot parse "x01:00" as "Z07:00")"},
      {false, "2024-01-01T10:00:00+x1:99",
       R"(parsing time "2024-01-01T10:00:00+x1:99" as "2006-01-02T15:04:05Z07:00": cannot parse "+x1:99" as "Z07:00")"},
      {false, "2024-01-01T10:00:00Zjunk",
       R"(parsing time "2024-01-01T10:00:00Zjunk": extra text: "junk")"},
      {false, "2024-04-31T10:00:00Z", R"(parsing time "2024-04-31T10:00:00Z": day out of range)"},
      // The day is tested last: a later mismatch wins.
      {false, "2024-04-31T10:00:00",
       R"(parsing time "2024-04-31T10:00:00" as "2006-01-02T15:04:05Z07:00": cannot parse "" as "Z07:00")"},
  };
  for (const Case& c : cases) {
    // The flag picks the parser and with it the layout quoted in the message. Both return a
    // std::string error, compared directly and without a "time: " prefix.
    auto r = c.date_only ? parse_date_only(c.text) : parse_rfc3339_text(c.text);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error(), c.message);
  }
}

// Year 0 counts as a leap year, being divisible by 400, so its 29 February is accepted: 59 days
// after -62167219200, the start of that year.
TEST(GoTimeRead, DateOnlyGivesMidnightUtc) {
  auto t = parse_date_only("2024-01-01");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(*t, at(k2024_01_01));
  t = parse_date_only("0000-02-29");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(*t, at(-62167219200 + 59 * 86400));
}

// Only texts already in the form marshal writes come back unchanged: two-digit hour, dot fraction
// without trailing zeros, and Z for offset 0. An accepted variant such as +00:60 would return as
// +01:00, so it cannot be a row here.
TEST(GoTimeRead, TextRoundTrip) {
  for (const char* text : {"2024-02-29T23:59:59.000000001+23:59", "0001-01-01T00:00:00Z",
                           "1999-12-31T00:00:00.1-12:00", "2038-01-19T03:14:08.999Z"}) {
    auto t = parse_rfc3339(text);
    ASSERT_TRUE(t.has_value()) << text;
    auto back = marshal(*t);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, text);
  }
}

// Starting from "x" shows that the field is added after existing output. On failure the buffer
// must stay empty, without even an opening quote, so marshal has to succeed before anything is
// written. The error changes kind to Custom but keeps the full display text, prefix included.
TEST(GoTimeField, AppendField) {
  std::string out = "x";
  ASSERT_TRUE(append_go_time_field(out, at(0, 500000000, 3600)).has_value());
  EXPECT_EQ(out, "x\"1970-01-01T01:00:00.5+01:00\"");

  out.clear();
  auto failed = append_go_time_field(out, at(253402300800));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind, JsonErrorKind::Custom);
  EXPECT_EQ(to_string(failed.error()), "time: year outside of range [0,9999]");
  EXPECT_EQ(out, "");
}

// Differs from append_go_time_field in the error only: the kind stays Time. The two kinds display
// the same text, so the kind check is what tells the functions apart.
TEST(GoTimeField, WriteJsonPassesTheTimeErrorOn) {
  std::string out;
  ASSERT_TRUE(write_json(out, at(0, 0, -19800)).has_value());
  EXPECT_EQ(out, "\"1969-12-31T18:30:00-05:30\"");
  out.clear();
  auto failed = write_json(out, at(0, 0, 86400));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind, JsonErrorKind::Time);
  EXPECT_EQ(to_string(failed.error()), "time: timezone hour outside of range [0,23]");
  EXPECT_EQ(out, "");
}

TEST(GoTimeParts, InstantsOrderWhateverTheirOffset) {
  // 10:00+02:00 is 08:00Z: after 07:00Z, before 09:00Z.
  const GoTime ten_at_plus_two = at(k2024_01_01 + 8 * 3600, 0, 7200);
  using std::strong_ordering;
  EXPECT_EQ(compare_instants(ten_at_plus_two, at(k2024_01_01 + 7 * 3600)),
            strong_ordering::greater);
  EXPECT_EQ(compare_instants(ten_at_plus_two, at(k2024_01_01 + 9 * 3600)), strong_ordering::less);
  // Equal in order, yet operator== would call these two values different, because it also compares
  // the offset. Code that looks for the same instant must use compare_instants.
  EXPECT_EQ(compare_instants(ten_at_plus_two, at(k2024_01_01 + 8 * 3600)), strong_ordering::equal);
  // Nanoseconds count forward even when the seconds are negative, so {-1, 999999999} is one
  // nanosecond before the epoch.
  EXPECT_EQ(compare_instants(at(-1, 999999999), at(0, 0)), strong_ordering::less);
  EXPECT_EQ(compare_instants(at(5, 1), at(5, 2)), strong_ordering::less);
}

// Reads the field "t" from every member of the object text with that key.
std::expected<GoTime, JsonError> read_field(const std::string& object, bool checking) {
  auto root = scan::scan(object);
  // An EXPECT, since ASSERT leaves with a bare return and cannot be used in a function that
  // returns a value. Callers must therefore pass a valid JSON object text.
  EXPECT_TRUE(root.has_value()) << object;
  std::vector<const ScannedValue*> occurrences;
  // Iterating by reference matters: the stored pointers must point into root, which lives until
  // the read is done, and not into a loop copy. Members are taken in document order whatever their
  // key, so the object texts should hold only "t".
  for (const ScannedMember& m : root->members)
    occurrences.push_back(&m.value);
  return read_go_time_occurrences(occurrences, checking);
}

// Rows that succeed run both passes, checking first, and compare the value built by the second.
// Failing rows run only the checking pass, which tests every non-null occurrence; the building
// pass looks at the last non-null one alone and is tested on its own after the loop.
TEST(GoTimeField, ReadOccurrences) {
  struct Case {
    const char* object;
    bool ok;
    GoTime t;             // when ok
    const char* display;  // checking pass error
    JsonErrorKind kind;   // of the checking pass error
  };
  // A later null does not erase an earlier time, and a field that is only null gives the zero
  // instant in year 1, not 1970. Of two good times the later in the document wins.
  const Case cases[] = {
      {R"({"t":"2024-01-01T00:00:00Z"})", true, at(k2024_01_01), "", {}},
      {R"({"t":null})", true, kZeroInstant, "", {}},
      {R"({"t":"2024-01-01T00:00:00Z","t":null})", true, at(k2024_01_01), "", {}},
      {R"({"t":"1970-01-01T00:00:00Z","t":"2024-01-01T00:00:00Z"})", true, at(k2024_01_01), "", {}},
      {R"({"t":5})", false, {}, "time: input is not a JSON string", JsonErrorKind::Time},
      {R"({"t":true})", false, {}, "time: input is not a JSON string", JsonErrorKind::Time},
      {R"({"t":{}})", false, {}, "time: input is not a JSON string", JsonErrorKind::Time},
      // An earlier bad occurrence fails the read even though a good one follows.
      {R"({"t":"bad","t":"2024-01-01T00:00:00Z"})",
       false,
       {},
       R"(time: cannot parse "bad" as RFC 3339)",
       JsonErrorKind::Time},
  };
  for (const Case& c : cases) {
    auto checked = read_field(c.object, true);
    if (c.ok) {
      ASSERT_TRUE(checked.has_value()) << c.object;
      auto built = read_field(c.object, false);
      ASSERT_TRUE(built.has_value()) << c.object;
      EXPECT_EQ(*built, c.t) << c.object;
    } else {
      ASSERT_FALSE(checked.has_value()) << c.object;
      EXPECT_EQ(checked.error().kind, c.kind);
      EXPECT_EQ(to_string(checked.error()), c.display);
    }
  }
  // The building pass alone reports a bad last value as Custom with the same text.
  auto built = read_field(R"({"t":"2024-01-01T00:00:00Z","t":7})", false);
  ASSERT_FALSE(built.has_value());
  EXPECT_EQ(built.error().kind, JsonErrorKind::Custom);
  EXPECT_EQ(to_string(built.error()), "time: input is not a JSON string");
  // The building pass ignores an earlier bad occurrence.
  built = read_field(R"({"t":7,"t":"2024-01-01T00:00:00Z"})", false);
  ASSERT_TRUE(built.has_value());

  // An empty history is a broken precondition, reported as an error rather than read as the zero
  // instant. The text has no "time: " prefix, since a Custom error displays just the message it
  // carries.
  auto empty = read_go_time_occurrences({}, true);
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(to_string(empty.error()), "a history holds at least one occurrence");
}

}  // namespace
}  // namespace time
}  // namespace gocompat::json
