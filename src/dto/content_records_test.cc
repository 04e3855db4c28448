/*
 * Pins the exact JSON of the content records by building stored records, converting them and
 * comparing the text. The cases centre on what is easily confused: absent against empty, null
 * entries in node lists, and key order. Others check that a very deep tree passes through, that a
 * failed write leaves the string as it was, and that a stored page written directly matches its
 * converted form. A small set of fixed times and two helpers, one building nodes and one
 * serializing, serve most of the cases.
 */
#include "dto/content_records.h"

#include <gtest/gtest.h>

#include "service/node_types.h"

namespace dto::content {
namespace {

namespace json = gocompat::json;

constexpr json::GoTime kT0{.seconds = 1700000000};                  // 2023-11-14T22:13:20Z
// The same instant as kT0, seen two hours further east: 22:13:20 plus 7200 seconds reads 00:13:20
// on the next day. A writer that dropped the offset would print both alike.
constexpr json::GoTime kT1{.seconds = 1700000000, .offset = 7200};  // +02:00
// One second after 9999-12-31T23:59:59Z, hence the first time whose year no longer fits in four
// digits.
constexpr json::GoTime kYear10000{.seconds = 253402300800};

// Leaves parent, actor, position and children at their defaults, so a test sets just what it is
// about. Without a second argument the content is absent and is written as null.
domain::Node node(std::string id, json::ContentMap content = std::nullopt) {
  return domain::Node{.id = std::move(id),
                      .type = "urn:qd:node:paragraph",
                      .context_id = "w1",
                      .context_type = "wiki",
                      .content = std::move(content),
                      .created_at = kT0,
                      .updated_at = kT1};
}

// Takes any record with a serialize member. A failed write is reported here with its error text,
// and the comparison in the caller still runs on whatever came back.
template <class Record>
std::string written(const Record& record) {
  std::string out;
  auto result = record.serialize(out);
  EXPECT_TRUE(result.has_value()) << (result ? "" : json::to_string(result.error()));
  return out;
}

// Carries no comma at either end, so the expected strings supply their own. It is a plain
// character pointer, which is why those strings begin with a std::string before the first plus.
constexpr const char* kTimes =
    R"("createdAt":"2023-11-14T22:13:20Z","updatedAt":"2023-11-15T00:13:20+02:00")";

TEST(NodeRecord, KeysContentAndChildren) {
  json::GoAnyMap content;
  // The keys go in as text, level, half and are expected as half, level, text, so the output is
  // sorted. The value also shows that < and & stay as they are, while the quote, the tab and the
  // control byte are escaped.
  content.emplace("text", json::GoAny("a<b & \"c\"\t\x01"));
  content.emplace("level", json::GoAny(3.0));
  content.emplace("half", json::GoAny(0.5));

  domain::Node with_all = node("n1", content);
  with_all.parent_id = "p";
  with_all.actor_id = "a1";
  with_all.position = -1;

  // Covers two near misses at once: an empty map must give {} and not null, and a child list with
  // a lone null entry must still produce the children key.
  domain::Node with_null_child = node("n2", json::GoAnyMap{});
  with_null_child.children.push_back(std::nullopt);

  const struct {
    domain::Node stored;
    std::string json;
  } cases[] = {
      {node("n0"),
       std::string(
           R"({"id":"n0","type":"urn:qd:node:paragraph","contextId":"w1","contextType":"wiki","content":null,"position":0,)") +
           kTimes + "}"},
      {with_all,
       std::string(
           R"({"id":"n1","type":"urn:qd:node:paragraph","parentId":"p","contextId":"w1","contextType":"wiki","content":{"half":0.5,"level":3.0,"text":"a<b & \"c\"\t\u0001"},"position":-1,"actorId":"a1",)") +
           kTimes + "}"},
      {with_null_child,
       std::string(
           R"({"id":"n2","type":"urn:qd:node:paragraph","contextId":"w1","contextType":"wiki","content":{},"position":0,)") +
           kTimes + R"(,"children":[null]})"},
  };
  // The stored records are const here, so each conversion works on a copy.
  for (const auto& c : cases)
    EXPECT_EQ(written(NodeDto::from_node(c.stored)), c.json);
}

TEST(NodeRecord, ThreeLevelsKeepOrderAndNullEntries) {
  // Content is a present empty map throughout, because absent content would add its own null and
  // blur the count of null entries below.
  const json::GoAnyMap empty;
  domain::Node root = node("r", empty);
  domain::Node middle = node("m", empty);
  middle.children.push_back(node("leaf1", empty));
  middle.children.push_back(std::nullopt);
  middle.children.push_back(node("leaf2", empty));
  root.children.push_back(std::move(middle));
  root.children.push_back(node("m2", empty));

  NodeDto dto = NodeDto::from_node(std::move(root));
  ASSERT_EQ(dto.children.size(), 2u);
  ASSERT_EQ(dto.children[0]->children.size(), 3u);
  EXPECT_EQ(dto.children[0]->children[0]->id, "leaf1");
  EXPECT_FALSE(dto.children[0]->children[1].has_value());
  EXPECT_EQ(dto.children[0]->children[2]->id, "leaf2");
  EXPECT_EQ(dto.children[1]->id, "m2");

  // The brackets and nulls in document order show the nesting and the place of the null entry
  // (each node's content is the empty object, the inner {}).
  const std::string text = written(dto);
  std::string shape;
  // Picks out brackets and whole null words. The letter n also occurs in keys such as "content",
  // so a hit counts just when the full word follows, and other hits are skipped.
  for (std::size_t at = 0; (at = text.find_first_of("[]{}n", at)) != std::string::npos; ++at) {
    if (text.compare(at, 4, "null") == 0)
      shape += "N";
    else if (text[at] != 'n')
      shape += text[at];
  }
  // Read from the left: the root and its content, then the middle node holding leaf1, the null and
  // leaf2, then m2, and finally the end of the root's list.
  EXPECT_EQ(shape, "{{}[{{}[{{}}N{{}}]}{{}}]}");
}

// The drop has no assertion of its own: the converted tree is destroyed as the test ends, and
// running out of stack there would crash the run.
TEST(NodeRecord, DeepTreeConvertsWritesAndDropsWithoutRecursion) {
  constexpr int kDepth = 20000;
  domain::Node root = node("0");
  domain::Node* tip = &root;
  for (int i = 1; i < kDepth; ++i) {
    tip->children.push_back(node(std::to_string(i)));
    // The pointer stays valid because each child list receives a single push and does not grow
    // again.
    tip = &*tip->children.back();
  }
  NodeDto dto = NodeDto::from_node(std::move(root));
  std::string out;
  ASSERT_TRUE(dto.serialize(out));
  // The deepest node is a leaf and ends in one brace; each of its 19999 ancestors then adds a
  // bracket and a brace, so the text ends in that pair repeated.
  EXPECT_EQ(out.substr(out.size() - 4), "]}]}");
  EXPECT_NE(out.find("\"id\":\"19999\""), std::string::npos);
}

// The bad time sits in the second child's last head field, so the root, the whole first child and
// most of the second are already written when the failure comes.
TEST(NodeRecord, UnwritableTimeDeepInsideLeavesNothing) {
  domain::Node root = node("r");
  domain::Node bad = node("bad");
  bad.updated_at = kYear10000;
  root.children.push_back(node("ok"));
  root.children.push_back(std::move(bad));
  NodeDto dto = NodeDto::from_node(std::move(root));
  // The string starts out non-empty to show that the rollback returns to the length at entry
  // instead of clearing everything.
  std::string out = "[";
  auto result = dto.serialize(out);
  ASSERT_FALSE(result);
  EXPECT_EQ(json::to_string(result.error()), "time: year outside of range [0,9999]");
  EXPECT_EQ(out, "[");
}

TEST(ProjectRecord, SectionsImageDeadlineAndNodes) {
  domain::Project bare{.id = "p1", .name = "Plan", .created_at = kT0, .updated_at = kT1};
  domain::Project full = bare;
  full.image_data_url = "data:image/png;base64,AA==";
  // Present but empty, unlike the image, which is left out when empty. The next two lines do the
  // same for sections, giving [], and for nodes, giving [null].
  full.deadline_id = "";
  full.sections = std::vector<std::string>{};
  full.nodes.push_back(std::nullopt);
  domain::Project chosen = bare;
  chosen.sections = std::vector<std::string>{"wiki", "topics"};

  const struct {
    domain::Project stored;
    std::string json;
  } cases[] = {
      {bare, std::string(R"({"id":"p1","name":"Plan","sections":null,)") + kTimes + "}"},
      {full,
       std::string(
           R"({"id":"p1","name":"Plan","imageDataUrl":"data:image/png;base64,AA==","deadlineId":"","sections":[],"nodes":[null],)") +
           kTimes + "}"},
      {chosen,
       std::string(R"({"id":"p1","name":"Plan","sections":["wiki","topics"],)") + kTimes + "}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(written(ProjectDto::from_project(c.stored)), c.json);
}

TEST(PageAndMeetingRecords, OptionalParentAndNodesLast) {
  domain::WikiPage top{.id = "w1",
                       .project_id = "p1",
                       .title = "Home",
                       .position = 1024,
                       .created_at = kT0,
                       .updated_at = kT1};
  domain::WikiPage child = top;
  child.parent_page_id = "w0";
  child.nodes.push_back(node("n"));
  EXPECT_EQ(
      written(WikiPageDto::from_wiki_page(top)),
      std::string(R"({"id":"w1","projectId":"p1","title":"Home","position":1024,)") + kTimes + "}");
  // Checks the two ends of the text alone: the start proves the place of the parent id and of the
  // nodes key, and the node's own format has its test above.
  const std::string text = written(WikiPageDto::from_wiki_page(child));
  EXPECT_TRUE(text.starts_with(
      std::string(
          R"({"id":"w1","projectId":"p1","parentPageId":"w0","title":"Home","position":1024,)") +
      kTimes + R"(,"nodes":[{"id":"n",)"))
      << text;
  // The three closers belong to the node, the nodes array and the page, which shows that nodes is
  // the last member.
  EXPECT_TRUE(text.ends_with("}]}")) << text;
}

TEST(PageAndMeetingRecords, StoredPageWritesAsItsWireRecord) {
  json::GoAnyMap content;
  content.emplace("text", json::GoAny("line\n\"quoted\""));
  domain::Node full = node("n1", content);
  full.parent_id = "p";
  full.actor_id = "a1";
  full.position = -3;
  domain::Node middle = node("m", json::GoAnyMap{});
  middle.children.push_back(std::move(full));
  middle.children.push_back(std::nullopt);
  middle.children.push_back(node("leaf"));

  // Its times stay at their defaults. Both paths must be able to write them, and the expected text
  // is simply what the other path gives.
  domain::WikiPage bare{.id = "w1", .project_id = "p1", .title = "Home", .position = 1};
  domain::WikiPage nested = bare;
  nested.parent_page_id = "w0";
  nested.created_at = kT0;
  nested.updated_at = kT1;
  nested.nodes.push_back(std::move(middle));
  nested.nodes.push_back(std::nullopt);
  nested.nodes.push_back(node("last"));
  // Copied once the nested page is complete, then spoiled in the third child of its first node, so
  // the failure comes after much has been written.
  domain::WikiPage unwritable = nested;
  (*unwritable.nodes[0]).children[2]->updated_at = kYear10000;

  for (const domain::WikiPage& page : {bare, nested}) {
    SharedWikiPage shared{std::make_shared<const domain::WikiPage>(page)};
    // Compares the two writers with each other and not with a literal, so the test holds the
    // equality and leaves the format to the other cases.
    EXPECT_EQ(written(shared), written(WikiPageDto::from_wiki_page(page)));
  }
  SharedWikiPage shared{std::make_shared<const domain::WikiPage>(unwritable)};
  std::string out = "[";
  auto result = shared.serialize(out);
  ASSERT_FALSE(result);
  EXPECT_EQ(json::to_string(result.error()), "time: year outside of range [0,9999]");
  EXPECT_EQ(out, "[");
}

// The date differs from the creation time, so writing one in place of the other would be noticed.
TEST(PageAndMeetingRecords, MeetingKeys) {
  domain::MeetingNote note{.id = "m1",
                           .project_id = "p1",
                           .title = "Sync",
                           .date = kT1,
                           .created_at = kT0,
                           .updated_at = kT1};
  EXPECT_EQ(
      written(MeetingNoteDto::from_meeting_note(note)),
      std::string(
          R"({"id":"m1","projectId":"p1","title":"Sync","date":"2023-11-15T00:13:20+02:00",)") +
          kTimes + "}");
}

TEST(ActorRecord, AttributesNullOrObject) {
  domain::Actor actor{.id = "a1",
                      .project_id = "p1",
                      .name = "Ada",
                      .last_name = "L\xc3\xa9",
                      .created_at = kT0,
                      .updated_at = kT1};
  EXPECT_EQ(written(ActorDto::from_actor(actor)),
            std::string(
                R"({"id":"a1","projectId":"p1","name":"Ada","lastName":"Lé","attributes":null,)") +
                kTimes + "}");
  // The same actor can be used again because the conversion above received a copy. Its attributes
  // now exist but are empty, so null turns into {}.
  actor.attributes = json::GoAnyMap{};
  EXPECT_EQ(
      written(ActorDto::from_actor(actor)),
      std::string(R"({"id":"a1","projectId":"p1","name":"Ada","lastName":"Lé","attributes":{},)") +
          kTimes + "}");
}

TEST(NodeDefinitionRecord, ContextListNullOrArrayAndSortedDefaults) {
  // The defaults are given as b, then a, and must come out sorted. The whole number 1.0 keeps its
  // fraction, and the empty array stays an array.
  service::nodes::NodeDefinition definition = service::nodes::new_definition(
      "urn:qd:node:x", "X", "box", std::nullopt, {},
      {{"b", json::GoAny(1.0)}, {"a", json::GoAny(json::GoAnyArray{})}});
  EXPECT_EQ(
      written(NodeDefinitionDto::from_node_definition(definition)),
      R"({"type":"urn:qd:node:x","label":"X","icon":"box","contextTypes":null,"allowedChildren":[],"defaultContent":{"a":[],"b":1.0}})");
  // An empty context list must be told apart from an absent one: [] here, null above.
  definition.context_types = std::vector<std::string>{};
  definition.allowed_children = {"*"};
  definition.default_content.clear();
  EXPECT_EQ(
      written(NodeDefinitionDto::from_node_definition(definition)),
      R"({"type":"urn:qd:node:x","label":"X","icon":"box","contextTypes":[],"allowedChildren":["*"],"defaultContent":{}})");
}

// Converting twice shows that the shared table is copied from and not moved from; a conversion
// that took the strings away would give a different second text.
TEST(NodeDefinitionRecord, WholeTableConvertsAlikeTwice) {
  auto convert = [] {
    std::vector<NodeDefinitionDto> all;
    for (const auto& definition : service::nodes::definitions())
      all.push_back(NodeDefinitionDto::from_node_definition(definition));
    // The result is dereferenced without a check, which relies on node definitions having no field
    // that can fail to be written.
    return *wire::list_to_json(std::span<const NodeDefinitionDto>(all));
  };
  const std::string first = convert();
  EXPECT_EQ(first, convert());
  EXPECT_EQ(first.front(), '[');
}

}  // namespace
}  // namespace dto::content
