#include "json/number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace gocompat::json::number {
namespace {

// Shortest digits of a finite, non-zero |x|: D without point or sign, and the
// decimal exponent U with |x| ~ d1.d2...dS x 10^U.
struct Shortest {
  char digits[24];
  int size;
  int exponent;
};

// Splits scientific text "d[.ddd]e[+-]XX" into digits and exponent.
void split_scientific(const char* first, const char* last, char* digits, int& size, int& exponent) {
  size = 0;
  const char* p = first;
  for (; p < last && *p != 'e'; ++p) {
    if (*p != '.')
      digits[size++] = *p;
  }
  ++p;  // past 'e'
  bool negative = *p == '-';
  ++p;  // past the sign, always present in this form
  int e = 0;
  for (; p < last; ++p)
    e = e * 10 + (*p - '0');
  exponent = negative ? -e : e;
}

Shortest shortest_digits(double ax) {
  Shortest s;
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific);
  split_scientific(buf, r.ptr, s.digits, s.size, s.exponent);
  return s;
}

// No tie correction is needed after the shortest conversion: an exact tie
// between two S-digit candidates would need |x| = (10T + 5) x 10^k with both
// T and T + 1 inside the rounding interval, i.e. a spacing of at least 10^(k+1)
// between neighbouring doubles. But that spacing divides |x| as a power of
// two, and the largest power of two dividing (10T + 5) x 10^k is at most
// 2^k < 10^(k+1) (for k < 0, |x|'s lowest set bit is 2^k for the same
// reason). So such ties never arise, and std::to_chars, which takes the
// nearest shortest candidate, already gives the even-digit choice wherever a
// choice exists.

void append_layout(std::string& out, double ax, const Shortest& s) {
  const int size = s.size;
  const int u = s.exponent;
  if (ax >= 1e-6 && ax < 1e21) {
    if (u < 0) {
      out.append("0.");
      out.append(static_cast<std::size_t>(-u - 1), '0');
      out.append(s.digits, static_cast<std::size_t>(size));
    } else {
      const int p = u + 1;
      if (p < size) {
        out.append(s.digits, static_cast<std::size_t>(p));
        out.push_back('.');
        out.append(s.digits + p, static_cast<std::size_t>(size - p));
      } else {
        out.append(s.digits, static_cast<std::size_t>(size));
        out.append(static_cast<std::size_t>(p - size), '0');
      }
    }
    return;
  }
  out.push_back(s.digits[0]);
  if (size > 1) {
    out.push_back('.');
    out.append(s.digits + 1, static_cast<std::size_t>(size - 1));
  }
  char buf[8];
  if (u >= 0) {
    out.append("e+");
    if (u < 10)
      out.push_back('0');
    const auto r = std::to_chars(buf, buf + sizeof buf, u);
    out.append(buf, r.ptr);
  } else {
    out.append("e-");
    const auto r = std::to_chars(buf, buf + sizeof buf, -u);
    out.append(buf, r.ptr);
  }
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// True when `text` is a JSON number: -?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?
bool is_number_text(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && text[i] == '-')
    ++i;
  if (i >= n || !is_digit(text[i]))
    return false;
  if (text[i] == '0') {
    ++i;
  } else {
    while (i < n && is_digit(text[i]))
      ++i;
  }
  if (i < n && text[i] == '.') {
    ++i;
    if (i >= n || !is_digit(text[i]))
      return false;
    while (i < n && is_digit(text[i]))
      ++i;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
      ++i;
    if (i >= n || !is_digit(text[i]))
      return false;
    while (i < n && is_digit(text[i]))
      ++i;
  }
  return i == n;
}

// For a number text whose conversion is out of range: whether its magnitude
// is large (overflow) rather than tiny (underflow). The decimal exponent of
// the first significant digit decides; its sign is never in doubt there.
bool magnitude_is_large(std::string_view text) {
  std::size_t i = text[0] == '-' ? 1 : 0;
  long long position = 0;  // decimal exponent of the first significant digit, before 'e'
  bool seen = false;
  long long int_digits = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    if (!seen && text[i] != '0') {
      seen = true;
      position = 0;
    }
    if (seen)
      ++int_digits;
  }
  if (seen)
    position = int_digits - 1;
  if (i < text.size() && text[i] == '.') {
    ++i;
    long long k = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      ++k;
      if (!seen && text[i] != '0') {
        seen = true;
        position = -k;
      }
    }
  }
  long long e = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
      negative = text[i++] == '-';
    for (; i < text.size(); ++i) {
      if (e < 1'000'000'000'000LL)
        e = e * 10 + (text[i] - '0');
    }
    if (negative)
      e = -e;
  }
  return position + e > 0;
}

}  // namespace

std::expected<void, JsonError> append_f64(std::string& out, double value) {
  if (std::isnan(value))
    return std::unexpected(JsonError::unsupported("NaN"));
  if (std::isinf(value))
    return std::unexpected(JsonError::unsupported(value > 0 ? "inf" : "-inf"));
  if (std::signbit(value))
    out.push_back('-');
  const double ax = std::fabs(value);
  if (ax == 0) {
    out.push_back('0');
    return {};
  }
  const Shortest s = shortest_digits(ax);
  append_layout(out, ax, s);
  return {};
}

std::expected<std::string, JsonError> format_f64(double value) {
  std::string out;
  if (auto r = append_f64(out, value); !r)
    return std::unexpected(std::move(r.error()));
  return out;
}

std::expected<double, JsonError> parse_f64(std::string_view text, std::string_view into) {
  if (!is_number_text(text))
    return std::unexpected(JsonError::number(text, into));
  double value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    if (magnitude_is_large(text))
      return std::unexpected(JsonError::number(text, into));
    return text[0] == '-' ? -0.0 : 0.0;
  }
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value)) {
    return std::unexpected(JsonError::number(text, into));
  }
  return value;
}

std::expected<std::int64_t, JsonError> parse_i64(std::string_view text, std::string_view into) {
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  if (i >= text.size())
    return std::unexpected(JsonError::number(text, into));
  for (std::size_t k = i; k < text.size(); ++k) {
    if (!is_digit(text[k]))
      return std::unexpected(JsonError::number(text, into));
  }
  std::int64_t value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
    return std::unexpected(JsonError::number(text, into));
  }
  return value;
}

}  // namespace gocompat::json::number
