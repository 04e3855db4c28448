/*
 * Builds the dialect's errors and renders them as text. Each factory starts from a default
 * JsonError and sets the kind with the fields that belong to it; the two rendering functions
 * switch on the kind and read only those fields. A new kind therefore needs a factory and a case
 * in each of the three switches, and a changed string in to_string changes what users see.
 */
#include "json/error.h"

#include <utility>

namespace gocompat::json {

JsonError JsonError::syntax(std::uint64_t offset, std::string_view reason) {
  JsonError e;
  e.kind = JsonErrorKind::Syntax;
  e.offset = offset;
  e.reason = reason;
  return e;
}

// Carries no position or detail, so any two of these errors compare equal.
JsonError JsonError::too_deep() {
  JsonError e;
  e.kind = JsonErrorKind::TooDeep;
  return e;
}

JsonError JsonError::type(std::string_view expected, std::string_view found) {
  JsonError e;
  e.kind = JsonErrorKind::Type;
  e.expected = expected;
  e.found = found;
  return e;
}

// The literal comes from the input and is copied, so the error can outlive that text; `into` is a
// fixed name and stays a view.
JsonError JsonError::number(std::string_view literal, std::string_view into) {
  JsonError e;
  e.kind = JsonErrorKind::Number;
  e.literal = std::string(literal);
  e.into = into;
  return e;
}

// Taken by value so that a message built for the call is moved in, not copied.
JsonError JsonError::time(std::string message) {
  JsonError e;
  e.kind = JsonErrorKind::Time;
  e.message = std::move(message);
  return e;
}

JsonError JsonError::unsupported(std::string message) {
  JsonError e;
  e.kind = JsonErrorKind::Unsupported;
  e.message = std::move(message);
  return e;
}

JsonError JsonError::shape(std::string_view word) {
  JsonError e;
  e.kind = JsonErrorKind::Shape;
  e.word = word;
  return e;
}

JsonError JsonError::custom(std::string message) {
  JsonError e;
  e.kind = JsonErrorKind::Custom;
  e.message = std::move(message);
  return e;
}

std::string to_string(const JsonError& e) {
  std::string out;
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // new kind that was not added here.
  switch (e.kind) {
    case JsonErrorKind::Syntax:
      out = "invalid JSON at byte ";
      out += std::to_string(e.offset);
      out += ": ";
      out += e.reason;
      break;
    case JsonErrorKind::TooDeep:
      out = "JSON nested too deeply";
      break;
    case JsonErrorKind::Type:
      out = "cannot read ";
      out += e.found;
      out += " into ";
      out += e.expected;
      break;
    case JsonErrorKind::Number:
      out = "cannot read number ";
      out += e.literal;
      out += " into ";
      out += e.into;
      break;
    case JsonErrorKind::Time:
      out = "time: " + e.message;
      break;
    case JsonErrorKind::Unsupported:
      out = "unsupported value: " + e.message;
      break;
    case JsonErrorKind::Shape:
      out = "not a Go JSON shape: ";
      out += e.word;
      break;
    // Has no prefix: the message alone is the whole text, and an empty message gives an empty
    // text.
    case JsonErrorKind::Custom:
      out = e.message;
      break;
  }
  return out;
}

std::string_view kind_name(JsonErrorKind kind) {
  switch (kind) {
    case JsonErrorKind::Syntax:
      return "Syntax";
    case JsonErrorKind::TooDeep:
      return "TooDeep";
    case JsonErrorKind::Type:
      return "Type";
    case JsonErrorKind::Number:
      return "Number";
    case JsonErrorKind::Time:
      return "Time";
    case JsonErrorKind::Unsupported:
      return "Unsupported";
    case JsonErrorKind::Shape:
      return "Shape";
    case JsonErrorKind::Custom:
      return "Custom";
  }
  // Reached only by a value outside the enumerators; it gives the function a result on every path.
  return "Custom";
}

namespace {
// Puts a backslash before quotes and backslashes so that the end of a field stays recognisable:
// a"b becomes "a\"b". Other bytes are copied unchanged.
std::string debug_quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\')
      out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}
}  // namespace

std::string debug_string(const JsonError& e) {
  std::string out(kind_name(e.kind));
  switch (e.kind) {
    case JsonErrorKind::Syntax:
      out +=
          " { offset: " + std::to_string(e.offset) + ", reason: " + debug_quoted(e.reason) + " }";
      break;
    // No fields to show, so the kind name stands alone.
    case JsonErrorKind::TooDeep:
      break;
    case JsonErrorKind::Type:
      out +=
          " { expected: " + debug_quoted(e.expected) + ", found: " + debug_quoted(e.found) + " }";
      break;
    case JsonErrorKind::Number:
      out += " { literal: " + debug_quoted(e.literal) + ", into: " + debug_quoted(e.into) + " }";
      break;
    // Kinds with a single field are written like a call, as in Custom("x"), while those with two
    // name their fields in braces.
    case JsonErrorKind::Shape:
      out += "(" + debug_quoted(e.word) + ")";
      break;
    case JsonErrorKind::Time:
    case JsonErrorKind::Unsupported:
    case JsonErrorKind::Custom:
      out += "(" + debug_quoted(e.message) + ")";
      break;
  }
  return out;
}

}  // namespace gocompat::json
