/*
 * Converts between instants, held as UTC seconds, nanoseconds and a zone offset, and their RFC
 * 3339 or date-only text. Writing shifts the instant to local time, splits it into day and time of
 * day and formats it; the formatter accepts any value and reports facts that the strict writer
 * turns into errors. Reading walks the text once from left to right and stops at the first
 * failure, which the callers render either as a short general error or as a detailed layout
 * message. The field functions at the end apply this to all occurrences of a JSON member, where
 * null counts as absent.
 */
#include "json/go_time.h"

#include <array>
#include <charconv>
#include <limits>

#include "json/decode.h"
#include "json/text.h"

namespace gocompat::json {
namespace time {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kNanosPerSecond = 1000000000;
// Equals 99 h 59 min 59 s (99 * 3600 + 59 * 60 + 59), so the hour of an accepted offset never
// needs more than two digits.
constexpr std::int64_t kMaxOffset = 359999;
// Half of the positive int64 range. from_parts accepts seconds from -2^62 up to, but not
// including, 2^62.
constexpr std::int64_t kSecondsLimit = std::int64_t{1} << 62;
constexpr char kLowerHex[] = "0123456789abcdef";

// C++ division truncates toward zero, which would put instants before 1970 on the wrong day. Here
// -1 / 86400 gives -1 instead of 0. b must not be zero.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0)))
    --q;
  return q;
}

// Companion of floor_div: the result takes the sign of b, so -1 modulo 86400 is 86399, and a ==
// floor_div(a, b) * b + floor_mod(a, b) holds.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
  const std::int64_t r = a % b;
  return (r != 0 && ((r < 0) != (b < 0))) ? r + b : r;
}

bool is_leap(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// month must be 1 to 12, since it indexes the table unchecked; read_layout tests the month before
// it gets here.
int days_in_month(std::int64_t year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap(year))
    return 29;
  return kDays[static_cast<std::size_t>(month - 1)];
}

// Day number (0 = 1970-01-01) of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t year, int month, int day) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day falls at the very end. For 1970-01-01 this gives year 1969, era 4 and year_of_era 369.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = floor_div(year, 400);
  const std::int64_t year_of_era = year - era * 400;
  // Months run from March = 0 to February = 11; (153 * m + 2) / 5 is the number of days before
  // month m. January is 10, giving 1532 / 5 = 306.
  const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era of 400 years has 146097 days. For 1970-01-01: 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + day_of_era - 719468;
}

// Exact inverse of days_from_civil, working on the same March-based years. Flooring the era keeps
// day_of_era within 0 to 146096 for days before the epoch too.
CivilDate civil_from_days(std::int64_t days) {
  days += 719468;
  const std::int64_t era = floor_div(days, 146097);
  const std::int64_t day_of_era = days - era * 146097;
  // Leap days are taken out before dividing by 365. On the last day of an era, 146096 - 100 + 4 -
  // 1 = 145999 gives year 399; without the final correction it would be 146000 / 365 = 400, a year
  // too many.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the following calendar year, undoing the shift made when the
  // day number was built.
  return CivilDate{year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Splits seconds + offset into a day number and a time of day without overflowing, whatever the
// field values.
void local_day_and_time(const GoTime& t, std::int64_t& days, std::int64_t& time_of_day) {
  // Adding seconds and offset directly could overflow near the int64 limits, so both are split
  // first. Each remainder is below 86400, so their sum carries at most one day: seconds 86399 with
  // offset 3600 gives 89999, that is day 1 and 00:59:59.
  const std::int64_t sum =
      floor_mod(t.seconds, kSecondsPerDay) + floor_mod(t.offset, kSecondsPerDay);
  days = floor_div(t.seconds, kSecondsPerDay) + floor_div(t.offset, kSecondsPerDay) +
         sum / kSecondsPerDay;
  time_of_day = sum % kSecondsPerDay;
}

// width is a minimum, not a limit: 7 with width 4 gives 0007, but 12345 keeps all five digits. The
// 24-byte buffer holds the 20 digits of the largest uint64, so to_chars cannot fail and its error
// code is ignored.
void append_padded(std::string& out, std::uint64_t value, int width) {
  std::array<char, 24> digits{};
  auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  (void)ec;
  for (int n = static_cast<int>(end - digits.data()); n < width; ++n)
    out.push_back('0');
  out.append(digits.data(), end);
}

// What format_text noticed about its own output. marshal turns a false flag into an error;
// format_rfc3339 ignores both.
struct TextFacts {
  bool four_digit_year = false;
  bool zone_hour_below_24 = false;
};

TextFacts format_text(std::string& out, const GoTime& t, bool with_fraction) {
  TextFacts facts;
  std::int64_t days = 0, time_of_day = 0;
  local_day_and_time(t, days, time_of_day);
  const CivilDate date = civil_from_days(days);
  out.reserve(out.size() + 36);
  const std::size_t year_start = out.size();
  // The sign counts toward the length measured below, so year -5 is written as -0005 and does not
  // pass as a four-digit year.
  if (date.year < 0) {
    out.push_back('-');
    append_padded(out, static_cast<std::uint64_t>(-date.year), 4);
  } else {
    append_padded(out, static_cast<std::uint64_t>(date.year), 4);
  }
  facts.four_digit_year = out.size() - year_start == 4;
  // Writes exactly two digits, so v must be within 0 to 99; all five callers pass a month, day,
  // hour, minute or second.
  const auto two = [&out](std::int64_t v, char before) {
    out.push_back(before);
    out.push_back(static_cast<char>('0' + v / 10));
    out.push_back(static_cast<char>('0' + v % 10));
  };
  two(date.month, '-');
  two(date.day, '-');
  two(time_of_day / 3600, 'T');
  two(time_of_day % 3600 / 60, ':');
  two(time_of_day % 60, ':');

  if (with_fraction && t.nanoseconds != 0) {
    // Nine digits with the trailing zeros cut.
    std::uint32_t nanos = t.nanoseconds;
    // The test for nonzero nanoseconds above is what ends this loop, since 0 % 10 is always 0.
    // 5000000 loses six zeros and becomes 5 with width 3, written as .005.
    int width = 9;
    while (nanos % 10 == 0) {
      nanos /= 10;
      --width;
    }
    out.push_back('.');
    append_padded(out, nanos, width);
  }

  // Z stands for an offset of exactly zero; an offset of 30 seconds is written as +00:00.
  if (t.offset == 0) {
    out.push_back('Z');
    facts.zone_hour_below_24 = true;
    return facts;
  }
  std::int64_t minutes = t.offset / 60;  // truncated toward zero; seconds of the offset dropped
  // Offsets from -59 to -1 truncate to zero minutes and take the plus sign, which avoids -00:00.
  // -60 gives -00:01 and -5400 gives -01:30.
  if (t.offset < -59) {
    out.push_back('-');
    minutes = -minutes;
  } else {
    out.push_back('+');
  }
  append_padded(out, static_cast<std::uint64_t>(minutes / 60), 2);
  out.push_back(':');
  append_padded(out, static_cast<std::uint64_t>(minutes % 60), 2);
  facts.zone_hour_below_24 = minutes / 60 < 24;
  return facts;
}

// ---- Reading against the layout ------------------------------------------------------------

struct LayoutFailure {
  // Decides which of the views below are filled; the others are empty. rest points into the input
  // text, so a failure must be rendered while that text is still alive.
  enum class Kind { Mismatch, Range, Extra } kind;
  std::string_view rest;        // Mismatch, Extra
  std::string_view element;     // Mismatch
  std::string_view range_name;  // Range
};

LayoutFailure mismatch(std::string_view input, std::size_t at, std::string_view element) {
  return {LayoutFailure::Kind::Mismatch, input.substr(at), element, {}};
}

LayoutFailure out_of_range(std::string_view name) {
  return {LayoutFailure::Kind::Range, {}, {}, name};
}

// Being past the end counts as no digit, so callers need no length check of their own. digit_value
// has no such guard and must follow a successful digit_at.
bool digit_at(std::string_view s, std::size_t i) {
  return i < s.size() && s[i] >= '0' && s[i] <= '9';
}

int digit_value(std::string_view s, std::size_t i) {
  return s[i] - '0';
}

// Exactly two digits at `at`; advances past them.
bool two_digits(std::string_view s, std::size_t& at, int& value) {
  // On failure neither at nor value changes, so the error text can start at the beginning of the
  // element that did not fit.
  if (!digit_at(s, at) || !digit_at(s, at + 1))
    return false;
  value = digit_value(s, at) * 10 + digit_value(s, at + 1);
  at += 2;
  return true;
}

bool literal(std::string_view s, std::size_t& at, char c) {
  if (at >= s.size() || s[at] != c)
    return false;
  ++at;
  return true;
}

// Failures are reported in text order with one exception: the day's range is tested at the very
// end. With date_only the time part is skipped and the result is midnight with offset 0.
std::expected<GoTime, LayoutFailure> read_layout(std::string_view in, bool date_only) {
  std::size_t at = 0;

  // A bad year reports the whole input as the unparsed rest, even when some of its digits were
  // fine.
  for (std::size_t i = 0; i < 4; ++i) {
    if (!digit_at(in, i))
      return std::unexpected(mismatch(in, 0, "2006"));
  }
  const int year = digit_value(in, 0) * 1000 + digit_value(in, 1) * 100 + digit_value(in, 2) * 10 +
                   digit_value(in, 3);
  at = 4;
  if (!literal(in, at, '-'))
    return std::unexpected(mismatch(in, at, "-"));
  int month = 0;
  if (!two_digits(in, at, month))
    return std::unexpected(mismatch(in, at, "01"));
  if (month < 1 || month > 12)
    return std::unexpected(out_of_range("month"));
  if (!literal(in, at, '-'))
    return std::unexpected(mismatch(in, at, "-"));
  int day = 0;
  if (!two_digits(in, at, day))
    return std::unexpected(mismatch(in, at, "02"));

  int hour = 0, minute = 0, second = 0;
  std::uint32_t nanos = 0;
  std::int64_t offset = 0;
  if (!date_only) {
    if (!literal(in, at, 'T'))
      return std::unexpected(mismatch(in, at, "T"));
    // The hour may have one digit, so T5:04:05 reads as 5 o'clock; minutes and seconds need
    // exactly two.
    if (!digit_at(in, at))
      return std::unexpected(mismatch(in, at, "15"));
    hour = digit_value(in, at++);
    if (digit_at(in, at))
      hour = hour * 10 + digit_value(in, at++);
    if (hour > 23)
      return std::unexpected(out_of_range("hour"));
    if (!literal(in, at, ':'))
      return std::unexpected(mismatch(in, at, ":"));
    if (!two_digits(in, at, minute))
      return std::unexpected(mismatch(in, at, "04"));
    if (minute > 59)
      return std::unexpected(out_of_range("minute"));
    if (!literal(in, at, ':'))
      return std::unexpected(mismatch(in, at, ":"));
    if (!two_digits(in, at, second))
      return std::unexpected(mismatch(in, at, "05"));
    if (second > 59)
      return std::unexpected(out_of_range("second"));

    // A separator without a digit after it is not consumed. It then fails as a malformed zone
    // instead of as a fraction.
    if (at + 1 < in.size() && (in[at] == '.' || in[at] == ',') && digit_at(in, at + 1)) {
      ++at;
      // The first digit is worth 100000000 and each next one a tenth, so .25 gives 200000000 +
      // 50000000. After nine digits the scale is 0, and further digits are consumed without
      // effect.
      std::uint32_t scale = 100000000;
      while (digit_at(in, at)) {
        // Digits beyond the ninth are ignored, not rounded.
        nanos += static_cast<std::uint32_t>(digit_value(in, at)) * scale;
        scale /= 10;
        ++at;
      }
    }

    if (at < in.size() && in[at] == 'Z') {
      ++at;
    } else {
      const std::size_t zone = at;
      // The length test comes first, because it guarantees that the sign, both digit pairs and the
      // colon can be indexed. at never exceeds the size here, so the subtraction cannot wrap.
      if (in.size() - at < 6 || in[at + 3] != ':')
        return std::unexpected(mismatch(in, zone, "Z07:00"));
      int zone_hour = 0, zone_minute = 0;
      // Separate positions keep at on the sign, which is still needed for the sign tests and the
      // final step of six.
      std::size_t h = at + 1, m = at + 4;
      // Minutes are read only after valid hour digits, so +x7:99 is a mismatch and not a range
      // error.
      const bool hour_digits = two_digits(in, h, zone_hour);
      const bool minute_digits = hour_digits && two_digits(in, m, zone_minute);
      // The range tests outrank a malformed rest of the zone; minutes outrank hours.
      if (minute_digits && zone_minute > 60)
        return std::unexpected(out_of_range("time zone offset minute"));
      if (hour_digits && zone_hour > 24)
        return std::unexpected(out_of_range("time zone offset hour"));
      if (!minute_digits || (in[at] != '+' && in[at] != '-'))
        return std::unexpected(mismatch(in, zone, "Z07:00"));
      // +05:30 gives (5 * 60 + 30) * 60 = 19800. The largest value the tests above admit is
      // +24:60, which gives 90000.
      offset = (zone_hour * 60 + zone_minute) * 60;
      if (in[at] == '-')
        offset = -offset;
      at += 6;
    }
  }

  if (at < in.size())
    return std::unexpected(LayoutFailure{LayoutFailure::Kind::Extra, in.substr(at), {}, {}});
  // Tested after the extra text, so 2024-02-30x reports the trailing x, while 2024-02-30 alone
  // reports the day.
  if (day < 1 || day > days_in_month(year, month))
    return std::unexpected(out_of_range("day"));

  // Seconds of the local wall clock; subtracting the offset gives UTC. 1970-01-01T01:00:00+01:00
  // has local 3600 and offset 3600, so the instant is 0.
  const std::int64_t local =
      days_from_civil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  return GoTime{local - offset, nanos, static_cast<std::int32_t>(offset)};
}

// Bytes below 0x20 and from 0x80 as \xhh, '"' and '\' escaped.
std::string quote_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (const char ch : text) {
    // char may be signed; without the cast, bytes from 0x80 could be negative and pass neither the
    // range test nor the table lookup correctly. Byte 0xE9 becomes \xe9.
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b >= 0x80) {
      out += "\\x";
      out.push_back(kLowerHex[b >> 4]);
      out.push_back(kLowerHex[b & 0xF]);
    } else {
      if (ch == '"' || ch == '\\')
        out.push_back('\\');
      out.push_back(ch);
    }
  }
  out.push_back('"');
  return out;
}

std::string layout_message(std::string_view input, std::string_view layout,
                           const LayoutFailure& failure) {
  std::string message = "parsing time " + quote_bytes(input);
  // Range and extra-text messages leave out the layout: 2024-13-01 ends in ": month out of range",
  // while a mismatch also names the layout and the element it expected.
  switch (failure.kind) {
    case LayoutFailure::Kind::Mismatch:
      message += " as " + quote_bytes(layout) + ": cannot parse " + quote_bytes(failure.rest) +
                 " as " + quote_bytes(failure.element);
      break;
    case LayoutFailure::Kind::Range:
      message += ": ";
      message += failure.range_name;
      message += " out of range";
      break;
    case LayoutFailure::Kind::Extra:
      message += ": extra text: " + quote_bytes(failure.rest);
      break;
  }
  return message;
}

}  // namespace

std::expected<GoTime, JsonError> from_parts(std::int64_t seconds, std::int64_t nanoseconds,
                                            std::int32_t offset) {
  const auto out_of_range_error = [] { return JsonError::time("instant out of range"); };
  if (offset > kMaxOffset || offset < -kMaxOffset)
    return std::unexpected(out_of_range_error());
  std::int64_t total = 0;
  // Nanoseconds may be negative or exceed a second; whole seconds are carried with floor, so the
  // rest stays within 0 to 999999999. 5 s and -1 ns become 4 s and 999999999 ns. The carry itself
  // can overflow, hence the checked addition.
  if (__builtin_add_overflow(seconds, floor_div(nanoseconds, kNanosPerSecond), &total))
    return std::unexpected(out_of_range_error());
  if (total < -kSecondsLimit || total >= kSecondsLimit)
    return std::unexpected(out_of_range_error());
  return GoTime{total, static_cast<std::uint32_t>(floor_mod(nanoseconds, kNanosPerSecond)), offset};
}

CivilDate civil_date(const GoTime& instant) noexcept {
  std::int64_t days = 0, time_of_day = 0;
  local_day_and_time(instant, days, time_of_day);
  return civil_from_days(days);
}

// The time of day is floored, so instants before 1970 also give ordinary clock values: seconds -1
// with offset 0 is 23:59:59.
ClockTime clock(const GoTime& instant) noexcept {
  std::int64_t days = 0, time_of_day = 0;
  local_day_and_time(instant, days, time_of_day);
  return ClockTime{static_cast<int>(time_of_day / 3600), static_cast<int>(time_of_day % 3600 / 60),
                   static_cast<int>(time_of_day % 60)};
}

// The year is judged before the zone, so a value failing both reports the year. An offset of 86400
// is refused, because its hour would be 24.
std::expected<std::string, JsonError> marshal(const GoTime& instant) {
  std::string text;
  const TextFacts facts = format_text(text, instant, true);
  if (!facts.four_digit_year)
    return std::unexpected(JsonError::time("year outside of range [0,9999]"));
  if (!facts.zone_hour_below_24)
    return std::unexpected(JsonError::time("timezone hour outside of range [0,23]"));
  return text;
}

// Cannot report a failure: years of more than four digits and zone hours from 24 are written as
// they are, and the fraction is dropped.
std::string format_rfc3339(const GoTime& instant) {
  std::string text;
  format_text(text, instant, false);
  return text;
}

std::expected<GoTime, JsonError> unmarshal(std::string_view raw_json) {
  // The length test keeps a single quote character from counting as both the opening and the
  // closing one. Contents are not unescaped, so any backslash inside fails in the layout reader.
  if (raw_json.size() < 2 || raw_json.front() != '"' || raw_json.back() != '"')
    return std::unexpected(JsonError::time("input is not a JSON string"));
  return parse_rfc3339(raw_json.substr(1, raw_json.size() - 2));
}

// Drops the detail of what failed; parse_rfc3339_text reads the same layout but keeps it in its
// message.
std::expected<GoTime, JsonError> parse_rfc3339(std::string_view text) {
  auto read = read_layout(text, false);
  if (!read)
    return std::unexpected(
        JsonError::time("cannot parse " + strings::debug_quote(text) + " as RFC 3339"));
  return *read;
}

std::expected<GoTime, std::string> parse_rfc3339_text(std::string_view text) {
  auto read = read_layout(text, false);
  if (!read)
    return std::unexpected(layout_message(text, kRfc3339Layout, read.error()));
  return *read;
}

std::expected<GoTime, std::string> parse_date_only(std::string_view text) {
  auto read = read_layout(text, true);
  if (!read)
    return std::unexpected(layout_message(text, kDateOnlyLayout, read.error()));
  return *read;
}

// Differs from write_json in the error alone: the text is kept but rewrapped as a custom error. On
// failure out is untouched, since marshal builds its own string first.
std::expected<void, JsonError> append_go_time_field(std::string& out, const GoTime& instant) {
  auto text = marshal(instant);
  if (!text)
    return std::unexpected(JsonError::custom(to_string(text.error())));
  // RFC 3339 text holds digits, '-', ':', '.', '+', 'T' and 'Z' only: nothing to escape.
  out.push_back('"');
  out += *text;
  out.push_back('"');
  return {};
}

std::expected<void, JsonError> write_json(std::string& out, const GoTime& instant) {
  auto text = marshal(instant);
  if (!text)
    return std::unexpected(std::move(text.error()));
  out.push_back('"');
  out += *text;
  out.push_back('"');
  return {};
}

std::expected<GoTime, JsonError> read_go_time_occurrences(
    std::span<const ScannedValue* const> occurrences, bool checking_pass) {
  if (occurrences.empty())
    return std::unexpected(JsonError::custom(std::string(de::kHistoryInvariant)));
  // Every non-null occurrence must be readable here, even one that a later occurrence replaces,
  // and the error is passed on as unmarshal made it.
  if (checking_pass) {
    for (const ScannedValue* occurrence : occurrences) {
      if (occurrence->is_null())
        continue;
      auto read = unmarshal(occurrence->span);
      if (!read)
        return std::unexpected(std::move(read.error()));
    }
  }
  // The last non-null occurrence wins, so a time followed by null keeps the time. After a checking
  // pass this read repeats one that succeeded; otherwise a failure surfaces here as a custom
  // error.
  for (auto it = occurrences.rbegin(); it != occurrences.rend(); ++it) {
    if ((*it)->is_null())
      continue;
    auto read = unmarshal((*it)->span);
    if (!read)
      return std::unexpected(JsonError::custom(to_string(read.error())));
    return *read;
  }
  // Reached when every occurrence is null.
  return kZeroInstant;
}

}  // namespace time

// In any pass but Checking, an unreadable occurrence before the deciding one goes unnoticed,
// because just the last non-null one is read.
std::expected<GoTime, JsonError> decode_go_time(const de::History& history) {
  return time::read_go_time_occurrences(history.occurrences,
                                        history.pass == de::DecodePass::Checking);
}

}  // namespace gocompat::json
