#pragma once
// GoTime: the program's one representation of an instant (Unix seconds, nanoseconds and the UTC
// offset in which it is shown), and its RFC 3339 text in both directions. Everything here is a
// pure function of its inputs and safe to call from any thread.

#include <compare>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "json/decode.h"
#include "json/error.h"
#include "json/scanner.h"

namespace gocompat::json {

// Seconds of the zero instant 0001-01-01T00:00:00Z.
inline constexpr std::int64_t kZeroInstantSeconds = -62135596800;

// An instant and the UTC offset it is shown in. The offset changes the text, not the instant.
// Default-constructed it is the zero instant, the value of a missing or null stored timestamp.
// Invariant: nanoseconds < 1000000000. Values from time::from_parts also have
// |offset| <= 359999 and -2^62 <= seconds < 2^62; values read from text have years 0 to 9999 and
// |offset| <= 24 * 3600 + 60 * 60. Equality compares all three fields (same instant, different
// offset: different values).
struct GoTime {
  std::int64_t seconds = kZeroInstantSeconds;  // since 1970-01-01T00:00:00Z
  std::uint32_t nanoseconds = 0;
  std::int32_t offset = 0;  // seconds east of UTC

  friend bool operator==(const GoTime&, const GoTime&) = default;
};

namespace time {

// The zero instant, 0001-01-01T00:00:00Z.
inline constexpr GoTime kZeroInstant{};

// Builds an instant from any nanosecond count (negative or beyond a second: carried into the
// seconds, rounding toward minus infinity). Fails with JsonError::Time "instant out of range"
// when |offset| > 359999, the carry overflows, or the seconds fall outside [-2^62, 2^62).
std::expected<GoTime, JsonError> from_parts(std::int64_t seconds, std::int64_t nanoseconds,
                                            std::int32_t offset);

// Orders two instants by the instant itself (seconds, then nanoseconds), whatever their offsets.
inline std::strong_ordering compare_instants(const GoTime& a, const GoTime& b) noexcept {
  if (auto c = a.seconds <=> b.seconds; c != 0)
    return c;
  return a.nanoseconds <=> b.nanoseconds;
}

// The proleptic Gregorian date of the instant's local wall time (seconds + offset).
struct CivilDate {
  std::int64_t year;
  int month;  // 1 to 12
  int day;    // 1 to 31

  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// The wall-clock time of day of seconds + offset.
struct ClockTime {
  int hour;    // 0 to 23
  int minute;  // 0 to 59
  int second;  // 0 to 59

  friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

// Never fail, for any field values.
CivilDate civil_date(const GoTime& instant) noexcept;
ClockTime clock(const GoTime& instant) noexcept;

// RFC 3339 text with the fraction trimmed of trailing zeros (none when nanoseconds are 0), `Z`
// for offset 0, else +hh:mm / -hh:mm (seconds of the offset dropped; an offset above -60 s
// shows as +00:00). Fails with JsonError::Time "year outside of range [0,9999]" when the year
// is not four characters, else "timezone hour outside of range [0,23]" when the zone hour is 24
// or more.
std::expected<std::string, JsonError> marshal(const GoTime& instant);

// The same text without any fraction and without the range tests. Never fails.
std::string format_rfc3339(const GoTime& instant);

// Reads the raw text of one JSON value: a text of at least two bytes that begins and ends with
// '"' has the bytes between, escapes NOT undone, read by parse_rfc3339. Anything else fails
// with JsonError::Time "input is not a JSON string".
std::expected<GoTime, JsonError> unmarshal(std::string_view raw_json);

// Reads "YYYY-MM-DDTH[H]:MM:SS[(.|,)digits](Z|(+|-)hh:mm)" with every field range-tested (zone
// hour up to 24, minute up to 60; the day against its month). The offset is kept. Fails with
// JsonError::Time "cannot parse {} as RFC 3339", the input repaired to UTF-8 and debug-quoted.
std::expected<GoTime, JsonError> parse_rfc3339(std::string_view text);

// The same form as parse_rfc3339, for texts a user typed: fails with one message text,
//   "parsing time {input} as {layout}: cannot parse {rest} as {element}",
//   "parsing time {input}: {name} out of range" or
//   "parsing time {input}: extra text: {rest}",
// against the layout "2006-01-02T15:04:05Z07:00". Texts in braces are quoted byte-wise (bytes
// below 0x20 or from 0x80 as \xhh); the range names are not.
std::expected<GoTime, std::string> parse_rfc3339_text(std::string_view text);

// Reads a day "YYYY-MM-DD" alone against the layout "2006-01-02", giving 00:00:00 at offset 0,
// with the messages of parse_rfc3339_text.
std::expected<GoTime, std::string> parse_date_only(std::string_view text);

// The layouts named in the messages above.
inline constexpr std::string_view kRfc3339Layout = "2006-01-02T15:04:05Z07:00";
inline constexpr std::string_view kDateOnlyLayout = "2006-01-02";

// --- An instant as a field of a stored record -------------------------------------------------

// Appends marshal(instant) as a JSON string (its text needs no escaping). A marshal failure is
// returned as JsonError::Custom carrying that failure's display text ("time: year outside of
// range [0,9999]"); nothing is appended then.
std::expected<void, JsonError> append_go_time_field(std::string& out, const GoTime& instant);

// Appends marshal(instant) as a JSON string for writers other than the record writer (command
// replies). A marshal failure is passed on unchanged (JsonError::Time, same text); nothing is
// appended then.
std::expected<void, JsonError> write_json(std::string& out, const GoTime& instant);

// The effective instant of a field from all its occurrences, in document order.
// Checking pass: every non-null occurrence is unmarshalled; the first failure is returned
// unchanged (a number, bool, array or object fails "input is not a JSON string"). Both passes:
// the last non-null occurrence is unmarshalled (a failure as JsonError::Custom with the same
// display text); none gives the zero instant.
// REQUIRES: !occurrences.empty() (else Custom "a history holds at least one occurrence"), and
// no pointer is null.
std::expected<GoTime, JsonError> read_go_time_occurrences(
    std::span<const ScannedValue* const> occurrences, bool checking_pass);

}  // namespace time

// The record-field steps under their own names: time::append_go_time_field, and
// time::read_go_time_occurrences over a field's history in the history's pass.
inline std::expected<void, JsonError> encode_go_time(std::string& out, const GoTime& instant) {
  return time::append_go_time_field(out, instant);
}
std::expected<GoTime, JsonError> decode_go_time(const de::History& history);

}  // namespace gocompat::json
