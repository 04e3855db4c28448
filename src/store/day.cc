/*
 * Checks and builds calendar days as text, and decides which days a standup may be written for.
 * User text passes through parse, which accepts one fixed shape and then a real date, while
 * instants are formatted without that check. The standup rule compares bytes and parses nothing,
 * so it relies on callers giving days in the fixed shape.
 */
#include "store/day.h"

#include <array>
#include <charconv>

#include "json/text.h"

namespace domain::day {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Requires digits at both positions; the caller checks that first.
int two(std::string_view s, std::size_t at) {
  return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// Under this rule 2000 and 0 are leap years, 1900 is not.
bool is_leap(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

bool is_calendar_day(std::string_view text) {
  // The length is tested first, which makes every fixed index below valid.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-')
    return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!is_digit(text[i]))
      return false;
  }
  const int year = two(text, 0) * 100 + two(text, 2);
  const int month = two(text, 5);
  const int day = two(text, 8);
  if (month < 1 || month > 12 || day < 1)
    return false;
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month range was checked above, so month - 1 stays within 0 to 11. For "2023-02-29" the
  // length is 28 and the day is refused; for 2024 it is 29.
  const int length = month == 2 && is_leap(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
  return day <= length;
}

void append_padded(std::string& out, std::uint64_t value, int width) {
  // The largest 64-bit value has 20 digits, so the conversion always fits and its error code can
  // be ignored.
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  // The width is a minimum: 7 at width 4 becomes "0007", while 12345 keeps its five digits.
  for (int n = static_cast<int>(end - digits); n < width; ++n)
    out.push_back('0');
  out.append(digits, end);
}

}  // namespace

std::expected<Day, DomainError> parse(std::string_view text) {
  if (!is_calendar_day(text))
    return std::unexpected(DomainError{"not a calendar day: " + gocompat::strings::quote(text)});
  return Day(text);
}

Day from_go_time(const gocompat::json::GoTime& instant) {
  const auto date = gocompat::json::time::civil_date(instant);
  Day out;
  // The sign is written apart so that the zeros follow it: year -1 gives "-0001", not "00-1".
  if (date.year < 0) {
    out.push_back('-');
    append_padded(out, static_cast<std::uint64_t>(-date.year), 4);
  } else {
    append_padded(out, static_cast<std::uint64_t>(date.year), 4);
  }
  out.push_back('-');
  append_padded(out, static_cast<std::uint64_t>(date.month), 2);
  out.push_back('-');
  append_padded(out, static_cast<std::uint64_t>(date.day), 2);
  return out;
}

std::expected<void, DomainError> check_standup_day(std::string_view day, std::string_view today) {
  // A day with a negative year also stops here, since '-' sorts before '1'.
  if (day < std::string_view("1000-01-01"))
    return std::unexpected(
        DomainError{std::string(day) + " is not a day a standup can be written for"});
  if (day > today)
    return std::unexpected(DomainError{std::string(day) + " has not happened yet"});
  return {};
}

}  // namespace domain::day
