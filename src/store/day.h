#pragma once
// A calendar day as the text "YYYY-MM-DD", and the rules for days given by users.

#include <expected>
#include <string>
#include <string_view>

#include "json/go_time.h"
#include "store/domain_error.h"

namespace domain {

// The text of a calendar day. Days made by day::parse (and by day::from_go_time for the years
// 0 to 9999) are ten bytes, so comparing them as byte strings is calendar order. Stored days are
// kept as read, unchecked.
using Day = std::string;

namespace day {

// Returns `text` as a Day when it is exactly "DDDD-DD-DD" (ASCII digits, no sign) naming a real
// day of the proleptic Gregorian calendar (year 0000 included, a leap year); otherwise
// DomainError "not a calendar day: {}" with the whole input quoted.
// Thread safety: pure.
std::expected<Day, DomainError> parse(std::string_view text);

// Returns the civil date of `instant` in its own UTC offset as "YYYY-MM-DD": the year zero-padded
// to at least four digits, a negative year as '-' and its padded absolute value (so years above
// 9999 or below 0 give more than ten bytes). Never fails.
Day from_go_time(const gocompat::json::GoTime& instant);

// Succeeds when a standup may be written for `day` given `today` (texts compared bytewise):
// before "1000-01-01" fails with "{day} is not a day a standup can be written for"; after `today`
// fails with "{day} has not happened yet" (the day unquoted in both); today itself passes.
std::expected<void, DomainError> check_standup_day(std::string_view day, std::string_view today);

}  // namespace day
}  // namespace domain
