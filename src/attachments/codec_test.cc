/*
 * Pins down the exact text the codec writes and the rules it reads by, working on strings in
 * memory without touching the disk. The meta file tests start from one sample record, compare its
 * text byte for byte and read it back. The reference file tests do the same for a map of lists,
 * then cover null, repeated keys and values of the wrong kind. The expected texts describe a
 * stored format, so a change that breaks them also changes how existing files are read or written.
 */
#include "attachments/codec.h"

#include <gtest/gtest.h>

#include <string>

#include "json/error.h"

namespace attachments::codec {
namespace {

using gocompat::json::GoTime;
using gocompat::json::to_string;

// The time is given as seconds, nanoseconds and offset: 1714551630 is 2024-05-01 08:20:30 UTC, and
// 500000000 nanoseconds are written as ".5" without trailing zeros.
Attachment photo() {
  return Attachment{.id = "0f3c2a1e-8d4b-4c6a-9e2f-1a2b3c4d5e6f",
                    .project_id = "p1",
                    .filename = "Photo.JPG",
                    .mime_type = "image/jpeg",
                    .size = 3,
                    .sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                    .created_at = GoTime{1714551630, 500000000, 0}};
}

TEST(AttachmentMetaTest, WritesTheNineLinesByteForByte) {
  auto text = encode_attachment(photo());
  ASSERT_TRUE(text) << to_string(text.error());
  EXPECT_EQ(*text,
            "{\n"
            "  \"id\": \"0f3c2a1e-8d4b-4c6a-9e2f-1a2b3c4d5e6f\",\n"
            "  \"projectId\": \"p1\",\n"
            "  \"filename\": \"Photo.JPG\",\n"
            "  \"mimeType\": \"image/jpeg\",\n"
            "  \"size\": 3,\n"
            "  \"sha256\": \"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\",\n"
            "  \"createdAt\": \"2024-05-01T08:20:30.5Z\"\n"
            "}");
  auto back = parse_attachment(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, photo());
}

TEST(AttachmentMetaTest, EscapesMarkupInNamesAndReadsThemBack) {
  Attachment record = photo();
  record.filename = "a<b>&c.png";
  auto text = encode_attachment(record);
  ASSERT_TRUE(text);
  // The expected text is a raw string, so the backslashes are really in the file: "<", ">" and "&"
  // are stored as six-character escapes. Reading must undo them, or names would change with every
  // round trip.
  EXPECT_NE(text->find(R"("filename": "a\u003cb\u003e\u0026c.png")"), std::string::npos);
  auto back = parse_attachment(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->filename, "a<b>&c.png");
}

TEST(AttachmentMetaTest, RefusesATimeOutsideTheWritableYears) {
  Attachment record = photo();
  // The first second that is out of range; one second earlier still falls in the year 9999.
  record.created_at = GoTime{253402300800, 0, 0};  // 10000-01-01T00:00:00Z
  EXPECT_FALSE(encode_attachment(record));
}

TEST(AttachmentMetaTest, ReadsByTheDialectsRules) {
  struct Case {
    const char* text;
    const char* error;  // empty: reads
  };
  // The first row has its keys in capitals and leaves some out. The repeated id shows that a good
  // first value does not excuse a bad second one. In the last row the text ends after six bytes,
  // so the error is placed at byte 6, counted from zero.
  const Case cases[] = {
      {R"({"ID":"x","PROJECTID":"p","SIZE":7,"CREATEDAT":"2024-01-02T03:04:05Z"})", ""},
      {"null", ""},
      {R"({"size":1.5})", "cannot read number 1.5 into int"},
      {R"({"size":"3"})", "cannot read string into int"},
      {R"({"id":3})", "cannot read number into string"},
      {R"([])", "cannot read array into struct"},
      {R"({"id":"a","id":5})", "cannot read number into string"},
      {R"({"id":)", "invalid JSON at byte 6: "},
  };
  for (const Case& c : cases) {
    auto record = parse_attachment(c.text);
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(record) << c.text << ": " << to_string(record.error());
    } else {
      ASSERT_FALSE(record) << c.text;
      // Only as many characters as the expected text has are compared, so the scanner's wording
      // after "byte 6: " may change freely.
      EXPECT_EQ(to_string(record.error()).substr(0, std::string(c.error).size()), c.error)
          << c.text;
    }
  }
  // The loop only checks that the first row is read; here its values are checked, to show that the
  // capitalised keys reached their fields.
  auto folded = parse_attachment(cases[0].text);
  ASSERT_TRUE(folded);
  EXPECT_EQ(folded->id, "x");
  EXPECT_EQ(folded->project_id, "p");
  EXPECT_EQ(folded->size, 7);
  auto zero = parse_attachment("null");
  ASSERT_TRUE(zero);
  EXPECT_EQ(*zero, Attachment{});
}

TEST(ReferenceFileTest, WritesKeysInByteOrderAndListsInAddedOrder) {
  ReferenceMap map;
  // "b" is added before "a" but written after it, while inside the list of "b" the order of adding
  // holds: w2 stays ahead of t1.
  map["b"] = {{"b", "wiki", "w2"}, {"b", "task", "t1"}};
  map["a"] = {{"a", "topic", "x"}};
  auto text = serialize_refs(map);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "{\n"
            "  \"a\": [\n"
            "    {\n"
            "      \"attachmentId\": \"a\",\n"
            "      \"contextType\": \"topic\",\n"
            "      \"contextId\": \"x\"\n"
            "    }\n"
            "  ],\n"
            "  \"b\": [\n"
            "    {\n"
            "      \"attachmentId\": \"b\",\n"
            "      \"contextType\": \"wiki\",\n"
            "      \"contextId\": \"w2\"\n"
            "    },\n"
            "    {\n"
            "      \"attachmentId\": \"b\",\n"
            "      \"contextType\": \"task\",\n"
            "      \"contextId\": \"t1\"\n"
            "    }\n"
            "  ]\n"
            "}");
  auto back = parse_refs(*text);
  // Two layers are tested: the parse succeeded, and the file held a map and not null.
  ASSERT_TRUE(back && back->has_value());
  EXPECT_EQ(**back, map);
  EXPECT_EQ(*serialize_refs({}), "{}");
}

TEST(ReferenceFileTest, ReadsNullEmptyListsAndRefusesOtherShapes) {
  auto null_file = parse_refs("null");
  ASSERT_TRUE(null_file);
  // Null is a successful read without a map, which is not the same as the empty map that "{}"
  // gives.
  EXPECT_FALSE(null_file->has_value());

  // A null list reads as an empty one and is written back as "[]", never as null.
  auto empty = parse_refs(R"({"a":null,"b":[]})");
  ASSERT_TRUE(empty && empty->has_value());
  EXPECT_EQ((*empty)->at("a").size(), 0u);
  EXPECT_EQ(*serialize_refs(**empty), "{\n  \"a\": [],\n  \"b\": []\n}");

  // The second list replaces the first instead of being appended to it. The keys left out of the
  // objects are no error.
  auto repeated = parse_refs(R"({"a":[{"contextId":"1"}],"a":[{"contextId":"2"}]})");
  ASSERT_TRUE(repeated && repeated->has_value());
  ASSERT_EQ((*repeated)->at("a").size(), 1u);
  EXPECT_EQ((*repeated)->at("a")[0].context_id, "2");

  struct Case {
    const char* text;
    const char* error;
  };
  // The kind named in each message tells the level that refused: map for the whole file, slice for
  // a list, struct for a reference and string for a field.
  const Case cases[] = {
      {"[]", "cannot read array into map"},
      {R"({"a":{}})", "cannot read object into slice"},
      {R"({"a":[1]})", "cannot read number into struct"},
      {R"({"a":[{"contextType":2}]})", "cannot read number into string"},
      // The checking run sees a bad value that a later key would replace.
      {R"({"a":[5],"a":[]})", "cannot read number into struct"},
  };
  for (const Case& c : cases) {
    auto map = parse_refs(c.text);
    ASSERT_FALSE(map) << c.text;
    EXPECT_EQ(to_string(map.error()), c.error) << c.text;
  }
}

}  // namespace
}  // namespace attachments::codec
