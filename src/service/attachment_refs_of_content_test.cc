/*
 * Checks which JSON shapes count as attachment embeds and which store calls follow from a content
 * change. The EmbedIds tests call the pure functions with tables of literal JSON. The Refs tests
 * seed records directly in the fake store, change a block through update_content and compare the
 * calls that the fake attachment store recorded. Seeding makes no reference calls, so the recorded
 * ones come from the change under test. Recorded calls read as verb, attachment id, context word
 * and context id, for example "add c wiki p1".
 */
#include "service/attachment_refs_of_content.h"

#include <gtest/gtest.h>

#include "service/node_tree.h"
#include "service/testing/content_builders.h"
#include "service/testing/fake_repositories.h"

namespace service::nodes {
namespace {

using namespace service::testing;
using Strings = std::vector<std::string>;

// A content-group body whose "nodes" embed the given attachments in one paragraph.
std::string embedding(std::initializer_list<const char*> ids) {
  // Collects the embed objects as comma-separated JSON. An empty list leaves this empty and gives
  // a paragraph with no children, which is how tests clear a block while keeping its content
  // present.
  std::string children;
  for (const char* id : ids) {
    if (!children.empty())
      children += ",";
    children += R"({"type":"urn:qd:node:rtt:attachment-embed","attrs":{"attachmentId":")" +
                std::string(id) + R"("}})";
  }
  return R"({"nodes":[{"type":"urn:qd:node:rtt:paragraph","children":[)" + children + "]}]}";
}

TEST(EmbedIds, WhatCountsAsAnEmbed) {
  struct Case {
    const char* content;
    Strings ids;
  };
  // The cases with no ids cover children under the wrong key, an embed hidden inside "attrs", ids
  // that are empty, numeric or outside "attrs", the type word used by messages, array elements
  // that are not objects, and "nodes" that is missing or not an array. The first case embeds b, a,
  // b and expects a, b, since block ids pass through a set.
  const Case cases[] = {
      {R"({"nodes":[{"type":"urn:qd:node:rtt:attachment-embed","attrs":{"attachmentId":"b"}},
                    {"type":"urn:qd:node:rtt:attachment-embed","attrs":{"attachmentId":"a"}},
                    {"type":"urn:qd:node:rtt:attachment-embed","attrs":{"attachmentId":"b"}}]})",
       {"a", "b"}},
      {R"({"nodes":[{"type":"urn:qd:node:rtt:paragraph","children":[{"type":"urn:qd:node:rtt:blockquote",
          "children":[{"type":"urn:qd:node:rtt:attachment-embed","attrs":{"attachmentId":"deep"}}]}]}]})",
       {"deep"}},
      // The children of an embed are walked too.
      {R"({"nodes":[{"type":"urn:qd:node:rtt:attachment-embed","attrs":{"attachmentId":"x"},
          "children":[{"type":"urn:qd:node:rtt:attachment-embed","attrs":{"attachmentId":"y"}}]}]})",
       {"x", "y"}},
      {R"({"nodes":[{"type":"urn:qd:node:rtt:paragraph","content":[{"type":"urn:qd:node:rtt:attachment-embed","attrs":{"attachmentId":"c"}}],
          "attrs":{"type":"urn:qd:node:rtt:attachment-embed","attrs":{"attachmentId":"d"}}}]})",
       {}},
      {R"({"nodes":[{"type":"urn:qd:node:rtt:attachment-embed","attrs":{"attachmentId":""}},
                    {"type":"urn:qd:node:rtt:attachment-embed","attrs":{"attachmentId":7}},
                    {"type":"urn:qd:node:rtt:attachment-embed","attachmentId":"loose"},
                    {"type":"urn:qd:node:rtt:attachment-embed","attrs":["attachmentId"]},
                    {"type":"attachmentEmbed","attrs":{"attachmentId":"other-form"}},
                    "stray", 3, null]})",
       {}},
      {R"({"nodes":{"type":"urn:qd:node:rtt:attachment-embed","attrs":{"attachmentId":"e"}}})", {}},
      {R"({"other":[]})", {}},
  };
  // With absent content on the first side nothing is subtracted, so the result is the full set of
  // ids in the case.
  for (const Case& c : cases) {
    EXPECT_EQ(content_embed_ids(std::nullopt, content(c.content)), c.ids) << c.content;
  }
  // Both sides hold b, so only c is new; a is gone from the second side and does not appear.
  EXPECT_EQ(content_embed_ids(content(embedding({"a", "b"})), content(embedding({"b", "c"}))),
            Strings{"c"});
  // Absent content on the second side has no embeds, so nothing can be new.
  EXPECT_EQ(content_embed_ids(content(embedding({"a"})), std::nullopt), Strings{});
}

TEST(EmbedIds, MessageBodies) {
  struct Case {
    const char* body;
    Strings ids;
  };
  // Unlike block content, the first body keeps document order and the repeat: b, a, b. The others
  // yield nothing because the type word belongs to blocks, the text is not JSON, the top level is
  // an array, the children sit under the wrong key, or text follows the closing brace.
  const Case cases[] = {
      {R"({"type":"doc","content":[{"type":"paragraph","content":[
          {"type":"attachmentEmbed","attrs":{"attachmentId":"b"}},
          {"type":"attachmentEmbed","attrs":{"attachmentId":"a"}}]},
          {"type":"attachmentEmbed","attrs":{"attachmentId":"b"}}]})",
       {"b", "a", "b"}},
      {R"({"content":[{"type":"urn:qd:node:rtt:attachment-embed","attrs":{"attachmentId":"x"}}]})",
       {}},
      {"just words", {}},
      {"", {}},
      {R"([{"type":"attachmentEmbed","attrs":{"attachmentId":"a"}}])", {}},
      {R"({"children":[{"type":"attachmentEmbed","attrs":{"attachmentId":"a"}}]})", {}},
      {R"({"content":[]} trailing)", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(threads::message_embed_ids(c.body), c.ids) << c.body;
}

// Fixture for the tests that go through the service; f supplies the service, the fake store and
// the recorder of reference calls.
struct Refs : ::testing::Test {
  ServiceFixture f;
  // Writes the page straight into the fake's records, bypassing update_content, so its embeds
  // count as old content without any add being recorded.
  void page(std::vector<domain::Node> nodes, std::string id = "p1") {
    domain::WikiPage p;
    p.id = id;
    p.project_id = "p";
    p.nodes = entries(std::move(nodes));
    f.store->wiki_.records[id] = p;
  }
  // Builds a block that already embeds the given ids. The type can be replaced to try blocks whose
  // embeds are not tracked.
  domain::Node group(std::string id, std::initializer_list<const char*> embeds,
                     std::string type = "urn:qd:node:wiki-content-group") {
    domain::Node n = node(std::move(id), std::move(type));
    n.content = content(embedding(embeds));
    return n;
  }
  ServiceResult<void> set(std::string_view node_id, gocompat::json::ContentMap c,
                          std::string owner = "p1") {
    return update_content(f.service, owner, ContextType::Wiki, node_id, std::move(c));
  }
};

TEST_F(Refs, ContentChangesAddAndRemoveReferences) {
  page({group("g", {"a", "b"})});
  // The same two ids in another order: the sets are equal, so no call is expected.
  ASSERT_TRUE(set("g", content(embedding({"b", "a"}))));
  EXPECT_EQ(f.refs->take(), Strings{});

  // From {a, b} to {b, c, d}: c and d are added in ascending order, then a is removed, and b is
  // left alone.
  ASSERT_TRUE(set("g", content(embedding({"c", "b", "d"}))));
  EXPECT_EQ(f.refs->take(), (Strings{"add c wiki p1", "add d wiki p1", "remove a wiki p1"}));

  // Dropping the content altogether removes every id the block had, here b, c and d.
  ASSERT_TRUE(set("g", std::nullopt));
  EXPECT_EQ(f.refs->take(), (Strings{"remove b wiki p1", "remove c wiki p1", "remove d wiki p1"}));
  // The reverse case: with no old content, each embedded id is new.
  ASSERT_TRUE(set("g", content(embedding({"e"}))));
  EXPECT_EQ(f.refs->take(), Strings{"add e wiki p1"});
}

TEST_F(Refs, OnlyContentGroupsOtherThanTheStandupsTrackEmbeds) {
  // Both blocks get an embed below, but neither type is one of the tracked content groups.
  page({group("s", {}, "urn:qd:node:standup-content-group"), group("t", {}, "urn:qd:node:text")});
  ASSERT_TRUE(set("s", content(embedding({"a"}))));
  ASSERT_TRUE(set("t", content(embedding({"a"}))));
  EXPECT_EQ(f.refs->take(), Strings{});

  // The wiki group is covered by the other tests. The context word serves both as part of the
  // block type, as in "urn:qd:node:task-content-group", and as the word in the recorded call.
  for (ContextType type : {ContextType::Meeting, ContextType::Task, ContextType::Project}) {
    std::string word(context_type::word(type));
    domain::Node n = group("g", {}, "urn:qd:node:" + word + "-content-group");
    // Each kind of owner lives in its own repository, so the same block is stored under id "o" in
    // the one that matches the context type.
    switch (type) {
      case ContextType::Meeting:
        f.store->meetings_.records["o"] = domain::MeetingNote{.id = "o", .nodes = entries({n})};
        break;
      case ContextType::Task:
        f.store->tasks_.records["o"] = domain::Task{.id = "o", .nodes = entries({n})};
        break;
      default:
        f.store->projects_.records["o"] = domain::Project{.id = "o", .nodes = entries({n})};
    }
    ASSERT_TRUE(update_content(f.service, "o", type, "g", content(embedding({"z"}))));
    EXPECT_EQ(f.refs->take(), Strings{"add z " + word + " o"});
  }
}

TEST_F(Refs, AnAttachmentAnotherBlockStillShowsKeepsItsReference) {
  // g1 and g2 share one attachment, while the stand-up block holds one of its own that should
  // appear in no call.
  page({group("g1", {"shared", "only1"}), group("g2", {"shared"}),
        group("s", {"in-standup"}, "urn:qd:node:standup-content-group")});
  // g1 loses both ids, but g2 still embeds "shared", so only "only1" may be removed.
  ASSERT_TRUE(set("g1", content(embedding({}))));
  EXPECT_EQ(f.refs->take(), Strings{"remove only1 wiki p1"});
  // No block of the page shows "shared" any longer, so its reference goes now.
  ASSERT_TRUE(set("g2", content(embedding({}))));
  EXPECT_EQ(f.refs->take(), Strings{"remove shared wiki p1"});

  // Blocks of other owners do not count.
  page({group("h", {"x"})}, "p2");
  page({group("k", {"x"})}, "p3");
  // Page p3 still embeds x, yet p2 drops its reference, because each owner has a reference of its
  // own.
  ASSERT_TRUE(set("h", std::nullopt, "p2"));
  EXPECT_EQ(f.refs->take(), Strings{"remove x wiki p2"});
}

TEST_F(Refs, ReferencesFollowOnlyWrittenContent) {
  page({group("g", {"old"})});
  // Makes the write of p1 fail, so the new content does not reach the store.
  f.store->wiki_.fail_write.insert("p1");
  auto failed = set("g", content(embedding({"new"})));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().display(), "p1.json: Input/output error");
  // No calls at all: adding "new" or removing "old" would put the references out of step with the
  // content that is still stored.
  EXPECT_EQ(f.refs->take(), Strings{});
}

TEST_F(Refs, AttachmentStoreFailuresAreReportedAndPassedOver) {
  page({group("g", {"r1", "r2"})});
  // One id fails on add and the other on remove, so both error paths run in a single change.
  f.refs->fail = {"a1", "r1"};
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(set("g", content(embedding({"a1", "a2"}))));
  std::string err = ::testing::internal::GetCapturedStderr();
  // The failing calls are recorded too. a2 and r2 show that the loops go on after a failure, and
  // r1 that a failed add does not hold back the removes.
  EXPECT_EQ(f.refs->take(), (Strings{"add a1 wiki p1", "add a2 wiki p1", "remove r1 wiki p1",
                                     "remove r2 wiki p1"}));
  EXPECT_EQ(err,
            "attachments: AddReference a1: attachment a1 not found in any project\n"
            "attachments: RemoveReference r1: refs.json: broken\n");
  // The content change stands even though two store calls failed.
  EXPECT_EQ(json_of(f.store->wiki_.records["p1"].nodes[0]->content),
            json_of(content(embedding({"a1", "a2"}))));
}

TEST_F(Refs, WithoutAttachmentReferencesNothingIsCalled) {
  // Built without an attachment store, unlike the fixture's service. Removing the embed must then
  // succeed and simply make no reference calls.
  Service bare(f.store, f.clock, f.ids);
  page({group("g", {"a"})});
  ASSERT_TRUE(update_content(bare, "p1", ContextType::Wiki, "g", std::nullopt));
  EXPECT_EQ(f.refs->take(), Strings{});
}

TEST_F(Refs, MessageHelpersCallOncePerIdInOrder) {
  // The repeated b must lead to two calls each way, in the order given, with no sorting or
  // merging.
  Strings ids{"b", "a", "b"};
  threads::add_embed_refs(*f.refs, ids, ContextType::Topic, "m1");
  threads::remove_embed_refs(*f.refs, ids, ContextType::Topic, "m1");
  EXPECT_EQ(f.refs->take(),
            (Strings{"add b topic m1", "add a topic m1", "add b topic m1", "remove b topic m1",
                     "remove a topic m1", "remove b topic m1"}));
}

}  // namespace
}  // namespace service::nodes
