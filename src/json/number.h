#pragma once
// Numbers as JSON text: the shortest digits that read back to the same double,
// plain layout for 1e-6 <= |x| < 1e21 and exponent layout outside; correctly
// rounded reading. Pure; thread-safe.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "json/error.h"

namespace gocompat::json::number {

// Returns the JSON text of `value`: `0`, `-0`, `1.5`, `0.000001`, `1e-7`,
// `100000000000000000000`, `1e+21`. Of two shortest candidates in an exact
// tie, the one with the even last digit. Fails with JsonError::Unsupported
// ("NaN", "inf" or "-inf") for NaN and the infinities.
std::expected<std::string, JsonError> format_f64(double value);

// Appends format_f64(value) to `out`; on failure appends nothing.
std::expected<void, JsonError> append_f64(std::string& out, double value);

// Reads number text (round to nearest, ties to even). Underflow gives zero or
// a subnormal; `-0` gives negative zero. Fails with JsonError::Number
// {literal: text, into} when the value is not finite or the text is not a
// number. REQUIRES: `into` refers to static storage ("float64").
std::expected<double, JsonError> parse_f64(std::string_view text, std::string_view into);

// Reads an optional `-` and one or more decimal digits (leading zeros
// accepted) within the signed 64-bit range. Anything else (a fraction, an
// exponent, a lone `-`, overflow) fails with JsonError::Number {literal: text,
// into}. REQUIRES: `into` refers to static storage ("int").
std::expected<std::int64_t, JsonError> parse_i64(std::string_view text, std::string_view into);

}  // namespace gocompat::json::number
