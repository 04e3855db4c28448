/*
 * Pins down how the codec treats repeated keys, nulls, wrong kinds, numbers out of range and deep
 * nesting, and the exact text it writes. Failures are compared by their whole message, so a change
 * of wording in the JSON layer shows up here. Reading and writing are tested apart, then joined in
 * a round trip.
 */
#include "migration/codec.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/go_time.h"
#include "json/writer.h"

#include <limits>

namespace migration::codec {
namespace {

namespace json = gocompat::json;

std::string error_text(const json::JsonError& e) {
  return json::to_string(e);
}

// One text packs together the rules for keys that differ in letter case, repeated keys and nulls
// inside lists.
TEST(ReadTask, FieldsFromOlderFilesAndRepeatedKeys) {
  auto task = read_task(R"({"TITLE":"first","Title":"second","projectIds":["p"],"group":"g",
    "type":"active","deadlineId":"d","deadlineId":null,"groupId":null,"groupId":"g1",
    "title2":1,"attributes":{"a":1,"b":2},"attributes":{"b":3,"c":null},
    "checklist":[{"id":"c1","text":"one"},{"id":"c2"}],"checklist":[{"text":"later"}],
    "nodes":[null,{"id":"n","children":[null]}],"dependsOn":[null,"x"]})");
  ASSERT_TRUE(task.has_value()) << error_text(task.error());
  EXPECT_EQ(task->title, "second");
  // The order of a repeat matters for optional fields: a text followed by null ends up absent,
  // while null followed by "g1" ends up as "g1".
  EXPECT_EQ(task->deadline_id, std::nullopt);
  EXPECT_EQ(task->group_id, "g1");
  // Repeated objects merge by key: {a:1, b:2} followed by {b:3, c:null} leaves a, b and c, with b
  // now 3 and c present as null.
  EXPECT_EQ(task->attributes.size(), 3u);
  EXPECT_EQ(task->attributes.at("b"), json::GoAny(3.0));
  EXPECT_TRUE(task->attributes.at("c").is_null());
  // A repeated list is read over the earlier one. The later list has one element, so the length
  // drops from 2 to 1, yet that element keeps the id "c1" because the later text names only
  // `text`.
  ASSERT_EQ(task->checklist.size(), 1u);
  EXPECT_EQ(task->checklist[0].id, "c1");
  EXPECT_EQ(task->checklist[0].text, "later");
  ASSERT_EQ(task->nodes.size(), 2u);
  // A null node keeps its place in the list as an empty optional, whereas a null in a list of
  // texts becomes the empty text, as `dependsOn` shows below.
  EXPECT_FALSE(task->nodes[0].has_value());
  ASSERT_TRUE(task->nodes[1].has_value());
  ASSERT_EQ(task->nodes[1]->children.size(), 1u);
  EXPECT_FALSE(task->nodes[1]->children[0].has_value());
  EXPECT_EQ(task->depends_on, (std::vector<std::string>{"", "x"}));
}

TEST(ReadTask, NullGivesZeroTaskWithZeroInstants) {
  auto task = read_task("null");
  ASSERT_TRUE(task.has_value());
  EXPECT_EQ(*task, domain::Task{});
  // The zero instant is the first day of year 1, not the Unix epoch.
  EXPECT_EQ(json::time::format_rfc3339(task->created_at), "0001-01-01T00:00:00Z");
}

TEST(Readers, Failures) {
  struct Case {
    std::string_view name;
    std::string_view text;
    int reader;  // 0 task, 1 object, 2 owner
    std::string_view expected;
  };
  // In "cut value" the text is 5 bytes long, so byte 5 is its end. 9223372036854775808 is 2^63,
  // one more than a signed 64-bit integer holds, and 1e400 lies beyond the largest double, about
  // 1.8e308.
  const Case cases[] = {
      {"task array", "[]", 0, "cannot read array into struct"},
      {"object array", "[]", 1, "cannot read array into map"},
      {"owner array", "[1]", 2, "cannot read array into struct"},
      {"owner number", R"({"projectId":7})", 2, "cannot read number into string"},
      {"owner folded key", R"({"PROJECTID":true})", 2, "cannot read bool into string"},
      {"empty text", "", 1, "invalid JSON at byte 0: expected a value"},
      {"cut value", R"({"a":)", 1, "invalid JSON at byte 5: expected a value"},
      {"position as text", R"({"position":"1"})", 0, "cannot read string into float64"},
      {"node position fraction", R"({"nodes":[{"position":1.5}]})", 0,
       "cannot read number 1.5 into int"},
      {"node position too big", R"({"nodes":[{"position":9223372036854775808}]})", 0,
       "cannot read number 9223372036854775808 into int"},
      {"createdAt number", R"({"createdAt":5})", 0, "time: input is not a JSON string"},
      {"huge attribute", R"({"attributes":{"a":[1e400]}})", 0,
       "cannot read number 1e400 into float64"},
      {"huge in object", R"({"a":{"b":1e400}})", 1, "cannot read number 1e400 into float64"},
      {"huge content", R"({"nodes":[{"content":{"x":-1e400}}]})", 0,
       "cannot read number -1e400 into float64"},
      // A value that would not count (overwritten later) is still checked.
      {"earlier repeat checked", R"({"title":1,"title":"t"})", 0, "cannot read number into string"},
  };
  for (const Case& c : cases) {
    // An unexpected success becomes "ok", which matches no expected message, so the case fails
    // under its own name instead of reading an absent error.
    std::string got;
    if (c.reader == 0) {
      auto r = read_task(c.text);
      got = r ? "ok" : error_text(r.error());
    } else if (c.reader == 1) {
      auto r = read_object(c.text);
      got = r ? "ok" : error_text(r.error());
    } else {
      auto r = read_owner(c.text);
      got = r ? "ok" : error_text(r.error());
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(ReadObject, NullObjectAndRepeatedMembers) {
  auto absent = read_object(" null ");
  // Two layers are tested: the outer one says that reading worked, the inner one that the text
  // held an object rather than null.
  ASSERT_TRUE(absent.has_value());
  EXPECT_FALSE(absent->has_value());

  auto object = read_object(R"({"b":1,"a":{"x":2,"x":null},"b":"later"})");
  ASSERT_TRUE(object.has_value());
  ASSERT_TRUE(object->has_value());
  const JsonObject& o = **object;
  EXPECT_EQ(o.at("b"), json::GoAny("later"));
  // Replacement also holds inside nested objects, and a later null counts as a value here, unlike
  // for `projectId` in read_owner.
  EXPECT_TRUE(o.at("a").as_object()->at("x").is_null());
}

TEST(ReadOwner, Cases) {
  struct Case {
    std::string_view text;
    // Absent means that no owner at all is expected; an empty text means an owner without a
    // project.
    std::optional<std::string> project;
  };
  const Case cases[] = {
      {"null", std::nullopt},
      {"{}", ""},
      {R"({"projectId":null})", ""},
      {R"({"id":"x","projectId":"p1"})", "p1"},
      {R"({"projectid":"p1","projectId":null})", "p1"},
  };
  for (const Case& c : cases) {
    auto owner = read_owner(c.text);
    ASSERT_TRUE(owner.has_value()) << c.text;
    if (!c.project) {
      EXPECT_FALSE(owner->has_value()) << c.text;
    } else {
      ASSERT_TRUE(owner->has_value()) << c.text;
      EXPECT_EQ((*owner)->project_id, *c.project) << c.text;
    }
  }
}

// Keys go in out of order and come out as B, a, b, since upper-case letters have lower byte
// values. The expected text also fixes that empty containers stay on one line, that 1024.0 has no
// fraction and that angle brackets are escaped.
TEST(Encode, ByteOrderIndentationNoFinalLineFeed) {
  JsonObject object;
  object["b"] = json::GoAny(1024.0);
  object["a"] = json::GoAny(json::GoAnyArray{json::GoAny(true), json::GoAny("<x>")});
  object["B"] = json::GoAny(JsonObject{});
  auto text = encode_object(object);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text,
            "{\n  \"B\": {},\n  \"a\": [\n    true,\n    \"\\u003cx\\u003e\"\n  ],\n"
            "  \"b\": 1024\n}");
  EXPECT_EQ(encode_object(JsonObject{}).value(), "{}");
  EXPECT_EQ(encode_value(json::GoAny()).value(), "null");
}

TEST(Encode, NonFiniteNumberFailsAndLeavesWriterScope) {
  JsonObject object;
  object["n"] = json::GoAny(std::numeric_limits<double>::infinity());
  auto text = encode_object(object);
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(text.error().kind, json::JsonErrorKind::Unsupported);
  // The failing path returns from inside the scope, so this would catch a scope left open for
  // later writers on the thread.
  EXPECT_FALSE(json::ser::in_writer_scope());
}

TEST(Codec, DeepNestingReadsAndWritesBack) {
  constexpr int kDepth = 9000;
  std::string text = "{\"a\":";
  for (int i = 0; i < kDepth; ++i)
    text += "[";
  for (int i = 0; i < kDepth; ++i)
    text += "]";
  text += "}";
  auto object = read_object(text);
  ASSERT_TRUE(object.has_value());
  auto written = encode_object(**object);
  ASSERT_TRUE(written.has_value());
  // The values are compared rather than the texts, because the written text is indented and the
  // input is not.
  auto again = read_object(*written);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(**again, **object);

  // The outer object and list plus 4500 levels of two containers each make 9002 nested containers,
  // close to the 9001 of the text above.
  std::string task = "{\"nodes\":[";
  // Two containers per level: stay inside the scanner's nesting limit.
  for (int i = 0; i < kDepth / 2; ++i)
    task += "{\"children\":[";
  for (int i = 0; i < kDepth / 2; ++i)
    task += "]}";
  task += "]}";
  EXPECT_TRUE(read_task(task).has_value());
}

}  // namespace
}  // namespace migration::codec
