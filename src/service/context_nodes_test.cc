/*
 * Exercises loading, flattening, saving and creating node owners against fake repositories. Each
 * test puts records straight into the fake store, calls the function with a context type, and then
 * inspects both the answer and the stored record. Several compare two outcomes side by side: an
 * absent entry against a complete list, a given time against none, an existing page against a
 * missing one. The nesting test also goes through update_content and get_tree, to show that a
 * flattened list stays usable after it has been saved.
 */
#include "service/context_nodes.h"

#include <gtest/gtest.h>

#include "service/node_tree.h"
#include "service/testing/content_builders.h"
#include "service/testing/fake_repositories.h"

namespace service::nodes {
namespace {

using namespace service::testing;

// Fixed project `p` and title, so a test that creates or keeps pages can tell these values from
// its own.
domain::WikiPage page(std::string id, std::vector<domain::Node> nodes) {
  domain::WikiPage p;
  p.id = std::move(id);
  p.project_id = "p";
  p.title = "Page";
  p.nodes = entries(std::move(nodes));
  return p;
}

TEST(ContextNodes, MissingOwnerLoadsEmpty) {
  ServiceFixture f;
  // All six owner types take part, since each goes to a repository of its own.
  for (ContextType type : {ContextType::Wiki, ContextType::Meeting, ContextType::Task,
                           ContextType::Project, ContextType::Topic, ContextType::Standup}) {
    auto list = load_context_nodes(*f.store, "nobody", type);
    ASSERT_TRUE(list.has_value()) << context_type::word(type);
    EXPECT_TRUE(list->empty());
  }
}

TEST(ContextNodes, NullEntryFailsTheLoadAndNamesTheOwner) {
  ServiceFixture f;
  domain::WikiPage p = page("p1", {node("a"), node("b")});
  // Placed between a and b, so the check has to look past the first entry.
  p.nodes.insert(p.nodes.begin() + 1, std::nullopt);
  f.store->wiki_.records["p1"] = p;
  auto list = load_context_nodes(*f.store, "p1", ContextType::Wiki);
  ASSERT_FALSE(list.has_value());
  EXPECT_TRUE(list.error().is<ServiceError::NullNode>());
  EXPECT_EQ(list.error().display(), "the nodes of wiki p1 hold a null entry");

  // The same page without the absent entry loads normally, which shows that the entry alone caused
  // the failure.
  f.store->wiki_.records["p1"] = page("p1", {node("a"), node("b")});
  list = load_context_nodes(*f.store, "p1", ContextType::Wiki);
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(ids_of(*list), (std::vector<std::string>{"a", "b"}));
}

TEST(ContextNodes, NestedChildrenFollowTheirParentAndSurviveTheNextSave) {
  ServiceFixture f;
  domain::Node c = node("c");
  domain::Node b = node("b");
  b.children = entries({c});
  // An absent entry below the top level is dropped on loading, unlike one at the top, which fails
  // the load.
  b.children.insert(b.children.begin(), std::nullopt);
  // d is nested in a but already names another parent, and flattening must keep that name.
  domain::Node d = node("d", "urn:qd:node:text", "elsewhere");
  domain::Node a = node("a");
  a.children = entries({b, d});
  f.store->wiki_.records["p1"] = page("p1", {a, node("e")});

  auto list = load_context_nodes(*f.store, "p1", ContextType::Wiki);
  ASSERT_TRUE(list.has_value());
  // Depth-first order: c comes right after its parent b and before b's sibling d.
  EXPECT_EQ(ids_of(*list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  std::vector<std::optional<std::string>> parents;
  for (const auto& n : *list) {
    parents.push_back(n.parent_id);
    EXPECT_TRUE(n.children.empty());
  }
  // b and c had no parent link and receive the enclosing node's id; d keeps `elsewhere`, and the
  // top-level a and e stay without one.
  EXPECT_EQ(parents, (std::vector<std::optional<std::string>>{std::nullopt, "a", "b", "elsewhere",
                                                              std::nullopt}));

  // Any change of the page writes the nested nodes back as entries of its own list.
  ASSERT_TRUE(update_content(f.service, "p1", ContextType::Wiki, "e", content("{}")).has_value());
  // The update was aimed at e, yet the whole list is stored flat, with c now an entry of its own.
  const domain::NodeList& stored = f.store->wiki_.records["p1"].nodes;
  EXPECT_EQ(ids_of(stored), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  auto tree = get_tree(f.service, "p1", ContextType::Wiki);
  ASSERT_TRUE(tree.has_value());
  // d is still stored but does not show in the tree, because no node of the list has the id
  // `elsewhere`.
  EXPECT_EQ(shape(*tree), "a(b(c)) e");
}

TEST(ContextNodes, SaveSetsUpdatedAtAsEachOwnerAllows) {
  ServiceFixture f;
  // The stored time, the given time and the clock all differ, so each check below tells which of
  // the three was used.
  gocompat::json::GoTime stored_time{1000, 0, 0};
  gocompat::json::GoTime given{2000, 5, 3600};
  f.clock->set({3000, 0, 0});
  domain::Project project;
  project.id = "pr";
  project.updated_at = stored_time;
  f.store->projects_.records["pr"] = project;
  domain::Standup standup;
  standup.id = "s";
  standup.updated_at = stored_time;
  f.store->standups_.records["s"] = standup;
  domain::Task task;
  task.id = "t";
  task.position = 7;
  task.updated_at = stored_time;
  f.store->tasks_.records["t"] = task;

  ASSERT_TRUE(save_context_nodes(*f.store, "pr", ContextType::Project, {node("a")}, given));
  EXPECT_EQ(f.store->projects_.records["pr"].updated_at, given);
  // Without a given time the project keeps the one from the save before, not the clock's 3000,
  // while its nodes are still replaced.
  ASSERT_TRUE(save_context_nodes(*f.store, "pr", ContextType::Project, {node("b")}, std::nullopt));
  EXPECT_EQ(f.store->projects_.records["pr"].updated_at, given);
  EXPECT_EQ(ids_of(f.store->projects_.records["pr"].nodes), std::vector<std::string>{"b"});

  // Stand-ups and tasks ignore the given time and show the clock's instead.
  ASSERT_TRUE(save_context_nodes(*f.store, "s", ContextType::Standup, {node("a")}, given));
  EXPECT_EQ(f.store->standups_.records["s"].updated_at, (gocompat::json::GoTime{3000, 0, 0}));
  auto written = save_context_nodes(*f.store, "t", ContextType::Task, {node("a")}, given);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(ids_of(*written), std::vector<std::string>{"a"});
  EXPECT_EQ(f.store->tasks_.records["t"].updated_at, (gocompat::json::GoTime{3000, 0, 0}));
  // The position survives, since saving a task's nodes rewrites the whole record from what was
  // read.
  EXPECT_EQ(f.store->tasks_.records["t"].position, 7);

  // Saving must not create a missing owner; the last check confirms that no record appeared.
  auto missing = save_context_nodes(*f.store, "none", ContextType::Task, {node("a")}, given);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(), "not found");
  EXPECT_FALSE(f.store->tasks_.records.contains("none"));
}

TEST(ContextNodes, EnsureCreatesOnlyMissingPagesAndNotes) {
  ServiceFixture f;
  f.store->wiki_.records["old"] = page("old", {node("a")});
  ASSERT_TRUE(ensure_context_record(*f.store, "old", ContextType::Wiki, "p2"));
  // The page belongs to `p` and the call names `p2`; a write count of zero shows that it was not
  // even rewritten.
  EXPECT_EQ(f.store->wiki_.writes["old"], 0);

  ASSERT_TRUE(ensure_context_record(*f.store, "w", ContextType::Wiki, "p2"));
  const domain::WikiPage& w = f.store->wiki_.records["w"];
  EXPECT_EQ(w.title, "w");
  EXPECT_EQ(w.project_id, "p2");
  // The fields the function does not set stay at their defaults, which makes a top-level page at
  // position 0 without nodes.
  EXPECT_FALSE(w.parent_page_id.has_value());
  EXPECT_EQ(w.position, 0);
  EXPECT_TRUE(w.nodes.empty());

  ASSERT_TRUE(ensure_context_record(*f.store, "m", ContextType::Meeting, "p2"));
  EXPECT_EQ(f.store->meetings_.records["m"].date, gocompat::json::time::kZeroInstant);
  EXPECT_EQ(f.store->meetings_.records["m"].title, "m");

  // The task exists, so the refusal below comes from the type and not from a missing record.
  f.store->tasks_.records["t"] = domain::Task{.id = "t"};
  for (ContextType type :
       {ContextType::Task, ContextType::Project, ContextType::Topic, ContextType::Standup}) {
    auto refused = ensure_context_record(*f.store, "t", type, "p2");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().display(),
              "unknown context type: " + std::string(context_type::word(type)));
  }
  EXPECT_EQ(unknown_context_type("Wiki").display(), "unknown context type: Wiki");

  // The lookup of `bad` fails with something other than "not found", so the error comes back and
  // no page is created in its place.
  f.store->wiki_.unreadable.insert("bad");
  auto failed = ensure_context_record(*f.store, "bad", ContextType::Wiki, "p2");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().display(), "bad.json: Input/output error");
}

}  // namespace
}  // namespace service::nodes
