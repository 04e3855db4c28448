/*
 * Parses the JSON arguments of a command into a Payload and builds the texts of the errors about
 * them. parse() first decodes long byte arrays and cuts them from the text, then scans what is
 * left, checks its numbers and keeps text, tree and bytes together in one shared Parsed. Payloads
 * made by sub() share that object, and byte_array() finds decoded bytes again by where a value
 * starts in the text. The functions at the end describe a value or a fault in words.
 */
#include "dto/command_argument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "json/number.h"
#include "json/unquote.h"

namespace dto {
namespace {

namespace json = gocompat::json;

static_assert(json::kMaxNesting == 10000, "kArgumentsTooDeepText names the limit");

// Every number of the text must be one a double holds, as the window's reader demands.
std::expected<void, json::JsonError> check_numbers(const json::ScannedValue& root) {
  // A list of pending values instead of recursion, so deep nesting costs no call stack. The last
  // one pushed is looked at first: of two faulty numbers in one array, the later is reported.
  std::vector<const json::ScannedValue*> pending{&root};
  while (!pending.empty()) {
    const json::ScannedValue* value = pending.back();
    pending.pop_back();
    switch (value->kind) {
      case json::JsonKind::Number:
        if (auto number = json::number::parse_f64(value->span, "float64"); !number)
          return std::unexpected(std::move(number.error()));
        break;
      case json::JsonKind::Array:
        for (const json::ScannedValue& element : value->elements)
          pending.push_back(&element);
        break;
      case json::JsonKind::Object:
        for (const json::ScannedMember& member : value->members)
          pending.push_back(&member.value);
        break;
      default:
        break;
    }
  }
  return {};
}

bool is_json_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Gives text.size() when only space is left, so callers check the bound before they read.
std::size_t skip_space(std::string_view text, std::size_t at) {
  while (at < text.size() && is_json_space(text[at]))
    ++at;
  return at;
}

// The array whose '[' is at `open`, when its elements are all integers 0 to 255 written as JSON
// writes them: their number, the end of its first element and the offset of its ']'.
struct ByteArrayShape {
  // For "[7, 8]" with `open` at 0: count 2, first_end 2, close 5.
  std::size_t count = 0;
  std::size_t first_end = 0;
  std::size_t close = 0;
};

// `visit` gets each byte during the walk, before the array is known to be good, so bytes seen
// before a nullopt mean nothing.
template <class Visit>
std::optional<ByteArrayShape> walk_byte_array(std::string_view text, std::size_t open,
                                              Visit&& visit) {
  ByteArrayShape shape;
  std::size_t at = skip_space(text, open + 1);
  while (true) {
    // Refuses an empty array too, and a comma with no element after it, since a digit must stand
    // here.
    if (at >= text.size() || text[at] < '0' || text[at] > '9')
      return std::nullopt;
    unsigned value = 0;
    const std::size_t start = at;
    // Four digits are enough to pass 255 and too few to overflow: 12345 stops at 1234 and is
    // refused below.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 4)
      value = value * 10 + static_cast<unsigned>(text[at++] - '0');
    // "0" is good, but "00" and "07" are not, as JSON allows no leading zero.
    if (value > 255 || (text[start] == '0' && at - start > 1))
      return std::nullopt;
    visit(static_cast<std::uint8_t>(value));
    if (shape.count++ == 0)
      shape.first_end = at;
    at = skip_space(text, at);
    if (at < text.size() && text[at] == ',') {
      at = skip_space(text, at + 1);
      continue;
    }
    if (at < text.size() && text[at] == ']') {
      shape.close = at;
      return shape;
    }
    // Elements such as 1.5 or 1e2 end here, because their digits are followed by neither a comma
    // nor a bracket.
    return std::nullopt;
  }
}

// Where a byte array's elements after its first were cut from the text: the offset in the text
// left, and how many bytes were cut.
struct Cut {
  std::size_t at = 0;
  std::size_t length = 0;
};

// Decodes the byte arrays of `text` that parse() keeps whole, each by the offset of its '[' in the
// text left, and cuts from the text all but the first element of each, so that the text held
// beside the bytes is small. A text the walk cannot follow is left for the scanner to refuse.
std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> take_byte_arrays(
    std::string& text, std::size_t depth, std::vector<Cut>& cuts) {
  struct Found {
    ByteArrayShape shape;
    std::size_t open;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Found> found;
  std::vector<char> open;  // '{' or '[' for each container the walk is in
  std::size_t arrays_open = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    // Strings are skipped whole, so brackets in them do not count; a backslash takes the next
    // character with it, so an escaped quote does not end the string.
    if (c == '"') {
      for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\')
          ++at;
      }
      if (at >= text.size())
        break;
    } else if (c == '{') {
      open.push_back('{');
    } else if (c == '[') {
      // Only an array that lies in objects alone, at most `depth` of them, is taken; one at the
      // top or inside another array is not. With depth 1 the array of {"a":[..]} qualifies, that
      // of {"b":{"a":[..]}} does not.
      if (arrays_open == 0 && !open.empty() && open.size() <= depth) {
        // The first walk only counts, so that a short or mixed array allocates nothing and the
        // second can reserve the exact size.
        auto shape = walk_byte_array(text, at, [](std::uint8_t) {});
        if (shape && shape->count >= kByteArrayMinimum) {
          std::vector<std::uint8_t> bytes;
          bytes.reserve(shape->count);
          (void)walk_byte_array(text, at, [&](std::uint8_t byte) { bytes.push_back(byte); });
          found.push_back({*shape, at, std::move(bytes)});
          // The loop's ++at then steps past the ']'. The array was never pushed on `open`, so its
          // bracket must not be seen as a closing one.
          at = shape->close;
          continue;
        }
      }
      open.push_back('[');
      ++arrays_open;
    } else if (c == '}' || c == ']') {
      if (open.empty())
        break;
      // The kind comes from the stack, not from `c`, so arrays_open stays equal to the '[' entries
      // even when the brackets do not match.
      if (open.back() == '[')
        --arrays_open;
      open.pop_back();
    }
  }
  std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> arrays;
  if (found.empty())
    return arrays;
  std::size_t cut_total = 0;
  for (const Found& one : found)
    cut_total += one.shape.close - one.shape.first_end;
  std::string left;
  left.reserve(text.size() - cut_total);
  std::size_t from = 0;
  for (Found& one : found) {
    // `from - left.size()` is the number of bytes cut so far. In {"a":[1,2,3],"b":[..]}, if the
    // first array is taken, 4 bytes go (7 up to 11), and the second '[' moves from 17 to 13.
    arrays.emplace_back(one.open - (from - left.size()), std::move(one.bytes));
    // Keeping the first element leaves a valid array that is not empty, and its '[' still marks
    // the place.
    left.append(text, from, one.shape.first_end - from);
    cuts.push_back({left.size(), one.shape.close - one.shape.first_end});
    from = one.shape.close;
  }
  left.append(text, from);
  text = std::move(left);
  return arrays;
}

// A key without a backslash is compared as it stands; only an escaped one is decoded first.
bool key_equals(const json::ScannedKey& key, std::string_view wanted) {
  const std::string_view body = json::scan::string_body(key);
  if (body.find('\\') == std::string_view::npos)
    return body == wanted;
  return json::unquote::unquote(body) == wanted;
}

// The shortest digits of a finite, positive double, laid out without an exponent.
void append_positional(std::string& out, double value) {
  char buffer[32];
  // Without a precision, to_chars gives the shortest digits that read back as the same double;
  // they fit the 32 bytes, so `ec` needs no check.
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  (void)ec;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e_at = text.find('e');
  std::string digits;
  for (std::size_t i = 0; i < e_at; ++i) {
    if (text[i] != '.')
      digits.push_back(text[i]);
  }
  int exponent = 0;
  // from_chars accepts a '-' but no '+', so a '+' is stepped over.
  std::from_chars(text.data() + e_at + (text[e_at + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
  if (exponent >= 0) {
    // The digits before the point: 1.5e+02 has 3, so "15" is filled up to 150, while 1.25e+01 has
    // 2 and becomes 12.5.
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out.append(digits);
      out.append(whole - digits.size(), '0');
    } else {
      out.append(digits, 0, whole);
      out.push_back('.');
      out.append(digits, whole);
    }
  } else {
    out.append("0.");
    // 1.5e-03 gets two zeros after the point and becomes 0.0015.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(digits);
  }
}

// A double as the readers' messages show it: positional digits, ".0" for a whole number.
std::string float_text(double value) {
  std::string out;
  // signbit also sees the sign of negative zero, which a comparison with 0 would miss; the result
  // is "-0.0".
  if (std::signbit(value))
    out.push_back('-');
  const double magnitude = std::fabs(value);
  if (magnitude == 0.0) {
    out.append("0");
  } else {
    append_positional(out, magnitude);
  }
  if (out.find('.') == std::string::npos)
    out.append(".0");
  return out;
}

// A text in double quotes with the escapes of the readers' messages.
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up do not count as below 0x20; they are copied unchanged,
    // which keeps UTF-8 whole.
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out.append("\\\"");
        continue;
      case '\\':
        out.append("\\\\");
        continue;
      case '\n':
        out.append("\\n");
        continue;
      case '\r':
        out.append("\\r");
        continue;
      case '\t':
        out.append("\\t");
        continue;
      case '\0':
        out.append("\\0");
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) {
      constexpr char kHex[] = "0123456789abcdef";
      out.append("\\u{");
      if (c >= 0x10)
        out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
      out.push_back('}');
      continue;
    }
    out.push_back(static_cast<char>(c));
  }
  out.push_back('"');
  return out;
}

}  // namespace

// The tree points into `text`, so the text must not change or move once it is scanned.
struct Payload::Parsed {
  std::string text;
  json::ScannedValue root;
  // Each byte array by the offset of its '[' in the text.
  std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> byte_arrays;
};

std::expected<Payload, json::JsonError> Payload::parse(std::string text,
                                                       std::size_t byte_array_depth) {
  // The text is put in its final place before the scan, since moving the string afterwards could
  // leave the tree's spans dangling.
  auto parsed = std::make_shared<Parsed>();
  parsed->text = std::move(text);
  std::vector<Cut> cuts;
  parsed->byte_arrays = take_byte_arrays(parsed->text, byte_array_depth, cuts);
  auto root = json::scan::scan(parsed->text);
  if (!root && root.error().kind == json::JsonErrorKind::TooDeep)
    return std::unexpected(json::JsonError::custom(std::string(kArgumentsTooDeepText)));
  if (!root) {
    // The fault's offset in the text as it was given.
    json::JsonError error = std::move(root.error());
    if (error.kind == json::JsonErrorKind::Syntax) {
      // Cuts are placed in the shortened text, so they are compared with the unshifted offset, not
      // the growing one. With 4 bytes cut at 7, a fault at 10 is reported at 14 and one at 6
      // stays.
      const std::uint64_t at = error.offset;
      for (const Cut& cut : cuts) {
        if (cut.at <= at)
          error.offset += cut.length;
      }
    }
    return std::unexpected(std::move(error));
  }
  // The elements cut out need no check here, being already known as 0 to 255.
  if (auto numbers = check_numbers(*root); !numbers)
    return std::unexpected(std::move(numbers.error()));
  parsed->root = std::move(*root);
  Payload payload;
  // Must precede the move below, which leaves `parsed` empty; the Parsed object itself stays where
  // it is.
  payload.root_ = &parsed->root;
  payload.parsed_ = std::move(parsed);
  return payload;
}

// Such a payload has no tree, so find() and byte_array() ask is_bytes() before they touch one.
Payload Payload::bytes(std::vector<std::uint8_t> data) {
  Payload payload;
  payload.bytes_ = std::move(data);
  return payload;
}

// Ask this before reading the elements of an array: a decoded one has only its first element left
// in the tree. A nullptr means that no bytes were taken from it. The bytes live as long as a
// payload shares the Parsed.
const std::vector<std::uint8_t>* Payload::byte_array(const json::ScannedValue& value) const {
  if (is_bytes() || value.kind != json::JsonKind::Array)
    return nullptr;
  // `value` must come from this payload's own tree, as the subtraction needs both pointers in the
  // same text.
  const auto offset = static_cast<std::size_t>(value.span.data() - parsed_->text.data());
  for (const auto& [open, bytes] : parsed_->byte_arrays) {
    if (open == offset)
      return &bytes;
  }
  return nullptr;
}

// Copies no JSON: the new payload points at `value`, which must be in this tree, and shares the
// ownership that keeps it alive.
Payload Payload::sub(const json::ScannedValue& value) const {
  Payload payload;
  payload.parsed_ = parsed_;
  payload.root_ = &value;
  return payload;
}

const json::ScannedValue* Payload::find(std::string_view key) const {
  if (is_bytes() || root_->kind != json::JsonKind::Object)
    return nullptr;
  // The search goes on after a match, so the last of several equal keys wins: "a" in {"a":1,"a":2}
  // is 2.
  const json::ScannedValue* found = nullptr;
  for (const json::ScannedMember& member : root_->members) {
    if (key_equals(member.key, key))
      found = &member.value;
  }
  return found;
}

std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view cause) {
  std::string out = "invalid args `";
  out.append(key);
  out.append("` for command `");
  out.append(command);
  out.append("`: ");
  out.append(cause);
  return out;
}

std::string missing_key_text(std::string_view command, std::string_view key) {
  std::string out = "command ";
  out.append(command);
  out.append(" missing required key ");
  out.append(key);
  return out;
}

std::string bytes_payload_text(std::string_view command, std::string_view key) {
  std::string out = "command ";
  out.append(command);
  out.append(" expected a value for key ");
  out.append(key);
  out.append(" but the IPC call used a bytes payload");
  return out;
}

// `value` must be a string, since its body is read as the text between the quotes.
std::string string_value(const json::ScannedValue& value) {
  return json::unquote::unquote(json::scan::string_body(value));
}

// The kind follows the spelling and the range: 7 is Unsigned, -7 Signed, 7.0 and 1e3 Float. An
// integer outside the 64-bit range, such as 18446744073709551616, falls through to Float.
PayloadNumber payload_number(const json::ScannedValue& value) {
  const std::string_view text = value.span;
  PayloadNumber number{.kind = PayloadNumber::Kind::Float};
  const bool integral = text.find_first_of(".eE") == std::string_view::npos;
  if (integral && !text.empty() && text.front() == '-') {
    std::int64_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // "-0" is left to become a Float, because an integer could not keep its sign.
    if (ec == std::errc() && end == text.data() + text.size() && parsed != 0) {
      number.kind = PayloadNumber::Kind::Signed;
      number.signed_value = parsed;
      return number;
    }
  } else if (integral) {
    std::uint64_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec == std::errc() && end == text.data() + text.size()) {
      number.kind = PayloadNumber::Kind::Unsigned;
      number.unsigned_value = parsed;
      return number;
    }
  }
  // A parsed payload holds only numbers that a double holds.
  number.float_value = json::number::parse_f64(text, "float64").value_or(0.0);
  return number;
}

std::string describe_value(const json::ScannedValue& value) {
  switch (value.kind) {
    case json::JsonKind::Null:
      return "null";
    case json::JsonKind::Bool:
      return value.flag ? "boolean `true`" : "boolean `false`";
    case json::JsonKind::Number: {
      // The kind shows in the words: 7 is an integer, while 7.0 is a floating point and keeps its
      // ".0".
      const PayloadNumber number = payload_number(value);
      switch (number.kind) {
        case PayloadNumber::Kind::Unsigned:
          return "integer `" + std::to_string(number.unsigned_value) + "`";
        case PayloadNumber::Kind::Signed:
          return "integer `" + std::to_string(number.signed_value) + "`";
        case PayloadNumber::Kind::Float:
          return "floating point `" + float_text(number.float_value) + "`";
      }
      return {};
    }
    case json::JsonKind::String:
      return "string " + debug_quoted(string_value(value));
    case json::JsonKind::Array:
      return "sequence";
    case json::JsonKind::Object:
      return "map";
  }
  return {};
}

// For the number 7 and "a string" this gives: invalid type: integer `7`, expected a string.
std::string invalid_type_text(const json::ScannedValue& value, std::string_view expected) {
  std::string out = "invalid type: ";
  out.append(describe_value(value));
  out.append(", expected ");
  out.append(expected);
  return out;
}

// `found` is put in as it is, so the caller words and quotes it.
std::string invalid_value_text(std::string_view found, std::string_view expected) {
  std::string out = "invalid value: ";
  out.append(found);
  out.append(", expected ");
  out.append(expected);
  return out;
}

std::string invalid_length_text(std::size_t count, std::string_view expected) {
  std::string out = "invalid length ";
  out.append(std::to_string(count));
  out.append(", expected ");
  out.append(expected);
  return out;
}

std::string missing_field_text(std::string_view field) {
  std::string out = "missing field `";
  out.append(field);
  out.push_back('`');
  return out;
}

}  // namespace dto
