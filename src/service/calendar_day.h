#pragma once
// Comparing instants by the calendar day each was given in.

#include "json/go_time.h"

namespace service {

// True when the calendar day of `a`, taken in a's own UTC offset, comes before the calendar
// day of `b`, taken in b's own offset. Equal days are not before each other, whatever the times
// of day, so instants given with different offsets may compare opposite to the moments they
// denote. Thread safety: pure.
bool day_before(const gocompat::json::GoTime& a, const gocompat::json::GoTime& b) noexcept;

}  // namespace service
