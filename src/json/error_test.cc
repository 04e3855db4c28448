/*
 * Pins the user texts and diagnostic texts of the errors, and checks that a copied error keeps its
 * number text once the source is gone. The expected strings are written out in full, so a change
 * of wording fails here.
 */
#include "json/error.h"

#include <gtest/gtest.h>

namespace gocompat::json {
namespace {

TEST(JsonError, DisplayTextsByKind) {
  // 18446744073709551615 is the largest unsigned 64-bit value, so it would show an offset that was
  // narrowed or printed as signed.
  const struct {
    JsonError error;
    std::string want;
  } cases[] = {
      {JsonError::syntax(0, "expected a value"), "invalid JSON at byte 0: expected a value"},
      {JsonError::syntax(18446744073709551615ULL, "invalid literal"),
       "invalid JSON at byte 18446744073709551615: invalid literal"},
      {JsonError::too_deep(), "JSON nested too deeply"},
      // found comes first in the text, though expected comes first in the data
      {JsonError::type("struct", "array"), "cannot read array into struct"},
      {JsonError::type("int", "string"), "cannot read string into int"},
      {JsonError::number("1e400", "float64"), "cannot read number 1e400 into float64"},
      {JsonError::time("year outside of range [0,9999]"), "time: year outside of range [0,9999]"},
      {JsonError::unsupported("NaN"), "unsupported value: NaN"},
      {JsonError::shape("serialize_bytes"), "not a Go JSON shape: serialize_bytes"},
      {JsonError::custom("x"), "x"},
      {JsonError::custom(""), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(to_string(c.error), c.want);
}

TEST(JsonError, DebugFormNamesKindAndFields) {
  EXPECT_EQ(debug_string(JsonError::syntax(3, "expected a value")),
            R"(Syntax { offset: 3, reason: "expected a value" })");
  EXPECT_EQ(debug_string(JsonError::type("int", "string")),
            R"(Type { expected: "int", found: "string" })");
  EXPECT_EQ(debug_string(JsonError::number("1.5", "int")),
            R"(Number { literal: "1.5", into: "int" })");
  EXPECT_EQ(debug_string(JsonError::too_deep()), "TooDeep");
  // The inner quotes must come out escaped, while the outer pair is added by the debug form
  // itself.
  EXPECT_EQ(debug_string(JsonError::custom("a \"b\"")), R"(Custom("a \"b\""))");
}

TEST(JsonError, CopiesOwnTheirTexts) {
  JsonError copy;
  {
    std::string literal = "12345678901234567890123456789";
    const JsonError original = JsonError::number(literal, "int");
    // Overwrites the source in place, so an error holding only a view of it would now read x
    // characters.
    literal.assign(literal.size(), 'x');
    copy = original;
  }
  // The source string and the original error are both destroyed by now, so the digits can come
  // only from the copy's own storage.
  EXPECT_EQ(to_string(copy), "cannot read number 12345678901234567890123456789 into int");
}

}  // namespace
}  // namespace gocompat::json
