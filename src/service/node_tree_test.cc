/*
 * Checks how content nodes are created, placed, changed, moved and removed, using fake
 * repositories in place of files. A test puts a flat node list straight into the fake's records,
 * calls the service, and then looks at the stored list or at the text form of the tree. Parent ids
 * alone carry the nesting, so the two views can differ: a node whose parent is missing stays
 * stored but is absent from the tree. The fake's write counter tells a refusal from a write of
 * unchanged data. The last tests run threads with a pause after each read, so that an update lost
 * between reading and writing would show.
 */
#include "service/node_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <thread>

#include "service/testing/content_builders.h"
#include "service/testing/fake_repositories.h"

namespace service::nodes {
namespace {

using namespace service::testing;

constexpr auto kWiki = ContextType::Wiki;

// The test framework makes a new fixture object for each test, so records, counters and clock
// settings do not carry over from one test to the next.
struct Tree : ::testing::Test {
  ServiceFixture f;

  // Goes round the service on purpose, so that lists its rules would refuse, such as loops or
  // unknown parents, can be set up. The write counter stays at zero, and a second call replaces
  // the whole record.
  void page(std::vector<domain::Node> nodes, std::string id = "p1") {
    domain::WikiPage p;
    p.id = id;
    p.project_id = "p";
    p.nodes = entries(std::move(nodes));
    f.store->wiki_.records[id] = p;
  }
  // Returns the fake's own list rather than a copy, so what a test reads is the state after the
  // latest service call.
  const domain::NodeList& stored(std::string id = "p1") { return f.store->wiki_.records[id].nodes; }
  // Takes the first match in stored order, which matters when an id occurs twice, and passes over
  // null entries. When nothing matches it records a failure and hands back the first node, so the
  // list must hold at least one.
  const domain::Node& stored_node(std::string_view id) {
    for (const auto& e : stored())
      if (e && e->id == id)
        return *e;
    ADD_FAILURE() << "no node " << id;
    return *stored().front();
  }
  // Roots are separated by spaces and children stand in brackets, as in "a(b(c)) s". An error also
  // gives an empty string, but it is marked as a failure first.
  std::string tree(std::string id = "p1") {
    auto t = get_tree(f.service, id, kWiki);
    EXPECT_TRUE(t.has_value());
    return t ? shape(*t) : "";
  }
  // The content is left absent, so the service fills in the defaults of the type.
  CreateNodeRequest request(std::optional<std::string> parent, std::int64_t position,
                            std::string type = "urn:qd:node:text") {
    return CreateNodeRequest{type, std::move(parent), "p1", kWiki, std::nullopt, position};
  }
};

TEST_F(Tree, CreateComputesOnlyNegativePositions) {
  struct Case {
    std::vector<std::int64_t> siblings;
    std::int64_t asked;
    std::int64_t expected;
  };
  // A negative request becomes one more than the highest sibling, but at least 0: siblings 0 and 5
  // give 6, while -4 and -2 give 0 and not -1. A request of 0 or more is kept as asked, even where
  // a sibling already has that position.
  const Case cases[] = {
      {{}, -1, 0}, {{0, 5}, -1, 6}, {{-4, -2}, -7, 0}, {{0, 5}, 3, 3}, {{3}, 3, 3}, {{9}, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<domain::Node> nodes;
    int i = 0;
    for (std::int64_t p : c.siblings)
      nodes.push_back(node("s" + std::to_string(i++), "urn:qd:node:text", std::nullopt, p));
    // A child elsewhere does not count as a sibling of a root.
    nodes.push_back(node("child", "urn:qd:node:text", "s0", 100));
    // With siblings 0 and 5, counting the child at 100 would give 101 instead of 6.
    page(nodes);
    auto made = create(f.service, request(std::nullopt, c.asked));
    ASSERT_TRUE(made.has_value()) << made.error().display();
    EXPECT_EQ(made->position, c.expected);
    // Creating at a taken position moves nobody: with a sibling at 3 and a request for 3, both end
    // up at 3.
    for (std::size_t k = 0; k < c.siblings.size(); ++k)
      EXPECT_EQ(stored_node("s" + std::to_string(k)).position, c.siblings[k]);
    // A new node goes to the end of the stored list whatever its position, and this decides its
    // place among equals.
    EXPECT_EQ(stored().back()->id, made->id);
  }
}

TEST_F(Tree, CreateFillsTheNodeAndTiesKeepStoredOrder) {
  page({node("a", "urn:qd:node:text", std::nullopt, 3)});
  // Moves the clock on at each reading, so the number and order of readings show in the times
  // below.
  f.clock->step_each_reading(true);
  auto made = create(f.service, request(std::nullopt, 3));
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->context_id, "p1");
  EXPECT_EQ(made->context_type, "wiki");
  // Absent content becomes the default of the text type, an empty body.
  EXPECT_EQ(json_of(made->content), R"({"body":""})");
  EXPECT_FALSE(made->actor_id.has_value());
  // Creation takes the first reading and the update time the second. The page then gets that
  // second value again, without a third reading.
  EXPECT_EQ(made->updated_at.seconds, made->created_at.seconds + 1);
  EXPECT_EQ(f.store->wiki_.records["p1"].updated_at, made->updated_at);
  // Both nodes are at position 3, so the one stored first comes first.
  EXPECT_EQ(tree(), "a " + made->id);

  CreateNodeRequest empty = request("a", -1);
  // An empty map counts as given content and stays empty; defaults are for absent content.
  empty.content = gocompat::json::GoAnyMap{};
  auto with_empty = create(f.service, empty);
  ASSERT_TRUE(with_empty.has_value());
  EXPECT_EQ(json_of(with_empty->content), "{}");
  EXPECT_EQ(with_empty->parent_id, "a");
  // The two roots at 3 are no siblings of a node under a, so the first child starts at 0 and not
  // at 4.
  EXPECT_EQ(with_empty->position, 0);
}

TEST_F(Tree, CreateRefusals) {
  page({node("t"), node("odd", "urn:qd:node:mystery"), node("cl", "urn:qd:node:checklist")});
  struct Case {
    CreateNodeRequest request;
    const char* message;
  };
  // Type names are matched with their case, so Text is unknown. The attachment type stands in a
  // list of allowed children but has no definition, and that is found before the child rule is
  // asked. A parent of an undefined type, or one with an empty child list such as checklist,
  // accepts no child.
  const Case cases[] = {
      {request(std::nullopt, 0, "urn:qd:node:Text"), "unknown node type: urn:qd:node:Text"},
      {request("t", 0, "urn:qd:node:rtt:attachment-embed"),
       "unknown node type: urn:qd:node:rtt:attachment-embed"},
      {request(std::nullopt, 0, "urn:qd:node:question"),
       "node type urn:qd:node:question is not allowed as root in context wiki"},
      {request("ghost", 0), "parent node not found: ghost"},
      {request("odd", 0),
       "node type urn:qd:node:text is not allowed as child of urn:qd:node:mystery"},
      {request("cl", 0),
       "node type urn:qd:node:text is not allowed as child of urn:qd:node:checklist"},
      {request("t", 0, "urn:qd:node:rtt:paragraph"),
       "node type urn:qd:node:rtt:paragraph is not allowed as child of urn:qd:node:text"},
  };
  for (const Case& c : cases) {
    auto made = create(f.service, c.request);
    ASSERT_FALSE(made.has_value()) << c.message;
    EXPECT_EQ(made.error().display(), c.message);
  }
  // The requests above were turned down before the page was written, not written and then undone.
  EXPECT_EQ(f.store->wiki_.writes["p1"], 0);

  // The root rule runs before the owner is read.
  int gets = f.store->meetings_.gets;
  // A wiki block may be a root in the wiki context alone, so type and context are enough to refuse
  // it without looking at the meeting.
  CreateNodeRequest meeting_root{"urn:qd:node:wiki-block", std::nullopt, "m1",
                                 ContextType::Meeting,     std::nullopt, 0};
  auto refused = create(f.service, meeting_root);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().display(),
            "node type urn:qd:node:wiki-block is not allowed as root in context meeting");
  EXPECT_EQ(f.store->meetings_.gets, gets);

  // An owner that does not exist reads empty and fails at the write.
  CreateNodeRequest on_task{"urn:qd:node:text", std::nullopt, "t9",
                            ContextType::Task,  std::nullopt, 0};
  auto missing = create(f.service, on_task);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(), "not found");
}

TEST_F(Tree, CreateAfterRaisesLaterSiblingsOnly) {
  // The new node goes to 4 + 1 = 5, and siblings above 4 move up by one: 5 becomes 6 and 9 becomes
  // 10. r4b shares position 4 and stays, r1 is below, and c5 has position 5 but another parent.
  page({node("r4", "urn:qd:node:text", std::nullopt, 4),
        node("r5", "urn:qd:node:text", std::nullopt, 5),
        node("r4b", "urn:qd:node:text", std::nullopt, 4),
        node("r9", "urn:qd:node:text", std::nullopt, 9), node("c5", "urn:qd:node:text", "r4", 5),
        node("r1", "urn:qd:node:text", std::nullopt, 1)});
  auto made = create_after(f.service, "p1", kWiki, "r4", "urn:qd:node:heading");
  ASSERT_TRUE(made.has_value()) << made.error().display();
  EXPECT_EQ(made->position, 5);
  EXPECT_FALSE(made->parent_id.has_value());
  EXPECT_EQ(json_of(made->content), R"({"level":2,"text":""})");
  EXPECT_EQ(stored_node("r4").position, 4);
  EXPECT_EQ(stored_node("r4b").position, 4);
  EXPECT_EQ(stored_node("r5").position, 6);
  EXPECT_EQ(stored_node("r9").position, 10);
  EXPECT_EQ(stored_node("c5").position, 5);
  EXPECT_EQ(stored_node("r1").position, 1);

  // Under a parent neither the root nor the child rule applies.
  auto sibling = create_after(f.service, "p1", kWiki, "c5", "urn:qd:node:question");
  ASSERT_TRUE(sibling.has_value()) << sibling.error().display();
  EXPECT_EQ(sibling->parent_id, "r4");
  // c5 was left at 5 by the first call, so its new sibling lands on 6.
  EXPECT_EQ(sibling->position, 6);

  struct Case {
    const char* after;
    const char* type;
    const char* message;
  };
  // r4 is a root, so the new sibling would be one too, and the root rule applies to it.
  const Case refusals[] = {
      {"r4", "urn:qd:node:nope", "unknown node type: urn:qd:node:nope"},
      {"ghost", "urn:qd:node:text", "node not found: ghost"},
      {"r4", "urn:qd:node:question",
       "node type urn:qd:node:question is not allowed as root in context wiki"},
  };
  // Taken after the two successful calls, so the comparison below counts writes by the refusals
  // alone.
  int writes = f.store->wiki_.writes["p1"];
  for (const Case& c : refusals) {
    auto refused = create_after(f.service, "p1", kWiki, c.after, c.type);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().display(), c.message);
  }
  EXPECT_EQ(f.store->wiki_.writes["p1"], writes);
}

// Adding one to the highest 64-bit value is undefined for a signed integer. The position stays at
// the top instead, so the new node shares it with the node it follows, and no sibling lies above
// to be raised.
TEST_F(Tree, CreateAfterAtTheTopOfTheRangeDoesNotOverflow) {
  constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
  page({node("top", "urn:qd:node:text", std::nullopt, kTop),
        node("low", "urn:qd:node:text", std::nullopt, 1)});
  auto made = create_after(f.service, "p1", kWiki, "top", "urn:qd:node:text");
  ASSERT_TRUE(made.has_value()) << made.error().display();
  EXPECT_EQ(made->position, kTop);
  EXPECT_EQ(stored_node("top").position, kTop);
  EXPECT_EQ(stored_node("low").position, 1);
}

TEST_F(Tree, UpdateAndMoveOfAnUnknownNodeWriteNothing) {
  page({node("a")});
  auto updated = update_content(f.service, "p1", kWiki, "ghost", content("{}"));
  ASSERT_FALSE(updated.has_value());
  EXPECT_EQ(updated.error().display(), "not found");
  auto moved = move_node(f.service, "p1", kWiki, "ghost", std::nullopt, 0);
  ASSERT_FALSE(moved.has_value());
  EXPECT_EQ(moved.error().display(), "not found");
  EXPECT_EQ(f.store->wiki_.writes["p1"], 0);

  f.clock->set({5000, 0, 0});
  // For an update, absent content clears what the node had, unlike at creation, where it brings
  // the defaults. The new time goes to the node and to the page alike.
  ASSERT_TRUE(update_content(f.service, "p1", kWiki, "a", std::nullopt));
  EXPECT_FALSE(stored_node("a").content.has_value());
  EXPECT_EQ(stored_node("a").updated_at.seconds, 5000);
  EXPECT_EQ(f.store->wiki_.records["p1"].updated_at.seconds, 5000);
}

TEST_F(Tree, MoveIntoOwnSubtreeIsRefused) {
  page({node("a"), node("b", "urn:qd:node:text", "a"), node("c", "urn:qd:node:text", "b"),
        node("s")});
  // Covers the node itself, its child and its grandchild, so the check has to follow the parents
  // all the way up.
  for (const char* target : {"a", "b", "c"}) {
    auto moved = move_node(f.service, "p1", kWiki, "a", std::string(target), 0);
    ASSERT_FALSE(moved.has_value()) << target;
    EXPECT_EQ(moved.error().display(), "a node cannot be moved under itself or its descendants");
  }
  EXPECT_EQ(f.store->wiki_.writes["p1"], 0);
  EXPECT_EQ(tree(), "a(b(c)) s");

  ASSERT_TRUE(move_node(f.service, "p1", kWiki, "a", std::string("s"), -3));
  // A move keeps a negative position as given; it does not compute one as creation does.
  EXPECT_EQ(stored_node("a").position, -3);
  EXPECT_EQ(tree(), "s(a(b(c)))");
  // Only b gets a new parent. c comes along because its own parent id still names b.
  ASSERT_TRUE(move_node(f.service, "p1", kWiki, "b", std::nullopt, 7));
  EXPECT_EQ(tree(), "s(a) b(c)");
}

TEST_F(Tree, MoveUnderAnUnknownParentHidesTheSubtreeUntilMovedBack) {
  page({node("a"), node("b", "urn:qd:node:text", "a"), node("z")});
  // Unlike creation, a move does not ask whether the new parent exists. Both a and b leave the
  // tree but stay in the stored list, so the second move can bring them back with nothing lost.
  ASSERT_TRUE(move_node(f.service, "p1", kWiki, "a", std::string("ghost"), 0));
  EXPECT_EQ(tree(), "z");
  EXPECT_EQ(ids_of(stored()), (std::vector<std::string>{"a", "b", "z"}));
  ASSERT_TRUE(move_node(f.service, "p1", kWiki, "a", std::nullopt, 1));
  EXPECT_EQ(tree(), "z a(b)");
}

TEST_F(Tree, RemoveTakesTheWholeSubtree) {
  // Grandchildren stored before their parents, a second node carrying the deleted id.
  page({node("gc", "urn:qd:node:text", "c"), node("c", "urn:qd:node:text", "a"), node("a"),
        node("other"), node("a"), node("oc", "urn:qd:node:text", "other")});
  // A removal leaves the page's update time as it was, so the 42 set here must still be there
  // afterwards.
  f.store->wiki_.records["p1"].updated_at = {42, 0, 0};
  // One pass from front to back would miss gc, since its parent c is stored after it and is not
  // yet known to go. Both nodes with the id a are removed.
  ASSERT_TRUE(remove(f.service, "p1", kWiki, "a"));
  EXPECT_EQ(ids_of(stored()), (std::vector<std::string>{"other", "oc"}));
  EXPECT_EQ(f.store->wiki_.records["p1"].updated_at.seconds, 42);

  int writes = f.store->wiki_.writes["p1"];
  // Removing an unknown id succeeds and writes the list back once more, so the write counter goes
  // up by one.
  ASSERT_TRUE(remove(f.service, "p1", kWiki, "ghost"));
  EXPECT_EQ(f.store->wiki_.writes["p1"], writes + 1);
  EXPECT_EQ(subtree_ids("x", {node("y", "t", "x"), node("x"), node("z", "t", "y")}),
            (std::vector<std::string>{"x", "y", "z"}));
}

// The collection as the passes make it: over the whole list again and again, each node whose
// parent is collected and whose own id is not yet collected taken at once, until a pass takes
// none.
std::vector<std::string> ids_by_passes(std::string_view start,
                                       const std::vector<domain::Node>& nodes) {
  // The start id is in the result even when no node carries it, so an unknown start gives a list
  // of just that id.
  std::vector<std::string> out{std::string(start)};
  for (bool added = true; added;) {
    added = false;
    for (const domain::Node& n : nodes) {
      // The list grows during the pass, so a node stored after its parent can be taken in the same
      // pass, while one stored before its parent waits for the next.
      const bool under = n.parent_id && std::ranges::find(out, *n.parent_id) != out.end();
      // An id is taken once at most, which is what ends the passes when parents form a loop.
      if (under && std::ranges::find(out, n.id) == out.end()) {
        out.push_back(n.id);
        added = true;
      }
    }
  }
  return out;
}

// Compares order as well as members, with the plain repeated passes above as the measure.
TEST(SubtreeIds, TakesTheIdsInTheOrderOfRepeatedPasses) {
  // In the third list, starting from x, the first pass takes b, d and f. The second takes c, since
  // b is now known, then e and j, which gives x b d f c e j. g, h and i are reached by no path
  // from x.
  std::vector<std::vector<domain::Node>> lists = {
      {},
      {node("x")},
      // Children stored before and after their parents, an id carried twice, a loop through the
      // start and one beside it, a node that is its own parent.
      {node("c", "t", "b"), node("b", "t", "x"), node("x"), node("d", "t", "x"),
       node("e", "t", "c"), node("b", "t", "d"), node("f", "t", "b"), node("x", "t", "f"),
       node("g", "t", "g"), node("h", "t", "i"), node("i", "t", "h"), node("j", "t", "e")},
  };
  // Lists of a few ids drawn again and again, so that repeats, loops and long ways up abound.
  unsigned seed = 12345;
  // A linear congruential generator on wrapping unsigned arithmetic; the fixed seed gives the same
  // lists in each run, so a failure can be repeated. The shift drops the lowest bits, which repeat
  // soonest in such a generator. below must be greater than zero.
  const auto next = [&seed](unsigned below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<domain::Node> nodes;
    const unsigned size = 1 + next(40);
    // Gives between 1 and size + 2 names: few names make repeated ids and loops likely, many leave
    // parents that no node carries.
    const unsigned names = 1 + next(size + 2);
    for (unsigned i = 0; i < size; ++i) {
      // Draws from one value more than there are names, and that extra value stands for a root.
      const unsigned parent = next(names + 1);
      nodes.push_back(node("n" + std::to_string(next(names)), "t",
                           parent == names
                               ? std::nullopt
                               : std::optional<std::string>("n" + std::to_string(parent))));
    }
    lists.push_back(std::move(nodes));
  }
  for (std::size_t i = 0; i < lists.size(); ++i) {
    SCOPED_TRACE(i);
    // x occurs in the written lists, the n ids in the drawn ones, and ghost in none of them.
    for (const char* start : {"x", "n0", "n1", "ghost"})
      EXPECT_EQ(subtree_ids(start, lists[i]), ids_by_passes(start, lists[i])) << start;
  }
}

TEST_F(Tree, GetTreeOrdersAndLeavesOutWhatNoRootReaches) {
  // A page without a record reads as an empty tree, not as an error.
  EXPECT_EQ(tree("empty-owner"), "");
  page({node("b", "t", std::nullopt, 2), node("a", "t", std::nullopt, 1), node("a2", "t", "a", 5),
        node("a1", "t", "a", -1), node("a3", "t", "a", 5), node("orphan", "t", "ghost"),
        node("under-orphan", "t", "orphan"), node("loop1", "t", "loop2"),
        node("loop2", "t", "loop1"), node("dup"), node("dup", "t", std::nullopt, 9),
        node("dc", "t", "dup")});
  // Siblings are sorted by position and equal ones keep stored order: a1 at -1 comes first, then
  // a2 and a3, both at 5. Of two nodes with the id dup, the later one gets the child dc. The
  // orphan, the node under it and the two loop nodes are reached from no root and are left out.
  EXPECT_EQ(tree(), "dup a(a1 a2 a3) b dup(dc)");
}

TEST_F(Tree, DeepChainsNestWithoutRecursion) {
  // Deep enough that one call frame per level could use up the stack, both when building the tree
  // and when removing from it.
  constexpr int kDepth = 10000;
  std::vector<domain::Node> chain;
  chain.push_back(node("d0"));
  for (int i = 1; i < kDepth; ++i)
    chain.push_back(node("d" + std::to_string(i), "t", "d" + std::to_string(i - 1)));
  page(chain);
  auto roots = get_tree(f.service, "p1", kWiki);
  ASSERT_TRUE(roots.has_value());
  ASSERT_EQ(roots->size(), 1u);
  int depth = 1;
  // Follows the first child by pointer, so the check itself does not recurse either.
  for (const domain::Node* n = &roots->front(); !n->children.empty(); n = &*n->children.front())
    ++depth;
  EXPECT_EQ(depth, kDepth);
  // Everything from d1 down goes, and the root d0 is what remains.
  ASSERT_TRUE(remove(f.service, "p1", kWiki, "d1"));
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(Tree, ConcurrentEditsOfOnePageAllSurvive) {
  std::vector<domain::Node> nodes;
  for (int i = 0; i < 20; ++i)
    nodes.push_back(node("n" + std::to_string(i)));
  page(nodes);
  // Widen the window between reading the page and writing it back.
  f.store->wiki_.pause_after_get = std::chrono::milliseconds(2);
  std::vector<std::thread> threads;
  // The threads edit different nodes of one page. As a change writes back the page's whole list,
  // two threads starting from the same reading would make the later write drop the earlier edit.
  // The index is captured by value because the loop goes on changing it.
  for (int i = 0; i < 20; ++i)
    threads.emplace_back([this, i] {
      auto done = update_content(f.service, "p1", kWiki, "n" + std::to_string(i),
                                 content(R"({"body":"edit )" + std::to_string(i) + R"("})"));
      EXPECT_TRUE(done.has_value());
    });
  for (auto& t : threads)
    t.join();
  // Thread 7, for example, must have left {"body":"edit 7"} in node n7.
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(json_of(stored_node("n" + std::to_string(i)).content),
              R"({"body":"edit )" + std::to_string(i) + R"("})");
}

TEST_F(Tree, TaskNodeChangesShareTheTaskRulesLock) {
  f.store->tasks_.records["t1"] = domain::Task{.id = "t1", .title = "T"};
  f.store->tasks_.pause_after_get = std::chrono::milliseconds(2);
  // Eight threads add a node to the same task; a lost update would leave fewer than eight.
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([this] {
      CreateNodeRequest r{"urn:qd:node:text", std::nullopt, "t1",
                          ContextType::Task,  std::nullopt, -1};
      EXPECT_TRUE(create(f.service, r).has_value());
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(f.store->tasks_.records["t1"].nodes.size(), 8u);
  // The task rules hold the same record lock for their own read-change-write.
  RecordLocks::Guard held = f.service.record_locks().lock(RecordKind::Task, "t1");
  // The count is one because of the guard held here, so the locks taken by the finished threads
  // are no longer counted.
  EXPECT_EQ(f.service.record_locks().active_count(), 1u);
}

// Four threads ask for the same missing page. The check for it and its creation must happen under
// one lock, or several threads could find it missing and write it; those that come later find it
// and still succeed.
TEST_F(Tree, EnsureContextCreatesTheMissingPageOnce) {
  std::vector<std::thread> threads;
  f.store->wiki_.pause_after_get = std::chrono::milliseconds(2);
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([this] { EXPECT_TRUE(ensure_context(f.service, "new", kWiki, "p")); });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(f.store->wiki_.writes["new"], 1);
}

}  // namespace
}  // namespace service::nodes
