/*
 * Exercises the wiki service's create, rename, remove and listing calls, and the helper
 * subtree_ids, against a fake store. Tests put pages straight into the store's record map, call
 * the service, then read the same map back along with the store's counters and removal log. Delays
 * and failures are switched on through the store's fields, so a race or an unreadable file can be
 * staged.
 */
#include "service/wiki.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "service/testing/content_builders.h"
#include "service/testing/fake_repositories.h"

namespace service::wiki {
namespace {

using namespace service::testing;
using Strings = std::vector<std::string>;

struct Wiki : ::testing::Test {
  ServiceFixture f;
  // Bypasses the service, so a page may have any position and a parent that does not exist.
  void add(std::string id, std::optional<std::string> parent, std::int64_t position,
           std::string project = "p") {
    domain::WikiPage page;
    page.id = id;
    page.project_id = std::move(project);
    page.parent_page_id = std::move(parent);
    page.position = position;
    page.title = id;
    f.store->wiki_.records[id] = page;
  }
};

TEST_F(Wiki, CreateGoesAfterItsSiblings) {
  struct Case {
    std::optional<std::string> parent;
    std::int64_t expected;
  };
  add("top0", std::nullopt, 0);
  add("top7", std::nullopt, 7);
  add("c0", "top0", 0);
  add("c1", "top0", 1);
  add("neg", "top7", -5);
  add("below", "c0", -3);
  add("elsewhere", std::nullopt, 50, "other");
  // A position at the top of the range, as a hand-edited file may hold, is
  // shared rather than overflowed; siblings all below 0 are followed from 0.
  add("c-top", "top7", std::numeric_limits<std::int64_t>::max());
  // The expected value is one past the highest sibling, but at least 0: top-level pages of p hold
  // 0 and 7, giving 8, while the page at 50 belongs to another project and does not count. Parent
  // ids match by exact case and need not exist, so TOP0 and ghost start at 0.
  const Case cases[] = {
      {std::nullopt, 8}, {"top0", 2}, {"top7", std::numeric_limits<std::int64_t>::max()},
      {"TOP0", 0},       {"c0", 0},   {"ghost", 0}};
  for (const Case& c : cases) {
    auto page = create(f.service, "p", c.parent, "  New page \t");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->position, c.expected) << c.parent.value_or("(top)");
    EXPECT_EQ(page->title, "New page");
    EXPECT_EQ(page->parent_page_id, c.parent);
    EXPECT_TRUE(f.store->wiki_.records.contains(page->id));
    f.store->wiki_.records.erase(page->id);
  }
}

// Pages created together, each look at the siblings given time to go stale, take distinct
// positions after the siblings there were.
TEST_F(Wiki, PagesCreatedTogetherUnderOneParentTakeDistinctPositions) {
  add("P", std::nullopt, 0);
  add("c0", "P", 0);
  // Widens the gap between listing the siblings and storing the page; without serialised creates,
  // several threads could see only c0 and all choose 1.
  f.store->wiki_.pause_after_list = std::chrono::milliseconds(2);
  std::vector<std::int64_t> positions(10, -1);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    threads.emplace_back([&, i] {
      auto page = create(f.service, "p", "P", "child");
      // A failed assertion here leaves only this thread's lambda, so its slot keeps -1 and the
      // final comparison fails as well.
      ASSERT_TRUE(page.has_value());
      positions[i] = page->position;
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  std::ranges::sort(positions);
  EXPECT_EQ(positions, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(Wiki, EmptyTitlesAreRefusedBeforeAnyRead) {
  for (const char* title : {"", "  \t", "\u3000"}) {
    auto made = create(f.service, "p", std::nullopt, title);
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().display(), "title cannot be empty");
    // No page ghost exists, so getting the title error instead of "not found" shows that the title
    // is checked first.
    auto renamed = rename(f.service, "ghost", title);
    ASSERT_FALSE(renamed.has_value());
    EXPECT_EQ(renamed.error().display(), "title cannot be empty");
  }
  EXPECT_EQ(f.store->wiki_.gets, 0);
  EXPECT_TRUE(f.store->wiki_.records.empty());
}

TEST_F(Wiki, RenameKeepsEverythingButTitleAndUpdatedAt) {
  add("a", "parent", 3);
  f.store->wiki_.records["a"].nodes = entries({node("n")});
  f.store->wiki_.records["a"].created_at = {10, 0, 0};
  f.clock->set({999, 0, 0});
  ASSERT_TRUE(rename(f.service, "a", " Renamed "));
  const domain::WikiPage& page = f.store->wiki_.records["a"];
  EXPECT_EQ(page.title, "Renamed");
  EXPECT_EQ(page.parent_page_id, "parent");
  EXPECT_EQ(page.position, 3);
  EXPECT_EQ(ids_of(page.nodes), Strings{"n"});
  EXPECT_EQ(page.created_at.seconds, 10);
  EXPECT_EQ(page.updated_at.seconds, 999);
  EXPECT_EQ(rename(f.service, "ghost", "x").error().display(), "not found");
}

TEST_F(Wiki, RemoveDeletesThePageThenItsDescendants) {
  // Listed C, A, B (by position): A and B children of P, C a child of B.
  add("C", "B", 0);
  add("A", "P", 1);
  add("B", "P", 2);
  add("P", std::nullopt, 3);
  add("other", std::nullopt, 4);
  // C is listed before its parent B, so one forward pass over the list would miss it; the
  // collection has to find B first and then come back for C.
  ASSERT_TRUE(remove(f.service, "P"));
  EXPECT_EQ(f.store->wiki_.removed, (Strings{"P", "A", "B", "C"}));
  EXPECT_EQ(f.store->wiki_.records.size(), 1u);

  EXPECT_EQ(remove(f.service, "ghost").error().display(), "not found");
  EXPECT_EQ(subtree_ids("x", {}), Strings{"x"});
}

TEST_F(Wiki, RemoveSkipsPagesAlreadyGoneAndStopsAtOtherFailures) {
  add("P", std::nullopt, 0);
  add("A", "P", 1);
  add("B", "P", 2);
  add("C", "P", 3);
  f.store->wiki_.vanished.insert("A");
  f.store->wiki_.fail_remove.insert("B");
  auto failed = remove(f.service, "P");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().display(), "B.json: Input/output error");
  // The log holds attempts, not successes: A was already gone and B failed, yet both appear, while
  // C after the failure was never tried.
  EXPECT_EQ(f.store->wiki_.removed, (Strings{"P", "A", "B"}));
  EXPECT_FALSE(f.store->wiki_.records.contains("A"));
  EXPECT_TRUE(f.store->wiki_.records.contains("C"));

  // Parent cycles end the collection.
  add("X", "Y", 0);
  add("Y", "X", 1);
  // Starting from X, its child Y is taken, and Y's child X is already in the result, so the walk
  // stops at two.
  EXPECT_EQ(subtree_ids("X", {f.store->wiki_.records["X"], f.store->wiki_.records["Y"]}),
            (Strings{"X", "Y"}));
}

TEST_F(Wiki, ListWithNodesReadsEveryPageOrNone) {
  EXPECT_TRUE(list_with_nodes(f.service, "empty")->empty());
  add("a", std::nullopt, 1);
  add("b", std::nullopt, 0);
  f.store->wiki_.records["a"].nodes = entries({node("n")});
  auto pages = list_with_nodes(f.service, "p");
  ASSERT_TRUE(pages.has_value());
  ASSERT_EQ(pages->size(), 2u);
  EXPECT_EQ((*pages)[0]->id, "b");
  EXPECT_EQ(ids_of((*pages)[1]->nodes), Strings{"n"});
  EXPECT_TRUE((*list(f.service, "p"))[1].nodes.empty());

  // Page b is still readable, but one unreadable page fails the whole call instead of giving a
  // shorter list.
  f.store->wiki_.unreadable.insert("a");
  EXPECT_EQ(list_with_nodes(f.service, "p").error().display(), "a.json: Input/output error");
}

}  // namespace
}  // namespace service::wiki
