/*
 * Checks the search for places that mention a wiki page, from the walk over one piece of JSON up
 * to the finished list of backlinks. The first two tests hand small samples and node lists
 * straight to the matching functions. The Search tests fill fake repositories with records that
 * mention page W, run the search and compare the whole result, so order and absent entries count
 * as much as content. Mentions come in two shapes: urn-typed elements nested under `children`, and
 * `wikiMention` elements nested under `content` in message bodies.
 */
#include "service/backlinks.h"

#include <gtest/gtest.h>

#include "service/testing/content_builders.h"
#include "service/testing/fake_repositories.h"

namespace service::wiki {
namespace {

using namespace service::testing;

const char* kMention = R"({"type":"urn:qd:node:rtt:wiki-mention","attrs":{"id":"W"}})";

// A node whose content's rich text holds `inner` as its only top-level element.
domain::Node mentioning(std::string id, const std::string& inner = kMention) {
  domain::Node n = node(std::move(id), "urn:qd:node:wiki-content-group");
  // The element is wrapped in a list because the walk expects a list at the root; a bare mention
  // object there is not found, as the last case of ContentWalk shows.
  n.content = content(R"({"nodes":[)" + inner + "]}");
  return n;
}

TEST(Mentions, ContentWalk) {
  struct Case {
    std::string nodes;
    bool mentions;
  };
  // A match needs the exact type and a string equal to the id at `attrs.id`, so the number 7, the
  // capitalised `Wiki-Mention`, an id placed beside `type` and the longer `W2` all give false. The
  // walk descends through the key it is given, here `children`, and so misses the mention under
  // `content`. Stray strings in a list are stepped over, and a `children` that is not a list does
  // not spoil the match of its own element.
  const Case cases[] = {
      {std::string("[") + kMention + "]", true},
      {R"([{"type":"urn:qd:node:rtt:blockquote","children":[{"type":"urn:qd:node:rtt:bullet-list",
          "children":[{"type":"urn:qd:node:rtt:list-item","children":[)" +
           std::string(kMention) + "]}]}]}]",
       true},
      {R"([{"type":"urn:qd:node:rtt:wiki-mention","attrs":{"id":7}}])", false},
      {R"([{"type":"urn:qd:node:rtt:Wiki-Mention","attrs":{"id":"W"}}])", false},
      {R"([{"type":"urn:qd:node:rtt:wiki-mention","id":"W"}])", false},
      {R"([{"type":"urn:qd:node:rtt:wiki-mention","attrs":{"id":"W2"}}])", false},
      {R"([{"type":"urn:qd:node:rtt:paragraph","content":[)" + std::string(kMention) + "]}]",
       false},
      {R"(["stray",{"type":"p","children":["x",)" + std::string(kMention) + "]}]", true},
      {R"([{"type":"urn:qd:node:rtt:wiki-mention","attrs":{"id":"W"},"children":"no"}])", true},
      {"[]", false},
      {kMention, false},
  };
  for (const Case& c : cases) {
    auto value = service::codec::go_any::decode(c.nodes);
    // `*value` below needs a decoded value, so a malformed sample stops the test instead of
    // passing for one without mentions.
    ASSERT_TRUE(value.has_value()) << c.nodes;
    EXPECT_EQ(nodes::content_mentions(&*value, "children", "urn:qd:node:rtt:wiki-mention", "W"),
              c.mentions)
        << c.nodes;
  }
  // A null value is accepted and holds no mention.
  EXPECT_FALSE(nodes::content_mentions(nullptr, "children", "x", "W"));
}

TEST(Mentions, TextsAndTrees) {
  struct Case {
    const char* text;
    // Whether `text` is read as a message body or as a plain rich-text list.
    bool body;
    bool mentions;
  };
  // A body must be an object whose `content` leads to the mention: a list at the root, or a
  // mention that is itself the root, gives false. With `body` false the text is a list of
  // urn-typed elements, so the body-style `wikiMention` in the last sample does not count. Plain
  // words and empty text mean no mention rather than an error.
  const Case cases[] = {
      {R"({"content":[{"type":"paragraph","content":[{"type":"wikiMention","attrs":{"id":"W"}}]}]})",
       true, true},
      {R"([{"type":"wikiMention","attrs":{"id":"W"}}])", true, false},
      {R"({"type":"wikiMention","attrs":{"id":"W"}})", true, false},
      {"plain words", true, false},
      {"", false, false},
      {R"([{"type":"urn:qd:node:rtt:paragraph","children":[{"type":"urn:qd:node:rtt:wiki-mention","attrs":{"id":"W"}}]}])",
       false, true},
      {R"([{"type":"wikiMention","attrs":{"id":"W"}}])", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nodes::text_mentions(c.text, c.body, "W"), c.mentions) << c.text;

  domain::Node parent = node("a");
  parent.children = entries({mentioning("deep")});
  // The absent entry goes in front of the matching child, so the walk has to pass over it to reach
  // the mention; line-up and purpose are the same for the one put in front of `list` below.
  parent.children.insert(parent.children.begin(), std::nullopt);
  domain::NodeList list = entries({node("x"), parent});
  list.insert(list.begin(), std::nullopt);
  // The match sits one level down, in a child of the last entry, so looking at top-level nodes
  // alone would fail here.
  EXPECT_TRUE(nodes::nodes_mention(list, "urn:qd:node:rtt:wiki-mention", "W"));
  EXPECT_FALSE(nodes::nodes_mention(list, "urn:qd:node:rtt:wiki-mention", "V"));
}

// GoogleTest builds a new fixture for each test, so records, counters and failure switches set in
// one test do not reach the next.
struct Search : ::testing::Test {
  ServiceFixture f;
  const store::Repositories& repos() { return *f.store; }
  void project(std::string id, std::string name, std::int64_t created,
               std::vector<domain::Node> home = {}) {
    domain::Project p;
    // Copied, not moved, because `id` is still needed as the record's key below.
    p.id = id;
    p.name = std::move(name);
    p.created_at = {created, 0, 0};
    p.nodes = entries(std::move(home));
    f.store->projects_.records[id] = p;
  }
};

TEST_F(Search, EveryKindOfSourceInOrder) {
  // p1 is stored first but created later than p0, and the page of p0 is expected first, so the
  // order of these calls does not decide the result.
  project("p1", "One", 1, {mentioning("h")});
  project("p0", "Zero", 0);
  // The searched page mentions itself, yet it is absent from `expected`: a page is not its own
  // backlink.
  f.store->wiki_.records["W"] = domain::WikiPage{
      .id = "W", .project_id = "p1", .title = "Self", .nodes = entries({mentioning("s")})};
  f.store->wiki_.records["w2"] = domain::WikiPage{.id = "w2",
                                                  .project_id = "p1",
                                                  .title = "Other page",
                                                  .position = 1,
                                                  .nodes = entries({mentioning("n")})};
  f.store->wiki_.records["w0"] = domain::WikiPage{
      .id = "w0", .project_id = "p0", .title = "Zero page", .nodes = entries({mentioning("n")})};
  f.store->meetings_.records["m"] = domain::MeetingNote{
      .id = "m", .project_id = "p1", .title = "Meet", .nodes = entries({mentioning("n")})};
  // This topic mentions W both in its description and in its nodes, and still yields a single
  // backlink.
  f.store->topics_.records["t"] =
      domain::Topic{.id = "t",
                    .project_id = "p1",
                    .name = "Topic",
                    .description_nodes = gocompat::json::RawJson{std::string("[") + kMention + "]"},
                    .nodes = entries({mentioning("n")})};
  f.store->threads_.records["th"] = domain::Thread{.id = "th", .topic_id = "t", .name = "Thread"};
  const char* body = R"({"content":[{"type":"wikiMention","attrs":{"id":"W"}}]})";
  // Three messages of one thread mention W, and the thread is expected once.
  for (int i = 0; i < 3; ++i)
    f.store->messages_.records["msg" + std::to_string(i)] =
        domain::Message{.id = "msg" + std::to_string(i), .thread_id = "th", .body = body};
  f.store->standups_.records["s"] = domain::Standup{
      .id = "s", .project_id = "p1", .day = "2023-01-02", .nodes = entries({mentioning("n")})};
  // The tasks cover the three project states: t0 names no project, t1 names a stored one, and t2
  // names `gone`, which has no record, so its backlink keeps the id and leaves the name empty.
  f.store->tasks_.records["t0"] = domain::Task{
      .id = "t0", .title = "No project", .position = 1, .nodes = entries({mentioning("n")})};
  f.store->tasks_.records["t1"] = domain::Task{.id = "t1",
                                               .project_id = "p1",
                                               .title = "Known",
                                               .position = 2,
                                               .nodes = entries({mentioning("n")})};
  f.store->tasks_.records["t2"] = domain::Task{.id = "t2",
                                               .project_id = "gone",
                                               .title = "Unknown",
                                               .position = 3,
                                               .nodes = entries({mentioning("n")})};
  // Has no nodes, so it must not appear among the results.
  f.store->tasks_.records["t3"] = domain::Task{.id = "t3", .title = "Silent", .position = 4};

  // Taken just before the search, so the difference checked at the end counts the search's own
  // topic reads.
  int topic_reads = f.store->topics_.gets;
  auto found = backlink_search(repos(), "W");
  ASSERT_TRUE(found.has_value());
  SourceProject one{"p1", "One"};
  // Sources are grouped by kind: pages, meetings, topics, threads, stand-ups, project homes, then
  // tasks. A stand-up is identified by its day, not by its record id `s`.
  std::vector<Backlink> expected = {
      PageBacklink{"w0", "Zero page", {"p0", "Zero"}},
      PageBacklink{"w2", "Other page", one},
      MeetingBacklink{"m", "Meet", one},
      TopicBacklink{"t", "Topic", one},
      ThreadBacklink{"th", "Thread", "t", "Topic", one},
      StandupBacklink{"2023-01-02", one},
      HomeBacklink{one},
      TaskBacklink{"t0", "No project", {TaskProject::State::None, "", ""}},
      TaskBacklink{"t1", "Known", {TaskProject::State::Known, "p1", "One"}},
      TaskBacklink{"t2", "Unknown", {TaskProject::State::Unknown, "gone", ""}},
  };
  EXPECT_EQ(*found, expected);
  // Found through its description, the topic was not read in full.
  EXPECT_EQ(f.store->topics_.gets - topic_reads, 1);  // the thread listing's topic look-up
}

TEST_F(Search, FailuresLeaveSourcesOut) {
  project("p", "P", 0);
  // The description is not valid JSON, but the topic must still be found through its nodes.
  f.store->topics_.records["t"] =
      domain::Topic{.id = "t",
                    .project_id = "p",
                    .name = "Bad description",
                    .description_nodes = gocompat::json::RawJson{"{not json"},
                    .nodes = entries({mentioning("n")})};
  f.store->wiki_.records["w"] =
      domain::WikiPage{.id = "w", .project_id = "p", .nodes = entries({mentioning("n")})};
  // One unreadable page drops that page from the results without failing the search.
  f.store->wiki_.unreadable.insert("w");
  f.store->threads_.records["th"] = domain::Thread{.id = "th", .topic_id = "t"};
  f.store->messages_.records["m"] =
      domain::Message{.id = "m",
                      .thread_id = "th",
                      .body = R"({"content":[{"type":"wikiMention","attrs":{"id":"W"}}]})"};
  // With messages unlistable, thread `th` drops out although its message mentions W; meetings are
  // skipped in the same way.
  f.store->messages_.fail_list = true;
  f.store->meetings_.fail_list = true;
  auto found = backlink_search(repos(), "W");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, (std::vector<Backlink>{TopicBacklink{"t", "Bad description", {"p", "P"}}}));

  // Projects are the exception: when they cannot be listed, the whole search fails with the
  // store's error.
  f.store->projects_.fail_list = true;
  auto failed = find_backlinks(f.service, "W");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().display(), "listing: Input/output error");
}

}  // namespace
}  // namespace service::wiki
