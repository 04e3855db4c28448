/*
 * Checks both directions of raw JSON fields: reading keeps the last occurrence byte for byte, and
 * writing compacts it, but only while a writer scope is open. Refusals are checked by kind and
 * full message.
 */
#include "json/raw_json.h"

#include <gtest/gtest.h>

#include <string>

#include "json/scanner.h"
#include "json/writer.h"

namespace gocompat::json {
namespace {

// The raw text the field "r" of `object` reads as.
std::string read_field(const std::string& object) {
  auto root = scan::scan(object);
  EXPECT_TRUE(root.has_value()) << object;
  // The history holds pointers into root->members, so `root` must stay alive and unmodified until
  // decoding is done. Members are taken whatever their name, so `object` should contain only "r".
  de::History history;
  for (const ScannedMember& m : root->members)
    history.occurrences.push_back(&m.value);
  auto raw = decode_raw_json(history);
  EXPECT_TRUE(raw.has_value()) << object;
  return raw ? raw->text : "";
}

TEST(RawJsonField, ReadsTheLastOccurrenceExactly) {
  struct Case {
    const char* object;
    const char* text;
  };
  const Case cases[] = {
      {R"({"r":[ 1, 2 ]})", "[ 1, 2 ]"},
      {R"({"r":null})", "null"},
      {R"({"r":[1],"r":null})", "null"},
      {R"({"r":null,"r":{"b" : 1.0e0, "a":"\u00e9"}})", R"({"b" : 1.0e0, "a":"\u00e9"})"},
      {R"({"r":"x"})", R"("x")"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_field(c.object), c.text);
}

TEST(RawJsonField, WritesCompactedInsideTheWriterScopeOnly) {
  struct Case {
    std::optional<RawJson> value;
    const char* written;
  };
  const Case cases[] = {
      {RawJson{"[ 1, 2 ]"}, "[1,2]"},
      {RawJson{"null"}, "null"},
      {std::nullopt, "null"},
      {RawJson{R"( {"b" : "x y", "a":[1.0e0, "<&>"]} )"},
       R"({"b":"x y","a":[1.0e0,"\u003c\u0026\u003e"]})"},
  };
  for (const Case& c : cases) {
    // The scope closes with each iteration, which leaves none open for the refusals tested at the
    // end.
    ser::WriterScope scope;
    std::string out;
    ASSERT_TRUE(append_raw_json(out, c.value).has_value()) << c.written;
    EXPECT_EQ(out, c.written);
  }

  {
    ser::WriterScope scope;
    std::string out;
    // The text is three bytes long, so the reported byte 3 is its end, where a value is missing.
    auto failed = append_raw_json(out, RawJson{"[1,"});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind, JsonErrorKind::Unsupported);
    EXPECT_EQ(to_string(failed.error()),
              "unsupported value: RawMessage is not JSON (invalid JSON at byte 3: expected a "
              "value)");
    EXPECT_EQ(out, "");
  }

  // An absent value is refused too, since the scope is checked before the value is looked at.
  for (const std::optional<RawJson>& value :
       {std::optional<RawJson>(RawJson{"[1]"}), std::optional<RawJson>()}) {
    std::string out;
    auto refused = encode_raw_json(out, value);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, JsonErrorKind::Custom);
    EXPECT_EQ(to_string(refused.error()), "RawJson is written only by gocompat");
  }
}

}  // namespace
}  // namespace gocompat::json
