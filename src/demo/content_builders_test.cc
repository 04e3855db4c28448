/*
 * Checks the demo builders against exact results: rich-text nodes by their compact JSON, the
 * context pair by comparing whole records, the description text by its indented form, and dates by
 * their day and trigger texts. The expected values are written out or built field by field, so a
 * change in key order, escaping, defaults or time arithmetic shows up here. Two small helpers
 * parse an instant and write a value compactly.
 */
#include "demo/content_builders.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "store/codec/record_writer.h"

namespace demo {
namespace {

using gocompat::json::GoTime;

// The parse result is dereferenced directly, so the text must be a valid RFC 3339 instant.
GoTime at(std::string_view rfc3339) {
  return *gocompat::json::time::parse_rfc3339(rfc3339);
}

// Uses EXPECT because the ASSERT macros return without a value and so fit only void functions.
std::string compact(const GoAny& value) {
  std::string out;
  EXPECT_TRUE(gocompat::json::append_go_any(out, value));
  return out;
}

TEST(DemoBuilders, WriteTheirNodesWithKeysInByteOrder) {
  constexpr Person kPerson{"Tomas", "Okafor"};
  const struct {
    const char* what;
    GoAny node;
    const char* json;
  } cases[] = {
      {"text", text_node("Hi <&>"),
       R"({"text":"Hi \u003c\u0026\u003e","type":"urn:qd:node:rtt:text"})"},
      {"bold", marked_text_node("B", Mark::Bold),
       R"({"marks":[{"type":"bold"}],"text":"B","type":"urn:qd:node:rtt:text"})"},
      {"code", marked_text_node("c", Mark::Code),
       R"({"marks":[{"type":"code"}],"text":"c","type":"urn:qd:node:rtt:text"})"},
      {"italic", marked_text_node("i", Mark::Italic),
       R"({"marks":[{"type":"italic"}],"text":"i","type":"urn:qd:node:rtt:text"})"},
      {"heading", heading_node(2, "Core"),
       R"({"attrs":{"level":2},"children":[{"text":"Core","type":"urn:qd:node:rtt:text"}],"type":"urn:qd:node:rtt:heading"})"},
      {"empty paragraph", paragraph_node({}),
       R"({"children":[],"type":"urn:qd:node:rtt:paragraph"})"},
      {"blockquote", blockquote_node("q"),
       R"({"children":[{"children":[{"text":"q","type":"urn:qd:node:rtt:text"}],"type":"urn:qd:node:rtt:paragraph"}],"type":"urn:qd:node:rtt:blockquote"})"},
      {"ordered list", list_node(ListType::Ordered, {"a", "b"}),
       R"({"children":[)"
       R"({"children":[{"children":[{"text":"a","type":"urn:qd:node:rtt:text"}],"type":"urn:qd:node:rtt:paragraph"}],"type":"urn:qd:node:rtt:list-item"},)"
       R"({"children":[{"children":[{"text":"b","type":"urn:qd:node:rtt:text"}],"type":"urn:qd:node:rtt:paragraph"}],"type":"urn:qd:node:rtt:list-item"})"
       R"(],"type":"urn:qd:node:rtt:ordered-list"})"},
      {"bullet list", list_node(ListType::Bullet, {}),
       R"({"children":[],"type":"urn:qd:node:rtt:bullet-list"})"},
      {"deadline mention", deadline_mention_node("demo-dl-x", "X", "2025-03-10"),
       R"({"attrs":{"date":"2025-03-10","id":"demo-dl-x","name":"X"},"type":"urn:qd:node:rtt:deadline-mention"})"},
      {"reminder mention",
       reminder_mention_node("demo-rem-x", "Do it", "2025-03-11T00:30:00+02:00"),
       R"({"attrs":{"dismissed":false,"id":"demo-rem-x","message":"Do it","triggerAt":"2025-03-11T00:30:00+02:00"},"type":"urn:qd:node:rtt:reminder-mention"})"},
      {"actor mention", actor_mention_node(kPerson),
       R"({"attrs":{"id":"demo-actor-tomas-okafor","lastName":"Okafor","name":"Tomas"},"type":"urn:qd:node:rtt:actor-mention"})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(compact(c.node), c.json) << c.what;
}

TEST(DemoBuilders, ContextContentIsABlockWithItsContentGroupUnderIt) {
  // Half a second and an offset other than zero, so that a builder losing either would fail the
  // comparison of the timestamps.
  const GoTime now = at("2025-03-10T00:30:00.5+02:00");
  const struct {
    service::ContextType context;
    const char* word;
  } contexts[] = {{service::ContextType::Wiki, "wiki"},
                  {service::ContextType::Meeting, "meeting"},
                  {service::ContextType::Task, "task"},
                  {service::ContextType::Project, "project"}};
  for (const auto& c : contexts) {
    SCOPED_TRACE(c.word);
    domain::NodeList pair = context_content("demo-x", c.context, {text_node("a")}, now);
    // ASSERT, because the lines below index both entries and dereference them.
    ASSERT_EQ(pair.size(), 2u);
    ASSERT_TRUE(pair[0] && pair[1]);
    // A std::string, since two string literals or character pointers cannot be joined with +.
    const std::string word = c.word;

    // Only the fields that should differ from a new node are set. Because whole nodes are
    // compared, the others, such as position and parent, must have kept their defaults in the
    // built block.
    domain::Node block;
    block.id = "demo-x-blk";
    block.type = "urn:qd:node:" + word + "-block";
    block.context_id = "demo-x";
    block.context_type = word;
    block.content = gocompat::json::GoAnyMap{};
    block.created_at = now;
    block.updated_at = now;
    EXPECT_EQ(*pair[0], block);

    // Starts as a copy of the block: id, type, parent and content are replaced, while the context
    // and both timestamps have to be equal in the two nodes.
    domain::Node group = block;
    group.id = "demo-x-cg";
    group.type = "urn:qd:node:" + word + "-content-group";
    group.parent_id = "demo-x-blk";
    group.content = gocompat::json::GoAnyMap{{"nodes", GoAny(GoAnyArray{text_node("a")})}};
    EXPECT_EQ(*pair[1], group);
  }

  // As the store writes it: the block's content is {}, never null; the nodes keep their order.
  domain::Project project;
  // The same pair, now put into a project and written by the store's own writer, which shows what
  // ends up in a file.
  project.id = "demo-x";
  project.nodes = context_content("demo-x", service::ContextType::Project,
                                  {text_node("b"), text_node("a")}, now);
  auto file = store::codec::to_indented_json(project);
  ASSERT_TRUE(file);
  // The raw string spans several lines, so its line breaks and leading spaces are part of the
  // searched text and pin the order and indentation of the members. Re-indenting these lines would
  // break the match.
  EXPECT_NE(file->find(R"("id": "demo-x-blk",
      "type": "urn:qd:node:project-block",
      "contextId": "demo-x",
      "contextType": "project",
      "content": {},)"),
            std::string::npos)
      << *file;
  // "b" is given before "a", so nodes sorted by their text would fail here.
  EXPECT_LT(file->find(R"("text": "b")"), file->find(R"("text": "a")"));
}

TEST(DemoBuilders, NodesToJsonTextIsTheIndentedArray) {
  // Empty arrays stay on one line as [], both as the whole text and as the "children" of the
  // second paragraph below.
  EXPECT_EQ(nodes_to_json_text({}), "[]");
  EXPECT_EQ(nodes_to_json_text({paragraph_node({text_node("x")}), paragraph_node({})}),
            "[\n"
            "  {\n"
            "    \"children\": [\n"
            "      {\n"
            "        \"text\": \"x\",\n"
            "        \"type\": \"urn:qd:node:rtt:text\"\n"
            "      }\n"
            "    ],\n"
            "    \"type\": \"urn:qd:node:rtt:paragraph\"\n"
            "  },\n"
            "  {\n"
            "    \"children\": [],\n"
            "    \"type\": \"urn:qd:node:rtt:paragraph\"\n"
            "  }\n"
            "]");
  // JSON has no form for infinity, so the writer fails and no text comes back.
  GoAnyArray infinite{GoAny(std::numeric_limits<double>::infinity())};
  EXPECT_EQ(nodes_to_json_text(std::move(infinite)), std::nullopt);
}

TEST(DemoBuilders, DatesAreWholeDaysInTheOffsetOfNow) {
  // The rows cross a day, a month, a leap day and a year: 10 March plus 30 days is 9 April, and 28
  // February 2024 plus one is the 29th. The fractions of .5 and .999999999 must survive the move
  // but be missing from the trigger text.
  const struct {
    const char* now;
    std::int64_t days;
    const char* day;
    const char* trigger;
  } cases[] = {
      // 22:30 UTC the day before: the local date counts.
      {"2025-03-10T00:30:00.5+02:00", 0, "2025-03-10", "2025-03-10T00:30:00+02:00"},
      {"2025-03-10T00:30:00.5+02:00", -1, "2025-03-09", "2025-03-09T00:30:00+02:00"},
      {"2025-03-10T00:30:00.5+02:00", 30, "2025-04-09", "2025-04-09T00:30:00+02:00"},
      {"2024-02-28T23:30:00.999999999-05:00", 1, "2024-02-29", "2024-02-29T23:30:00-05:00"},
      {"2024-12-31T23:59:59Z", 1, "2025-01-01", "2025-01-01T23:59:59Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.now) + " + " + std::to_string(c.days));
    const GoTime now = at(c.now);
    const GoTime moved = days_from(now, c.days);
    // The move is measured in plain seconds, for example -86,400 for -1 day and 2,592,000 for 30
    // days.
    EXPECT_EQ(moved.seconds - now.seconds, c.days * 86'400);
    EXPECT_EQ(moved.nanoseconds, now.nanoseconds);
    EXPECT_EQ(moved.offset, now.offset);
    EXPECT_EQ(day_value(moved), c.day);
    EXPECT_EQ(trigger_text(moved), c.trigger);
  }
}

TEST(DemoBuilders, AMessageLeavesItsIdAndTimeToTheStore) {
  domain::Message message = text_triple("demo-thread-x", "Hello", "Maya Lindqvist");
  // Id and time are not set here, so the comparison holds only if the builder leaves the id empty
  // and its zero instant equals a new message's default time.
  domain::Message expected;
  expected.thread_id = "demo-thread-x";
  expected.body = "Hello";
  expected.author = "Maya Lindqvist";
  EXPECT_EQ(message, expected);
  // Pins what the zero instant is: the first second of year 1 in UTC, as in Go's zero time, and
  // not the Unix epoch.
  EXPECT_EQ(gocompat::json::time::format_rfc3339(message.created_at), "0001-01-01T00:00:00Z");
}

}  // namespace
}  // namespace demo
