/*
 * Checks the compact record encoders and the indented file writers built on them, from exact bytes
 * to reading a written file back. A table of records with their expected text runs through the
 * encoders inside a writing scope; further tests drive the file writers through success, failure,
 * deep nesting and scarce stack. The writing-scope flag belongs to the thread and outlives a test,
 * so tests that set it by hand put the old value back before any check that may return early. Deep
 * cases run on threads with small stacks, where recursion without fresh stack segments would
 * overflow. The last test sends a filled record of each top-level kind through writer and parser.
 */
#include "store/codec/record_writer.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "json/indent.h"
#include "json/stack_guard.h"
#include "json/writer.h"
#include "platform/stack_growth.h"
#include "store/codec/field_writer.h"
#include "store/codec/record_encoder.h"
#include "store/codec/record_reader.h"

namespace store::codec {
namespace {

using gocompat::json::GoAny;
using gocompat::json::GoAnyArray;
using gocompat::json::GoAnyMap;
using gocompat::json::GoTime;
using gocompat::json::JsonError;
using gocompat::json::RawJson;
using value::Decoded;
namespace ser = gocompat::json::ser;

// The JSON text of a default GoTime. The quotes are part of the constant, so it can be joined
// straight after a colon.
constexpr const char* kZero = R"("0001-01-01T00:00:00Z")";

// 2024-03-05T10:30:00.25+01:00
const GoTime kMarch{1709631000, 250000000, 3600};
// 2024-01-01T00:00:00Z
const GoTime kNewYear{1704067200, 0, 0};
// 10000-01-01T00:00:00Z
const GoTime kYear10000{253402300800, 0, 0};

// Gives two members holding the zero time, with a leading comma, so it can only follow another
// member. The names are parameters because expected texts place the pair at different points.
std::string zero_times(const char* first, const char* second) {
  return std::string(",\"") + first + "\":" + kZero + ",\"" + second + "\":" + kZero;
}

// Leaves content, position and both times at their defaults, which encode as null, 0 and the zero
// time. plain_node_text spells out the same node and has to be changed together with this
// function.
domain::Node plain_node(std::string id) {
  domain::Node node;
  node.id = std::move(id);
  node.type = "urn:qd:node:paragraph";
  node.context_id = "w1";
  node.context_type = "wiki";
  return node;
}

// The tail goes in just before the closing brace, after updatedAt, which is where a node's
// children belong. The id is pasted in without escaping, so it must hold no character that JSON
// would escape.
std::string plain_node_text(const std::string& id, const std::string& tail = "") {
  return R"({"id":")" + id +
         R"(","type":"urn:qd:node:paragraph","contextId":"w1","contextType":"wiki",)"
         R"("content":null,"position":0)" +
         zero_times("createdAt", "updatedAt") + tail + "}";
}

// The compact text of a record encoder, run inside a writing scope as the record writers do.
template <class Record>
std::string compact(const Record& record,
                    gocompat::json::ser::WriteResult (*encode)(const Record&, std::string&)) {
  // Without the scope an encoder refuses RawJson, so a topic with description nodes could not be
  // encoded here. The flag returns to its previous value when the function ends.
  ser::WriterScope scope;
  std::string out;
  auto written = encode(record, out);
  // A failed encoding is reported but does not stop the function; the caller still gets whatever
  // text is there and its comparison fails as well.
  EXPECT_TRUE(written.has_value()) << gocompat::json::to_string(written.error());
  return out;
}

// One row of the encoder table; the name is printed when the texts differ.
struct EncodeCase {
  const char* name;
  // Builds and encodes the record only when called, so a failure inside the encoder is reported
  // while the test loop runs and not while the table is being made.
  std::function<std::string()> encode;
  std::string expected;
};

// The rows pin three things for each kind: key order, which empty or absent values still get a
// key, and how values are spelled. The expected texts are written out by hand or joined from the
// small helpers above, never produced by an encoder.
std::vector<EncodeCase> encode_cases() {
  std::vector<EncodeCase> cases;

  // Sections left unset still get their key, with null, whereas the unset image, deadline id and
  // nodes give no key at all.
  cases.push_back(
      {"project without sections writes sections null",
       [] {
         domain::Project p;
         p.id = "p1";
         p.name = "Home";
         return compact(p, &project::encode);
       },
       R"({"id":"p1","name":"Home","sections":null)" + zero_times("createdAt", "updatedAt") + "}"});
  cases.push_back(
      {"project with every field, empty sections and an empty deadline id",
       [] {
         domain::Project p;
         p.id = "p1";
         p.name = "Home";
         p.image_data_url = "data:image/png;base64,AA==";
         // Present but empty differs from absent: this writes "deadlineId":"", while an unset id
         // would drop the key.
         p.deadline_id = "";
         // A list that is set but holds nothing is written as [], not as the null of the case
         // before.
         p.sections = std::vector<std::string>{};
         p.nodes.push_back(plain_node("n1"));
         p.created_at = kNewYear;
         p.updated_at = kMarch;
         return compact(p, &project::encode);
       },
       R"({"id":"p1","name":"Home","imageDataUrl":"data:image/png;base64,AA==","deadlineId":"",)"
       R"("sections":[],"nodes":[)" +
           plain_node_text("n1") +
           R"(],"createdAt":"2024-01-01T00:00:00Z","updatedAt":"2024-03-05T10:30:00.25+01:00"})"});
  cases.push_back({"project sections in their stored order",
                   [] {
                     domain::Project p;
                     p.sections = std::vector<std::string>{"topics", "wiki"};
                     return compact(p, &project::encode);
                   },
                   R"({"id":"","name":"","sections":["topics","wiki"])" +
                       zero_times("createdAt", "updatedAt") + "}"});

  // An actor's attributes key is written even when nothing is set. The last name is a plain
  // string, so it appears empty.
  cases.push_back({"actor without attributes writes null",
                   [] {
                     domain::Actor a;
                     a.id = "a1";
                     a.project_id = "p1";
                     a.name = "Ada";
                     return compact(a, &actor::encode);
                   },
                   R"({"id":"a1","projectId":"p1","name":"Ada","lastName":"","attributes":null)" +
                       zero_times("createdAt", "updatedAt") + "}"});
  cases.push_back({"actor with an empty attribute map keeps {}",
                   [] {
                     domain::Actor a;
                     // A set but empty map gives {}, which a reader can tell from null.
                     a.attributes = GoAnyMap{};
                     return compact(a, &actor::encode);
                   },
                   R"({"id":"","projectId":"","name":"","lastName":"","attributes":{})" +
                       zero_times("createdAt", "updatedAt") + "}"});
  cases.push_back({"actor attribute keys in byte order",
                   [] {
                     domain::Actor a;
                     GoAnyMap m;
                     // Inserted as beta, alpha, Zeta, the keys come out as Zeta, alpha, beta: byte
                     // order puts capitals first, since Z is 0x5A and a is 0x61. The double 2.0 is
                     // written as 2.
                     m.emplace("beta", GoAny(2.0));
                     m.emplace("alpha", GoAny("x"));
                     m.emplace("Zeta", GoAny(true));
                     a.attributes = std::move(m);
                     return compact(a, &actor::encode);
                   },
                   R"({"id":"","projectId":"","name":"","lastName":"",)"
                   R"("attributes":{"Zeta":true,"alpha":"x","beta":2})" +
                       zero_times("createdAt", "updatedAt") + "}"});

  // A wiki page writes its nodes after the two times, a project before them; the order belongs to
  // each kind and must not be unified, or stored files would change.
  cases.push_back(
      {"wiki page with a parent, integer position and nodes last",
       [] {
         domain::WikiPage w;
         w.id = "w1";
         w.project_id = "p1";
         w.parent_page_id = "w0";
         w.title = "Notes";
         w.position = 3;
         w.nodes.push_back(plain_node("n1"));
         return compact(w, &wiki_page::encode);
       },
       R"({"id":"w1","projectId":"p1","parentPageId":"w0","title":"Notes","position":3)" +
           zero_times("createdAt", "updatedAt") + R"(,"nodes":[)" + plain_node_text("n1") + "]}"});
  cases.push_back({"top-level wiki page without nodes",
                   [] {
                     domain::WikiPage w;
                     // The smallest 64-bit integer. It is written as a subtraction because the
                     // literal 9223372036854775808 does not fit a signed 64-bit type before the
                     // minus sign is applied.
                     w.position = -9223372036854775807 - 1;
                     return compact(w, &wiki_page::encode);
                   },
                   R"({"id":"","projectId":"","title":"","position":-9223372036854775808)" +
                       zero_times("createdAt", "updatedAt") + "}"});

  cases.push_back({"meeting note",
                   [] {
                     domain::MeetingNote m;
                     m.id = "m1";
                     m.project_id = "p1";
                     m.title = "Weekly";
                     // The seconds count in UTC, here 09:30, and the offset of 3600 seconds turns
                     // that into 10:30+01:00 in the text. The 250000000 nanoseconds shorten to
                     // .25.
                     m.date = kMarch;
                     return compact(m, &meeting_note::encode);
                   },
                   R"({"id":"m1","projectId":"p1","title":"Weekly",)"
                   R"("date":"2024-03-05T10:30:00.25+01:00")" +
                       zero_times("createdAt", "updatedAt") + "}"});

  cases.push_back({"standup keeps its day as held and nodes before the times",
                   [] {
                     domain::Standup s;
                     s.id = "s1";
                     s.project_id = "p1";
                     // The day is held as text and written unparsed, so a date that no calendar
                     // has passes through unchanged.
                     s.day = "2024-02-30";
                     s.nodes.push_back(plain_node("n1"));
                     return compact(s, &standup::encode);
                   },
                   R"({"id":"s1","projectId":"p1","day":"2024-02-30","nodes":[)" +
                       plain_node_text("n1") + "]" + zero_times("createdAt", "updatedAt") + "}"});

  // Description, state and resolution are plain strings and appear even when empty. Description
  // nodes, nodes and links leave no key behind when there are none.
  cases.push_back({"topic without description nodes or links",
                   [] {
                     domain::Topic t;
                     t.id = "t1";
                     t.project_id = "p1";
                     t.name = "Budget";
                     t.state = "open";
                     return compact(t, &topic::encode);
                   },
                   R"({"id":"t1","projectId":"p1","name":"Budget","description":"",)"
                   R"("state":"open","resolution":"")" +
                       zero_times("createdAt", "updatedAt") + "}"});
  cases.push_back(
      {"topic whose description nodes hold an empty text leaves the key out",
       [] {
         domain::Topic t;
         // The optional is set but its raw text is empty. Writing the key would leave nothing
         // after the colon and break the JSON, so the key goes too.
         t.description_nodes = RawJson{""};
         return compact(t, &topic::encode);
       },
       R"({"id":"","projectId":"","name":"","description":"","state":"","resolution":"")" +
           zero_times("createdAt", "updatedAt") + "}"});
  cases.push_back(
      {"topic description nodes compacted, nodes, links last",
       [] {
         domain::Topic t;
         t.id = "t1";
         t.description = "d";
         // Compacting removes blanks and line feeds between tokens only. The blank inside "x y"
         // stays, b remains before a, and 1.0e0 keeps its spelling, unlike GoAny values, whose
         // keys are sorted and whose numbers are rewritten.
         t.description_nodes = RawJson{"[ {\"b\" : \"x y\",\n \"a\": 1.0e0} ]"};
         t.state = "closed";
         t.resolution = "done";
         t.nodes.push_back(plain_node("n1"));
         t.links.push_back({"l1", "t1", "w9", "wiki", "Page <9>"});
         // A link has no optional members: even an all-empty one writes its five keys.
         t.links.push_back({});
         return compact(t, &topic::encode);
       },
       R"({"id":"t1","projectId":"","name":"","description":"d",)"
       R"("descriptionNodes":[{"b":"x y","a":1.0e0}],"state":"closed","resolution":"done","nodes":[)" +
           plain_node_text("n1") + "]" + zero_times("createdAt", "updatedAt") +
           R"(,"links":[{"id":"l1","topicId":"t1","resourceId":"w9","resourceType":"wiki",)"
           R"("resourceTitle":"Page \u003c9\u003e"},)"
           R"({"id":"","topicId":"","resourceId":"","resourceType":"","resourceTitle":""}]})"});
  cases.push_back({"topic description nodes holding null are written as null",
                   [] {
                     domain::Topic t;
                     // The text null is a value in its own right, so the key stays, in contrast to
                     // the empty text above.
                     t.description_nodes = RawJson{"null"};
                     return compact(t, &topic::encode);
                   },
                   R"({"id":"","projectId":"","name":"","description":"","descriptionNodes":null,)"
                   R"("state":"","resolution":"")" +
                       zero_times("createdAt", "updatedAt") + "}"});

  cases.push_back(
      {"thread",
       [] {
         domain::Thread t{"h1", "t1", "General", kNewYear};
         return compact(t, &thread::encode);
       },
       R"({"id":"h1","topicId":"t1","name":"General","createdAt":"2024-01-01T00:00:00Z"})"});

  cases.push_back({"message without an author",
                   [] {
                     domain::Message m;
                     m.id = "m1";
                     m.thread_id = "h1";
                     // The line feed in the body becomes a backslash and an n; the expected text
                     // is a raw literal and therefore holds those two characters.
                     m.body = "line\nnext";
                     return compact(m, &message::encode);
                   },
                   std::string(R"({"id":"m1","threadId":"h1","body":"line\nnext","createdAt":)") +
                       kZero + "}"});
  cases.push_back(
      {"message whose author is present and empty",
       [] {
         domain::Message m;
         // An empty author that is set keeps its key; in the case before, the unset author has
         // none.
         m.author = "";
         return compact(m, &message::encode);
       },
       std::string(R"({"id":"","threadId":"","body":"","author":"","createdAt":)") + kZero + "}"});

  cases.push_back({"deadline not done writes false",
                   [] {
                     domain::Deadline d;
                     d.id = "d1";
                     d.project_id = "p1";
                     d.name = "Launch";
                     d.date = kNewYear;
                     return compact(d, &deadline::encode);
                   },
                   std::string(R"({"id":"d1","projectId":"p1","name":"Launch",)"
                               R"("date":"2024-01-01T00:00:00Z","description":"","done":false,)"
                               R"("createdAt":)") +
                       kZero + "}"});

  // Four ids and types are optional and disappear when unset, while dismissed is a plain flag and
  // is written as false.
  cases.push_back({"reminder with no optional ids, never dismissed",
                   [] {
                     domain::Reminder r;
                     r.id = "r1";
                     r.message = "call";
                     r.trigger_at = kMarch;
                     return compact(r, &reminder::encode);
                   },
                   std::string(R"({"id":"r1","message":"call",)"
                               R"("triggerAt":"2024-03-05T10:30:00.25+01:00","dismissed":false,)"
                               R"("createdAt":)") +
                       kZero + "}"});
  cases.push_back({"reminder with every optional id",
                   [] {
                     domain::Reminder r;
                     r.project_id = "p1";
                     r.node_id = "n1";
                     r.context_id = "w1";
                     r.context_type = "wiki";
                     r.dismissed = true;
                     return compact(r, &reminder::encode);
                   },
                   std::string(R"({"id":"","projectId":"p1","nodeId":"n1","contextId":"w1",)"
                               R"("contextType":"wiki","message":"","triggerAt":)") +
                       kZero + R"(,"dismissed":true,"createdAt":)" + kZero + "}"});

  // The seven are id, projectId, priority, title, position, createdAt and updatedAt. They are
  // written whatever they hold, so this is the shortest form a task can take.
  cases.push_back(
      {"task with nothing optional has exactly seven keys",
       [] {
         domain::Task t;
         t.id = "k1";
         t.priority = "none";
         t.title = "Write";
         t.position = 2048.0;
         // An empty map on a task leaves the key out, where an actor would write {}. The line sets
         // the map openly to pin that difference.
         t.attributes = GoAnyMap{};
         return compact(t, &task::encode);
       },
       R"({"id":"k1","projectId":"","priority":"none","title":"Write","position":2048)" +
           zero_times("createdAt", "updatedAt") + "}"});
  cases.push_back(
      {"task with every field",
       [] {
         domain::Task t;
         t.id = "k1";
         t.project_id = "p1";
         t.deadline_id = "";
         t.node_id = "n1";
         t.context_id = "w1";
         t.context_type = "wiki";
         t.group_id = "g1";
         t.status_id = "s1";
         // Priority is written as held, with no check against a list and no change of case.
         t.priority = "URGENT";
         t.depends_on = {"k2", "k3"};
         t.title = "Write";
         t.position = 1536.5;
         t.checklist = {{"c1", "draft", true}, {"c2", "", false}};
         t.started_at = kNewYear;
         t.done_at = kMarch;
         // Together with the next two entries this checks sorting by bytes (B, a, b), a null
         // inside an array, and an empty map nested as a value, which keeps its {} although an
         // empty top-level attributes map would be left out.
         t.attributes.emplace("b", GoAny(GoAnyArray{GoAny(), GoAny(1.5)}));
         t.attributes.emplace("B", GoAny("&"));
         t.attributes.emplace("a", GoAny(GoAnyMap{}));
         t.nodes.push_back(plain_node("n1"));
         // An absent node is written as null and not skipped, so the positions of its neighbours
         // survive a round trip.
         t.nodes.push_back(std::nullopt);
         t.created_at = kNewYear;
         t.updated_at = kMarch;
         return compact(t, &task::encode);
       },
       R"({"id":"k1","projectId":"p1","deadlineId":"","nodeId":"n1","contextId":"w1",)"
       R"("contextType":"wiki","groupId":"g1","statusId":"s1","priority":"URGENT",)"
       R"("dependsOn":["k2","k3"],"title":"Write","position":1536.5,)"
       R"("checklist":[{"id":"c1","text":"draft","done":true},{"id":"c2","text":"","done":false}],)"
       R"("startedAt":"2024-01-01T00:00:00Z","doneAt":"2024-03-05T10:30:00.25+01:00",)"
       R"("attributes":{"B":"\u0026","a":{},"b":[null,1.5]},"nodes":[)" +
           plain_node_text("n1") +
           R"(,null],"createdAt":"2024-01-01T00:00:00Z","updatedAt":"2024-03-05T10:30:00.25+01:00"})"});

  cases.push_back({"status",
                   [] {
                     return compact(domain::Status{"s1", "Review"}, &status::encode);
                   },
                   R"({"id":"s1","name":"Review"})"});
  cases.push_back({"task group",
                   [] {
                     return compact(domain::TaskGroup{"g1", "p1", "Later"}, &task_group::encode);
                   },
                   R"({"id":"g1","projectId":"p1","name":"Later"})"});

  // Content is the one unset node member that still gets a key; parent, actor and children vanish.
  cases.push_back({"node without content writes content null",
                   [] { return compact(plain_node("n1"), &node::encode); }, plain_node_text("n1")});
  cases.push_back(
      {"node with every field: empty content, parent, actor, children with an absent entry",
       [] {
         domain::Node n = plain_node("n1");
         n.parent_id = "n0";
         n.content = GoAnyMap{};
         n.position = 7;
         // Set but empty, so the key is written, as with the other optional strings.
         n.actor_id = "";
         n.children.push_back(plain_node("c1"));
         // Placed between two real children to show that a null entry keeps its place in the
         // middle of the list.
         n.children.push_back(std::nullopt);
         n.children.push_back(plain_node("c2"));
         return compact(n, &node::encode);
       },
       R"({"id":"n1","type":"urn:qd:node:paragraph","parentId":"n0","contextId":"w1",)"
       R"("contextType":"wiki","content":{},"position":7,"actorId":"")" +
           zero_times("createdAt", "updatedAt") + R"(,"children":[)" + plain_node_text("c1") +
           ",null," + plain_node_text("c2") + "]}"});
  cases.push_back(
      {"node content keys sorted, numbers as doubles",
       [] {
         domain::Node n = plain_node("n1");
         GoAnyMap m;
         // Inserted before level but written after it, because content keys are sorted too. The
         // value 100.0 shortens to 100.
         m.emplace("text", GoAny("<b>"));
         m.emplace("level", GoAny(100.0));
         n.content = std::move(m);
         return compact(n, &node::encode);
       },
       R"({"id":"n1","type":"urn:qd:node:paragraph","contextId":"w1","contextType":"wiki",)"
       R"("content":{"level":100,"text":"\u003cb\u003e"},"position":0)" +
           zero_times("createdAt", "updatedAt") + "}"});
  return cases;
}

// Calls each row's encoder and compares the compact bytes. A mismatch does not stop the loop, so
// one run lists all the rows that differ.
TEST(RecordEncoderTest, WritesKeysInTableOrderWithOmissionRules) {
  for (const EncodeCase& c : encode_cases()) {
    EXPECT_EQ(c.encode(), c.expected) << c.name;
  }
}

TEST(RecordWriterTest, StatusFileIsIndentedWithoutFinalLineFeed) {
  auto text = to_indented_json(domain::Status{"s1", "Review"});
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "{\n  \"id\": \"s1\",\n  \"name\": \"Review\"\n}");
  // The function in the kind's own namespace forwards to the overload set, so both must give the
  // same text.
  auto same = status::to_indented_json(domain::Status{"s1", "Review"});
  EXPECT_EQ(same, text);
}

// Indentation breaks a line after an opening bracket only when something follows it; an empty list
// or map stays closed on the line of its key.
TEST(RecordWriterTest, EmptyContainersStayOnTheirKeysLine) {
  domain::Project p;
  p.id = "p1";
  p.sections = std::vector<std::string>{};
  auto with_empty = project::to_indented_json(p);
  ASSERT_TRUE(with_empty.has_value());
  EXPECT_EQ(*with_empty,
            "{\n  \"id\": \"p1\",\n  \"name\": \"\",\n  \"sections\": [],\n"
            "  \"createdAt\": \"0001-01-01T00:00:00Z\",\n"
            "  \"updatedAt\": \"0001-01-01T00:00:00Z\"\n}");

  domain::Actor a;
  a.attributes = GoAnyMap{};
  auto actor_text = actor::to_indented_json(a);
  ASSERT_TRUE(actor_text.has_value());
  // The line feeds on both sides and the two leading spaces pin the member to a line of its own at
  // the first level, without spelling out the rest of the file.
  EXPECT_NE(actor_text->find("\n  \"attributes\": {},\n"), std::string::npos) << *actor_text;
}

TEST(RecordWriterTest, TopicFileCompactsItsDescriptionNodes) {
  domain::Topic t;
  // The blanks sit where indentation alone would keep or double them. The encoder compacts the raw
  // text first, so [ ] becomes [] and the indenter sees the same input as for any other value.
  t.description_nodes = RawJson{"[ {\"a\" : [ ]} ]"};
  auto text = topic::to_indented_json(t);
  ASSERT_TRUE(text.has_value()) << gocompat::json::to_string(text.error());
  EXPECT_NE(text->find("  \"descriptionNodes\": [\n    {\n      \"a\": []\n    }\n  ],\n"),
            std::string::npos)
      << *text;
}

// One record that must be refused, with the exact wording of the error.
struct FailureCase {
  const char* name;
  // Returns the whole FileText, so the loop can check both that no text came out and which error
  // did.
  std::function<FileText()> write;
  std::string message;
};

// Covers values JSON cannot express, times outside the allowed range and raw text that does not
// parse, each directly in a record or buried in it. A nested error must reach the caller
// unchanged.
TEST(RecordWriterTest, RecordsThatCannotBeEncodedGiveTheErrorAndNoText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<FailureCase> cases = {
      {"task position NaN",
       [&] {
         domain::Task t;
         t.position = nan;
         return task::to_indented_json(t);
       },
       "unsupported value: NaN"},
      {"task position -inf",
       [&] {
         domain::Task t;
         t.position = -inf;
         return task::to_indented_json(t);
       },
       "unsupported value: -inf"},
      {"task attribute holding inf deep inside",
       [&] {
         domain::Task t;
         // The infinity sits inside a map, inside an array, inside the attributes, so the error
         // has to travel out through three containers.
         t.attributes.emplace("a", GoAny(GoAnyArray{GoAny(GoAnyMap{{"x", GoAny(inf)}})}));
         return task::to_indented_json(t);
       },
       "unsupported value: inf"},
      {"deadline in the year 10000",
       [&] {
         domain::Deadline d;
         // A year past 9999 would need five digits, which the time format has no room for.
         d.date = kYear10000;
         return deadline::to_indented_json(d);
       },
       "time: year outside of range [0,9999]"},
      {"task started in the year 10000",
       [&] {
         domain::Task t;
         t.started_at = kYear10000;
         return task::to_indented_json(t);
       },
       "time: year outside of range [0,9999]"},
      {"reminder whose zone hour is 24",
       [&] {
         domain::Reminder r;
         // 86400 seconds are 24 hours, one more than the largest zone hour allowed.
         r.trigger_at = GoTime{0, 0, 86400};
         return reminder::to_indented_json(r);
       },
       "time: timezone hour outside of range [0,23]"},
      {"node content NaN, deep in a wiki page",
       [&] {
         domain::Node inner = plain_node("n2");
         // The bad number is in the child's content, so it is met only after the page, the outer
         // node and its children list have already been partly written.
         inner.content = GoAnyMap{{"v", GoAny(nan)}};
         domain::Node outer = plain_node("n1");
         outer.children.push_back(std::move(inner));
         domain::WikiPage w;
         w.nodes.push_back(std::move(outer));
         return wiki_page::to_indented_json(w);
       },
       "unsupported value: NaN"},
      {"node of a project created in the year 10000",
       [&] {
         domain::Node n = plain_node("n1");
         n.created_at = kYear10000;
         domain::Project p;
         p.nodes.push_back(std::move(n));
         return project::to_indented_json(p);
       },
       "time: year outside of range [0,9999]"},
      {"topic description nodes that are not JSON",
       [&] {
         domain::Topic t;
         // The text is three bytes long and stops after the comma. Offsets count from zero, so
         // byte 3 in the message is the end of the text, where a value was still due.
         t.description_nodes = RawJson{"[1,"};
         return topic::to_indented_json(t);
       },
       "unsupported value: RawMessage is not JSON (invalid JSON at byte 3: expected a value)"},
  };
  for (const FailureCase& c : cases) {
    // Each case runs with the flag clear and with it set, because a writer that merely cleared the
    // flag on its way out would pass the first round and fail the second.
    for (bool outer_scope : {false, true}) {
      // Entering returns the flag's old value, and leaving sets the flag to the value it is given.
      // The pair thus remembers the old state and then forces the one wanted for this round.
      const bool before = ser::enter_writer_scope();
      ser::leave_writer_scope(outer_scope);
      FileText text = c.write();
      EXPECT_EQ(ser::in_writer_scope(), outer_scope) << c.name;
      // This comes before the ASSERT below, which returns from the test on failure and would
      // otherwise leave the altered flag to later tests on this thread.
      ser::leave_writer_scope(before);
      ASSERT_FALSE(text.has_value()) << c.name << ": " << *text;
      EXPECT_EQ(gocompat::json::to_string(text.error()), c.message) << c.name;
    }
  }
}

// The counterpart for writes that succeed. The raw JSON in the topic needs a scope, so success
// with the flag clear also shows that the writer opens one itself.
TEST(RecordWriterTest, SuccessfulWriteRestoresTheScopeFlag) {
  domain::Topic t;
  t.description_nodes = RawJson{"[]"};
  for (bool outer_scope : {false, true}) {
    const bool before = ser::enter_writer_scope();
    ser::leave_writer_scope(outer_scope);
    FileText text = topic::to_indented_json(t);
    EXPECT_EQ(ser::in_writer_scope(), outer_scope);
    ser::leave_writer_scope(before);
    EXPECT_TRUE(text.has_value());
  }
}

TEST(RecordEncoderTest, RawJsonOutsideAWritingScopeIsRefused) {
  domain::Topic t;
  t.description_nodes = RawJson{"[]"};
  const bool before = ser::enter_writer_scope();
  // Clears the flag whatever it was, so the encoder runs outside a scope. It is called directly
  // here, since the file writer would open a scope of its own.
  ser::leave_writer_scope(false);
  std::string out;
  auto written = topic::encode(t, out);
  // Restored before the checks, which may return early.
  ser::leave_writer_scope(before);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(gocompat::json::to_string(written.error()), "RawJson is written only by gocompat");
}

TEST(RecordEncoderTest, WriteOnNewStackMatchesTheDirectPathAndKeepsTheScope) {
  domain::Topic t;
  t.id = "t1";
  t.description_nodes = RawJson{"[ {\"a\": \"<\"} ]"};
  t.nodes.push_back(plain_node("n1"));
  // The reference text comes from the ordinary path. The scope opened inside compact has ended by
  // the time the next one begins.
  const std::string direct = compact(t, &topic::encode);

  // Opened before the switch of stacks. The flag belongs to the thread, not to the stack, so the
  // encoder on the new segment must still find it set and accept the raw JSON.
  ser::WriterScope scope;
  std::string on_segment;
  auto written = field::write_on_new_stack(
      on_segment, [&](std::string& out) noexcept { return topic::encode(t, out); });
  ASSERT_TRUE(written.has_value()) << gocompat::json::to_string(written.error());
  EXPECT_EQ(on_segment, direct);
  // Equality alone would pass if both paths went wrong in the same way, so the raw part is checked
  // by itself: blanks removed and the bracket inside the string escaped.
  EXPECT_NE(direct.find(R"("descriptionNodes":[{"a":"\u003c"}])"), std::string::npos) << direct;

  // An error comes back from the segment unchanged.
  domain::Task bad;
  bad.position = std::numeric_limits<double>::quiet_NaN();
  std::string ignored;
  auto failed = field::write_on_new_stack(
      ignored, [&](std::string& out) noexcept { return task::encode(bad, out); });
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(gocompat::json::to_string(failed.error()), "unsupported value: NaN");
}

// Runs `work` on a new thread whose whole stack is `stack_size` bytes.
void run_on_small_thread(std::size_t stack_size, std::function<void()> work) {
  pthread_attr_t attr;
  // A failed ASSERT returns from this helper only, and the calling test carries on; callers
  // therefore check the results the work was meant to leave behind.
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, stack_size), 0);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer pthread_create takes. The
  // work travels through the void pointer instead.
  auto entry = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  // The thread gets the address of this function's own parameter, which stays valid because the
  // join below waits for the thread before returning.
  ASSERT_EQ(pthread_create(&thread, &attr, entry, &work), 0);
  // The attributes are read when the thread is created, so they can be released while it is still
  // running.
  pthread_attr_destroy(&attr);
  // Joining also makes what the work wrote through its captures visible to the caller.
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

// A chain of `levels` nodes, each the only child of the one above, and its compact text.
std::pair<domain::NodeList, std::string> node_chain(int levels) {
  // Building starts at the bottom. With three levels this is n2, which the loop then puts under n1
  // and that under n0.
  domain::Node node = plain_node("n" + std::to_string(levels - 1));
  std::string text = plain_node_text(node.id);
  for (int level = levels - 2; level >= 0; --level) {
    domain::Node parent = plain_node("n" + std::to_string(level));
    // The subtree is moved into its parent, so each level costs the same small step however much
    // already hangs below.
    parent.children.push_back(std::move(node));
    node = std::move(parent);
  }
  std::string compact_text;
  // The text is made top down without recursion: the opening part of each parent, then the whole
  // leaf, then the closings. Two levels give the head of n0, all of n1 and one closing pair.
  for (int level = 0; level < levels - 1; ++level) {
    std::string head = plain_node_text("n" + std::to_string(level), ",\"children\":[");
    head.pop_back();  // the closing brace comes after the children
    compact_text += head;
  }
  compact_text += text;
  // One bracket and brace for each parent. The leaf brought its own brace, so there is one pair
  // fewer than there are levels.
  for (int level = 0; level < levels - 1; ++level) {
    compact_text += "]}";
  }
  domain::NodeList list;
  list.push_back(std::move(node));
  return {std::move(list), std::move(compact_text)};
}

// Expected text of a page with id w1 and nothing else set but its nodes. The nodes' text is pasted
// in as it is and must already be compact.
std::string wiki_page_text(const std::string& nodes_text) {
  return R"({"id":"w1","projectId":"","title":"","position":0)" +
         zero_times("createdAt", "updatedAt") + ",\"nodes\":[" + nodes_text + "]}";
}

TEST(RecordEncoderTest, DeepestNodeTreeEncodesOnASmallStack) {
  // The scanner admits 10000 open containers: the page object, its nodes array, then a node
  // object and a children array per level. (The indented file of such a page is quadratic in
  // its depth, so the file writer is exercised on a shallower tree below.)
  constexpr int kLevels = 4999;
  // At the leaf the page, its nodes array, 4999 node objects and 4998 children arrays are open,
  // 9999 in all, as the leaf has no children. One more level would add two and pass the limit of
  // 10000.
  auto [nodes, nodes_text] = node_chain(kLevels);
  domain::WikiPage page;
  page.id = "w1";
  page.nodes = std::move(nodes);

  std::string out;
  gocompat::json::ser::WriteResult written;
  run_on_small_thread(256 * 1024, [&] {
    // The scope is opened inside the work because the flag is per thread; one held by the test's
    // own thread would have no effect here.
    ser::WriterScope scope;
    written = wiki_page::encode(page, out);
  });
  ASSERT_TRUE(written.has_value()) << gocompat::json::to_string(written.error());
  // Compared through a plain bool so that a mismatch prints the length and not two enormous texts.
  EXPECT_TRUE(out == wiki_page_text(nodes_text)) << out.size();
}

TEST(RecordWriterTest, DeepNodeTreeFileWritesOnASmallStack) {
  // 400 levels open 801 containers at the leaf, well within the limit, and keep the indented text
  // to a manageable size.
  auto [nodes, nodes_text] = node_chain(400);
  domain::WikiPage page;
  page.id = "w1";
  page.nodes = std::move(nodes);
  // A default FileText holds an empty string and counts as success, so it is the comparison of
  // texts below that shows the thread really wrote the page.
  FileText text;
  run_on_small_thread(256 * 1024, [&] { text = wiki_page::to_indented_json(page); });
  ASSERT_TRUE(text.has_value()) << gocompat::json::to_string(text.error());
  // The expected side uses the same indenter, so this checks the encoding and the behaviour on
  // little stack; the layout itself is pinned by the small files above.
  EXPECT_TRUE(*text == ser::indent(wiki_page_text(nodes_text)));
}

TEST(RecordEncoderTest, DeepFreeValueEncodesOnASmallStack) {
  // An actor file holds its object and the attributes object, then arrays to the scanner's limit.
  constexpr int kDepth = 9998;
  // The innermost array counts as level one, so the loop adds 9997 wrappers. With the actor's
  // object and its attributes that makes exactly 10000 open containers.
  GoAny value(GoAnyArray{});
  for (int level = 1; level < kDepth; ++level) {
    GoAnyArray wrapper;
    wrapper.push_back(std::move(value));
    value = GoAny(std::move(wrapper));
  }
  domain::Actor a;
  a.attributes = GoAnyMap{};
  a.attributes->emplace("deep", std::move(value));
  // Compact: the indented text of such a value is quadratic in its depth.
  std::string out;
  gocompat::json::ser::WriteResult written;
  // No scope is needed here, because an actor holds no RawJson and the encoder refuses only that
  // outside one.
  run_on_small_thread(256 * 1024, [&] { written = actor::encode(a, out); });
  ASSERT_TRUE(written.has_value()) << gocompat::json::to_string(written.error());
  const std::string brackets = std::string(kDepth, '[') + std::string(kDepth, ']');
  EXPECT_TRUE(out == R"({"id":"","projectId":"","name":"","lastName":"","attributes":{"deep":)" +
                         brackets + "}" + zero_times("createdAt", "updatedAt") + "}")
      << out.size();
}

// Calls `work` once less than the stack guard's red zone is left on the calling thread's stack.
void call_with_little_stack(const std::function<void()>& work) {
  // Makes each call take at least 2 KB of stack, so the recursion approaches the limit in small
  // steps. Being volatile, the array cannot be optimised away.
  volatile char burn[2048];
  burn[0] = 0;
  const auto left = platform::remaining_stack();
  // Goes on until no more than half the red zone is left, so that the frames of the work still
  // start below the zone's full size. Where the remaining stack cannot be told, the work runs at
  // once.
  if (left.has_value() && *left > gocompat::json::STACK_RED_ZONE / 2) {
    call_with_little_stack(work);
  } else {
    work();
  }
  // Touching the array after the call keeps this frame alive during it. Otherwise the compiler
  // could turn the recursion into a loop that uses up no stack.
  burn[1] = burn[0];
}

TEST(RecordWriterTest, TopicWrittenOnAFreshSegmentKeepsTheWritingScope) {
  domain::Topic t;
  t.id = "t1";
  t.description_nodes = RawJson{"[ {\"a\": 1} ]"};
  t.nodes.push_back(plain_node("n1"));
  // The text to compare with, written on the test's own thread before any stack is used up.
  const FileText direct = topic::to_indented_json(t);
  ASSERT_TRUE(direct.has_value());

  FileText low;
  std::optional<std::size_t> left_at_call;
  run_on_small_thread(256 * 1024, [&] {
    call_with_little_stack([&] {
      // Measured right before the write, so the test proves that stack was short instead of
      // trusting the helper.
      left_at_call = platform::remaining_stack();
      low = topic::to_indented_json(t);
    });
  });
  // A platform that cannot report its remaining stack fails here, since the run would then say
  // nothing about fresh segments.
  ASSERT_TRUE(left_at_call.has_value());
  EXPECT_LT(*left_at_call, gocompat::json::STACK_RED_ZONE);
  ASSERT_TRUE(low.has_value()) << gocompat::json::to_string(low.error());
  // The raw description nodes can be compacted only if the writing scope still holds on the new
  // segment, so equal texts show that it does.
  EXPECT_EQ(*low, *direct);
}

// Every field set to a value other than its zero value, so that a key the reader does not
// know, or a value it reads differently, shows as a difference.
domain::Node full_node(std::string id) {
  // Starts from plain_node and fills in what that leaves at its default. A new node member should
  // be set here too, or the round trip will not notice that it gets lost.
  domain::Node n = plain_node(std::move(id));
  // An empty but present parent differs from an unset one, and the reader has to keep them apart.
  n.parent_id = "";
  // Mixes a fraction, a null and a boolean inside an array, so the free values pass through
  // several types and a nested container.
  n.content = GoAnyMap{{"k", GoAny(GoAnyArray{GoAny(1.25), GoAny(), GoAny(false)})}};
  n.position = -4;
  n.actor_id = "a1";
  n.created_at = kNewYear;
  n.updated_at = kMarch;
  // The absent child comes first, so dropping it would move the real one and show as a difference.
  n.children.push_back(std::nullopt);
  n.children.push_back(plain_node("c1"));
  return n;
}

template <class Record>
void expect_round_trip(const Record& record, Decoded<Record> (*parse)(std::string_view),
                       const char* name) {
  // The overload is chosen by the record's type, which lets one template serve all the kinds; only
  // the parser has to be passed in.
  FileText text = to_indented_json(record);
  ASSERT_TRUE(text.has_value()) << name;
  auto back = parse(*text);
  ASSERT_TRUE(back.has_value()) << name << ": " << gocompat::json::to_string(back.error());
  // Compared through a bool, so a failure prints the kind and the file text instead of the
  // records.
  EXPECT_TRUE(*back == record) << name << "\n" << *text;
  // Writing again catches differences that the record's own equality might not see.
  EXPECT_EQ(to_indented_json(*back), text) << name;
}

// The records are initialised by position, so reordering or inserting a member in one of these
// types means changing its line here as well.
TEST(RecordWriterTest, EveryFileReadsBackAsTheRecordWritten) {
  // Raw JSON reads back as the span of the file, indentation included, so the topic's holds a
  // text that indentation leaves as it is.
  expect_round_trip(domain::Project{"p1", "P", "data:,x", "", std::vector<std::string>{"wiki"},
                                    domain::NodeList{full_node("n1")}, kNewYear, kMarch},
                    &project::parse, "project");
  // The empty attribute map is set, not absent, and must come back as set.
  expect_round_trip(domain::Actor{"a1", "p1", "Ada", "L", GoAnyMap{}, kNewYear, kMarch},
                    &actor::parse, "actor");
  expect_round_trip(domain::WikiPage{"w1", "p1", "w0", "T", 5, kNewYear, kMarch, {full_node("n1")}},
                    &wiki_page::parse, "wiki page");
  expect_round_trip(
      domain::MeetingNote{"m1", "p1", "T", kMarch, kNewYear, kMarch, {full_node("n1")}},
      &meeting_note::parse, "meeting note");
  expect_round_trip(domain::Standup{"s1", "p1", "2024-01-02", {full_node("n1")}, kNewYear, kMarch},
                    &standup::parse, "standup");
  expect_round_trip(domain::Topic{"t1", "p1", "N", "D", RawJson{"[]"}, "open", "R",
                                  domain::NodeList{full_node("n1")}, kNewYear, kMarch,
                                  std::vector<domain::TopicLink>{{"l1", "t1", "r", "task", "X"}}},
                    &topic::parse, "topic");
  expect_round_trip(domain::Thread{"h1", "t1", "N", kMarch}, &thread::parse, "thread");
  // The author is present and empty, the form most easily confused with a missing key.
  expect_round_trip(domain::Message{"m1", "h1", "B", "", kMarch}, &message::parse, "message");
  expect_round_trip(domain::Deadline{"d1", "p1", "N", kMarch, "D", true, kNewYear},
                    &deadline::parse, "deadline");
  expect_round_trip(domain::Reminder{"r1", "p1", "n1", "w1", "wiki", "M", kMarch, true, kNewYear},
                    &reminder::parse, "reminder");
  // Filled in by name, because a task has too many members to be read by position.
  domain::Task t;
  t.id = "k1";
  t.project_id = "p1";
  t.deadline_id = "d1";
  t.node_id = "n1";
  t.context_id = "w1";
  t.context_type = "wiki";
  t.group_id = "";
  t.status_id = "s1";
  t.priority = "high";
  // The empty id is an entry like any other and must not be dropped from the list.
  t.depends_on = {"k2", ""};
  t.title = "T";
  t.position = 1536.5;
  // The second item is all defaults and still has to come back as an item of its own.
  t.checklist = {{"c1", "x", true}, {}};
  t.started_at = kNewYear;
  t.done_at = kMarch;
  t.attributes = GoAnyMap{{"z", GoAny("w")}, {"a", GoAny(GoAnyMap{})}};
  // The absent node follows the real one, so losing a null at the end of the list would show too.
  t.nodes = {full_node("n1"), std::nullopt};
  t.created_at = kNewYear;
  t.updated_at = kMarch;
  expect_round_trip(t, &task::parse, "task");
  expect_round_trip(domain::Status{"s1", "N"}, &status::parse, "status");
  expect_round_trip(domain::TaskGroup{"g1", "p1", "N"}, &task_group::parse, "task group");
}

}  // namespace
}  // namespace store::codec
