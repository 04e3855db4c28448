/*
 * Tests the search for deadline mentions and the deadline commands, from the bare walk over a node
 * tree up to commands answered as JSON text. The small builders nest: mention() goes into
 * paragraph(), that into node(), and nodes into list() or with_children(). The DeadlineReferences
 * fixture writes pages, notes and topics straight into the store that its rig's commands read. The
 * last tests drive the commands alone and compare answers, error texts and the data folder.
 */
#include "commands/deadlines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/testing/command_rig.h"
#include "service/backlinks.h"
#include "service/codec/task.h"
#include "store/repositories.h"

namespace commands::deadlines {
namespace {

using commands::testing::CommandRig;
using commands::testing::each_member;
using commands::testing::member;
using commands::testing::snapshot;
using commands::testing::text_member;
using ::service::deadlines::find_deadline_mentions;
using ::service::deadlines::MentionOutcome;
using store::testing::put_file;

// The node type that counts as a deadline mention; a case below gives the same id under another
// type, which must not match.
constexpr std::string_view kMention = "urn:qd:node:rtt:deadline-mention";

// A content map from a JSON object text.
gocompat::json::ContentMap content(std::string_view json) {
  // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT. Text that
  // does not decode is reported as a failure; valid JSON that is not an object, such as "[]",
  // quietly gives an empty map.
  auto value = ::service::codec::go_any::decode(json);
  EXPECT_TRUE(value.has_value()) << json;
  if (!value || value->as_object() == nullptr)
    return gocompat::json::GoAnyMap{};
  return *value->as_object();
}

// A content group whose rich text is `rich_text` (a JSON array text).
domain::Node node(std::string_view rich_text) {
  // Id and type are the same for each node built here; the cases differ in content and children.
  domain::Node n;
  n.id = "n";
  n.type = "urn:qd:node:wiki-content-group";
  n.content = content(R"({"nodes":)" + std::string(rich_text) + "}");
  return n;
}

// For the id D this gives an object of the mention type whose `attrs` are {"id":"D","name":"x"}.
// The id goes in unescaped, so it must hold no quote or backslash.
std::string mention(std::string_view id, std::string_view type = kMention) {
  return R"({"type":")" + std::string(type) + R"(","attrs":{"id":")" + std::string(id) +
         R"(","name":"x"}})";
}

// A paragraph holding `inline_nodes`.
std::string paragraph(std::string_view inline_nodes) {
  return R"([{"type":"urn:qd:node:rtt:paragraph","children":[)" + std::string(inline_nodes) + "]}]";
}

// An empty optional becomes a null entry of the list, which is how the tests below write one.
domain::NodeList list(std::vector<std::optional<domain::Node>> entries) {
  domain::NodeList out;
  for (auto& entry : entries)
    out.push_back(std::move(entry));
  return out;
}

domain::Node with_children(domain::Node parent, domain::NodeList children) {
  parent.children = std::move(children);
  return parent;
}

TEST(DeadlineMentions, TheWalkStopsAtTheFirstMentionOrNullEntryInDocumentOrder) {
  const domain::Node plain = node(paragraph(R"({"type":"text","text":"hi"})"));
  const domain::Node found = node(paragraph(mention("D")));
  struct Case {
    const char* name;
    domain::NodeList nodes;
    MentionOutcome outcome;
  };
  // The cases with null entries pin the order of the walk. A node's own content comes before its
  // children, so a mention there wins over a null child. Its children come before its next
  // sibling, so a null child wins over a mention in the node that follows. Whichever is met first
  // decides, and what lies behind it has no effect.
  const Case cases[] = {
      {"empty", {}, MentionOutcome::Nothing},
      {"plain", list({plain}), MentionOutcome::Nothing},
      {"twice", list({found, found}), MentionOutcome::Found},
      {"nested inline",
       list(
           {node(R"([{"type":"p","children":[{"type":"b","children":[)" + mention("D") + "]}]}]")}),
       MentionOutcome::Found},
      {"in a child node", list({with_children(plain, list({plain, found}))}),
       MentionOutcome::Found},
      {"other case", list({node(paragraph(mention("d")))}), MentionOutcome::Nothing},
      {"other type", list({node(paragraph(mention("D", "urn:qd:node:rtt:wiki-mention")))}),
       MentionOutcome::Nothing},
      {"outside nodes", list({[] {
         domain::Node n;
         // The mention is well formed but sits under the key `other`; just the rich text under
         // `nodes` counts.
         n.content = content(R"({"other":)" + paragraph(mention("D")) + "}");
         return n;
       }()}),
       MentionOutcome::Nothing},
      {"null after mention", list({found, std::nullopt}), MentionOutcome::Found},
      {"null before mention", list({plain, std::nullopt, found}), MentionOutcome::NullEntry},
      {"null child before a later mention",
       list({with_children(plain, list({std::nullopt})), found}), MentionOutcome::NullEntry},
      {"mention before a null child", list({with_children(found, list({std::nullopt}))}),
       MentionOutcome::Found},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find_deadline_mentions(c.nodes, "D"), c.outcome);
  }
}

TEST(DeadlineMentions, AnyDepthOfNestingIsWalkedWithoutRecursion) {
  constexpr int kDepth = 100000;
  // Each round of the loop puts the tree under a new empty node, so the single mention ends up
  // 100000 levels below the top. A walk that called itself for each level would need as many stack
  // frames.
  domain::NodeList root = list({node(paragraph(mention("D")))});
  for (int level = 0; level < kDepth; ++level) {
    // Moved, never copied: a copy of a deep tree recurses once per level.
    domain::NodeList above;
    above.push_back(domain::Node{});
    above.back()->children = std::move(root);
    root = std::move(above);
  }
  EXPECT_EQ(find_deadline_mentions(root, "D"), MentionOutcome::Found);
  // Nothing matches E, so the walk has to exhaust the whole depth and still come back with an
  // answer.
  EXPECT_EQ(find_deadline_mentions(root, "E"), MentionOutcome::Nothing);
}

// Two projects with written content, made straight through the record store.
class DeadlineReferences : public ::testing::Test {
 protected:
  // The clock moves between the two calls, so the projects are not created at the same instant.
  // The tests expect the first project's records ahead of the second's.
  DeadlineReferences() {
    first = text_member(rig.ok("create_project", R"({"name":"First"})"), "id");
    rig.clock().advance();
    second = text_member(rig.ok("create_project", R"({"name":"Second"})"), "id");
  }

  const store::Repositories& records() { return *rig.state().record_store; }

  // `position` decides the page's place in the answers. A failed ASSERT ends this helper alone:
  // the failure is recorded, but the calling test goes on.
  void page(const std::string& project, std::string id, std::string title, std::int64_t position,
            domain::NodeList nodes) {
    domain::WikiPage page{.id = std::move(id),
                          .project_id = project,
                          .title = std::move(title),
                          .position = position,
                          .nodes = std::move(nodes)};
    ASSERT_TRUE(records().wiki().create(std::move(page)));
  }

  // The note with the later date is searched first: in the tests below, 2000 comes ahead of 1000.
  void meeting(const std::string& project, std::string id, std::string title,
               std::int64_t date_seconds, domain::NodeList nodes) {
    domain::MeetingNote note{.id = std::move(id),
                             .project_id = project,
                             .title = std::move(title),
                             .date = gocompat::json::GoTime{date_seconds, 0, 0},
                             .nodes = std::move(nodes)};
    ASSERT_TRUE(records().meetings().create(std::move(note)));
  }

  // The clock advances before each topic is stored, so no two are created at the same instant. The
  // description's rich text is kept as raw JSON apart from `nodes`, which lets a test put a
  // mention in one and not the other.
  void topic(const std::string& project, std::string id, std::string name, domain::NodeList nodes,
             std::optional<std::string> description_nodes = {}) {
    domain::Topic topic{.id = std::move(id), .project_id = project, .name = std::move(name)};
    topic.state = "open";
    topic.nodes = std::move(nodes);
    if (description_nodes)
      topic.description_nodes = gocompat::json::RawJson{*description_nodes};
    rig.clock().advance();
    ASSERT_TRUE(records().topics().create(std::move(topic)));
  }

  // Gives the raw JSON answer, so that a test can compare fields and order in one go.
  std::string references(std::string_view id) {
    return rig.ok("find_deadline_references", R"({"id":")" + std::string(id) + "\"}");
  }

  CommandRig rig;
  std::string first;
  std::string second;
};

TEST_F(DeadlineReferences, ComeProjectByProjectThenWikiMeetingsTopicsOncePerRecord) {
  const domain::Node found = node(paragraph(mention("D")));
  const domain::Node plain = node(paragraph(R"({"type":"text","text":"no"})"));
  // The records are stored in an order unlike the answer's: the second project's page goes in
  // first, and w-b before w-a. The expected order therefore has to come from project, kind, page
  // position and note date.
  page(second, "w-second", "Elsewhere", 0, list({found}));
  page(first, "w-b", "Later page", 1, list({with_children(plain, list({found}))}));
  page(first, "w-a", "Page twice", 0, list({found, found}));
  page(first, "w-none", "Unrelated", 2, list({plain}));
  meeting(first, "m-old", "Old meeting", 1000, list({found}));
  meeting(first, "m-new", "New meeting", 2000, list({found}));
  topic(first, "t-1", "Topic", list({found}));
  // Descriptions, project homes and tasks are not searched.
  topic(first, "t-described", "Described", list({plain}), "[" + mention("D") + "]");
  rig.ok("create_task", R"({"projectId":")" + first + R"(","title":"T","startNow":false})");

  // w-a holds two mentions yet appears once, and w-b is found through its child node. w-none and
  // t-described are absent.
  EXPECT_EQ(references("D"),
            R"([{"resourceType":"wiki","resourceId":"w-a","resourceTitle":"Page twice"},)"
            R"({"resourceType":"wiki","resourceId":"w-b","resourceTitle":"Later page"},)"
            R"({"resourceType":"meeting","resourceId":"m-new","resourceTitle":"New meeting"},)"
            R"({"resourceType":"meeting","resourceId":"m-old","resourceTitle":"Old meeting"},)"
            R"({"resourceType":"topic","resourceId":"t-1","resourceTitle":"Topic"},)"
            R"({"resourceType":"wiki","resourceId":"w-second","resourceTitle":"Elsewhere"}])");
  // Ids are compared with case. An id nobody mentions gives an empty list, not an error, and no
  // deadline D was ever created here either: the search goes by the mentions alone.
  EXPECT_EQ(references("d"), "[]");
  EXPECT_EQ(references("no-such-deadline"), "[]");
}

TEST_F(DeadlineReferences, ANullEntryBeforeAnyMentionEndsTheSearchWithItsText) {
  const domain::Node found = node(paragraph(mention("D")));
  page(first, "w-a", "Page", 0, list({found}));
  // m-ok has the later date, so it is searched before m-bad, and its mention ends its walk ahead
  // of its null entry. m-bad meets the null first, and that failure discards the hits already made
  // in w-a and m-ok.
  meeting(first, "m-ok", "Mention first", 2000, list({found, std::nullopt}));
  meeting(first, "m-bad", "Null first", 1000, list({std::nullopt, found}));
  EXPECT_EQ(rig.err("find_deadline_references", R"({"id":"D"})"),
            "the nodes of meeting m-bad hold a null entry");
  // Without a mention of the id, the walk meets the first note's null entry too.
  EXPECT_EQ(rig.err("find_deadline_references", R"({"id":"E"})"),
            "the nodes of meeting m-ok hold a null entry");
}

TEST_F(DeadlineReferences, RecordsThatCannotBeListedOrReadArePassedOver) {
  const domain::Node found = node(paragraph(mention("D")));
  page(first, "w-a", "Page", 0, list({found}));
  page(first, "w-broken", "Broken", 1, list({found}));
  meeting(first, "m-1", "Meeting", 1000, list({found}));
  topic(first, "t-1", "Topic", list({found}));
  topic(second, "t-2", "Other topic", list({found}));
  // The first project's topics folder is a file, and one of its pages cannot be decoded, which
  // fails its whole wiki listing.
  std::filesystem::remove_all(rig.data() + "/" + first + "/topics");
  // The folder has to be gone by now, since a file cannot take the path of an existing folder.
  put_file(rig.data() + "/" + first + "/topics", "not a folder");
  put_file(rig.data() + "/" + first + "/wiki/w-broken.json", "{");
  // w-a is lost along with w-broken because the wiki listing fails as a whole, and t-1 because its
  // folder cannot be listed. The first project's meeting and the second project's topic are still
  // found, so one failed listing does not stop the others.
  const std::string found_ids = references("D");
  EXPECT_EQ(each_member(found_ids, "resourceId"), (std::vector<std::string>{"m-1", "t-2"}));

  // A project record that cannot be read is not passed over: the whole search fails, and its text
  // names the file.
  put_file(rig.data() + "/" + second + "/project.json", "{");
  EXPECT_NE(rig.err("find_deadline_references", R"({"id":"D"})").find("project.json"),
            std::string::npos);
}

TEST(DeadlineCommands, DatesAreInstantsOrPlainDaysAndTheRestIsStoredAsGiven) {
  CommandRig rig;
  // The rig hands out ids in sequence, so the project is id-0001 and the deadline created next is
  // id-0002.
  ASSERT_EQ(text_member(rig.ok("create_project", R"({"name":"P"})"), "id"), "id-0001");
  // An empty name is accepted, the spaces around the description survive, and the plain day
  // becomes midnight UTC.
  EXPECT_EQ(rig.ok("create_deadline", R"({"projectId":"id-0001","name":"","dateIso":"2025-03-01",)"
                                      R"("description":" as is "})"),
            R"({"id":"id-0002","projectId":"id-0001","name":"","date":"2025-03-01T00:00:00Z",)"
            R"("description":" as is ","done":false,"createdAt":"2025-01-02T03:04:05Z"})");
  const std::string kept = rig.ok(
      "update_deadline",
      R"({"id":"id-0002","name":"Launch","dateIso":"2025-03-01T09:30:00+02:00","description":""})");
  // The instant keeps the offset it was sent with; it is not turned into 07:30 UTC.
  EXPECT_EQ(member(kept, "date"), R"("2025-03-01T09:30:00+02:00")");
  EXPECT_EQ(member(rig.ok("set_deadline_done", R"({"id":"id-0002","done":true})"), "done"), "true");
  EXPECT_EQ(each_member(rig.ok("list_deadlines", R"({"projectId":"id-0001"})"), "name"),
            (std::vector<std::string>{"Launch"}));
  EXPECT_EQ(each_member(rig.ok("list_all_deadlines"), "done"), (std::vector<std::string>{"true"}));
  // A project that does not exist has an empty list rather than an error.
  EXPECT_EQ(rig.ok("list_deadlines", R"({"projectId":"p2"})"), "[]");

  // Taken before the refused calls and compared after them, so a call that fails but still writes
  // something is caught.
  const auto before = snapshot(rig.data());
  EXPECT_EQ(rig.err("create_deadline",
                    R"({"projectId":"id-0001","name":"x","dateIso":"March 1","description":""})"),
            R"(parsing time "March 1" as "2006-01-02": cannot parse "March 1" as "2006")");
  // Both the id and the date are bad here. The answer "not found" shows that the deadline is
  // looked up before the date is read.
  EXPECT_EQ(rig.err("update_deadline",
                    R"({"id":"nope","name":"x","dateIso":"March 1","description":""})"),
            "not found");
  EXPECT_EQ(rig.err("set_deadline_done", R"({"id":"nope","done":false})"), "not found");
  // The id exists, so the refusal comes from the argument reader: the text "true" is not taken for
  // a boolean, and the deadline is left alone.
  EXPECT_EQ(rig.err("set_deadline_done", R"({"id":"id-0002","done":"true"})"),
            "invalid args `done` for command `set_deadline_done`: invalid type: string \"true\", "
            "expected a boolean");
  EXPECT_EQ(rig.err("delete_deadline", R"({"id":"nope"})"), "not found");
  EXPECT_EQ(snapshot(rig.data()), before);
}

TEST(DeadlineCommands, DeletingADeadlineClearsItFromItsTasks) {
  CommandRig rig;
  const std::string project = text_member(rig.ok("create_project", R"({"name":"P"})"), "id");
  const std::string deadline =
      text_member(rig.ok("create_deadline", R"({"projectId":")" + project +
                                                R"(","name":"D","dateIso":"2025-03-01",)"
                                                R"("description":""})"),
                  "id");
  const std::string task = text_member(
      rig.ok("create_task", R"({"projectId":")" + project + R"(","title":"T","startNow":false})"),
      "id");
  // The link is made through its own command, which answers null on success.
  ASSERT_EQ(
      rig.ok("set_task_deadline", R"({"id":")" + task + R"(","deadlineId":")" + deadline + "\"}"),
      "null");
  // Confirms the link before the deletion; without this check, the empty value further down could
  // mean that it was never set.
  EXPECT_EQ(each_member(rig.ok("list_tasks"), "deadlineId"), (std::vector<std::string>{deadline}));
  EXPECT_EQ(rig.ok("delete_deadline", R"({"id":")" + deadline + "\"}"), "null");
  // The task itself survives with an empty deadline id. The list has one element, so the deletion
  // neither removed the task nor added another.
  EXPECT_EQ(each_member(rig.ok("list_tasks"), "deadlineId"), (std::vector<std::string>{""}));
  EXPECT_EQ(rig.ok("list_all_deadlines"), "[]");
}

}  // namespace
}  // namespace commands::deadlines
