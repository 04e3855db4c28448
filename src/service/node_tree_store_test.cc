// The content rules over the record store itself, in a temporary data folder: what the fakes
// stand for must hold for the files too.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "service/backlinks.h"
#include "service/node_tree.h"
#include "service/testing/content_builders.h"
#include "service/wiki.h"
#include "store/clock.h"
#include "store/codec/record_reader.h"
#include "store/ids.h"
#include "store/store.h"

namespace service::nodes {
namespace {

namespace fs = std::filesystem;
using namespace service::testing;

// Gives each test a store on real files and a service over that same store, so a test can act
// through the service and read the record back through data. The process id in the folder name
// keeps two runs at the same time out of each other's files.
struct OverStore : ::testing::Test {
  fs::path folder =
      fs::temp_directory_path() / ("node_tree_store_test_" + std::to_string(::getpid()));
  std::shared_ptr<store::SystemClock> clock = std::make_shared<store::SystemClock>();
  std::shared_ptr<store::RandomIds> ids = std::make_shared<store::RandomIds>();
  std::shared_ptr<store::Store> data;
  std::unique_ptr<Service> service;

  void SetUp() override {
    // Starts from an empty folder even when an earlier run ended before TearDown; removing a
    // folder that does not exist is not an error.
    fs::remove_all(folder);
    auto opened = store::Store::open(folder.string(), clock, ids);
    // A failed assertion here ends SetUp, and the test body is then skipped, so no test meets a
    // null store or service.
    ASSERT_TRUE(opened.has_value()) << opened.error().display();
    data = *opened;
    service = std::make_unique<Service>(data, clock, ids);
    domain::Project project;
    project.id = "p";
    project.name = "P";
    // The pages and tasks below are filed under project p, which is also the folder name that the
    // file path in the last test relies on.
    ASSERT_TRUE(data->projects().create(project).has_value());
  }
  void TearDown() override { fs::remove_all(folder); }
};

TEST_F(OverStore, PageTreeRoundTripsThroughItsFile) {
  auto page = wiki::create(*service, "p", std::nullopt, "Home");
  ASSERT_TRUE(page.has_value()) << page.error().display();
  // Position -1 asks for the next place after the siblings, and an absent parent makes the block a
  // root.
  CreateNodeRequest block{"urn:qd:node:wiki-block", std::nullopt, page->id,
                          ContextType::Wiki,        std::nullopt, -1};
  auto root = create(*service, block);
  ASSERT_TRUE(root.has_value()) << root.error().display();
  CreateNodeRequest group{
      "urn:qd:node:wiki-content-group", root->id, page->id, ContextType::Wiki, std::nullopt, -1};
  auto child = create(*service, group);
  ASSERT_TRUE(child.has_value()) << child.error().display();
  // The mention sits in the content of the child, not of the root, so the backlink search at the
  // end has to look below the first level.
  ASSERT_TRUE(update_content(*service, page->id, ContextType::Wiki, child->id,
                             content(R"({"nodes":[{"type":"urn:qd:node:rtt:wiki-mention",
                                        "attrs":{"id":"target"}}]})")));
  auto tree = get_tree(*service, page->id, ContextType::Wiki);
  ASSERT_TRUE(tree.has_value());
  // shape writes children in brackets after their parent, so one string checks both ids and
  // nesting.
  EXPECT_EQ(shape(*tree), root->id + "(" + child->id + ")");

  // Nested children written by an older program are kept as entries of the page's own list.
  auto stored = data->wiki().get(page->id);
  ASSERT_TRUE(stored.has_value());
  // The nested node carries no parent id of its own; its place inside the root's children is what
  // tells where it belongs.
  domain::Node nested = node("nested", "urn:qd:node:text");
  stored->nodes[0]->children = entries({nested});
  ASSERT_TRUE(data->wiki().set_nodes(page->id, stored->nodes, std::nullopt).has_value());
  // Moving the child to the root level makes the service read and write the whole list while the
  // nested node is in it.
  ASSERT_TRUE(move_node(*service, page->id, ContextType::Wiki, child->id, std::nullopt, 5));
  auto after = data->wiki().get(page->id);
  ASSERT_TRUE(after.has_value());
  // The nested node comes straight after the node that held it and gets that node's id as its
  // parent. The moved child keeps its later place in the list, as a move changes parent and
  // position, not stored order.
  EXPECT_EQ(ids_of(after->nodes), (std::vector<std::string>{root->id, "nested", child->id}));
  EXPECT_EQ(after->nodes[1]->parent_id, root->id);

  // A second page without the mention shows that the search leaves out pages that do not name the
  // target.
  auto other = wiki::create(*service, "p", std::nullopt, "Other");
  ASSERT_TRUE(other.has_value());
  auto links = wiki::find_backlinks(*service, "target");
  ASSERT_TRUE(links.has_value());
  ASSERT_EQ(links->size(), 1u);
  // std::get throws when the entry is another kind of backlink, so this line checks the kind as
  // well as the id.
  EXPECT_EQ(std::get<wiki::PageBacklink>((*links)[0]).id, page->id);
}

TEST_F(OverStore, TaskNodesKeepTheTasksOwnFields) {
  domain::Task task;
  task.project_id = "p";
  task.title = "Write";
  task.checklist = {};
  auto made = data->tasks().create(task);
  ASSERT_TRUE(made.has_value());
  CreateNodeRequest block{"urn:qd:node:task-block", std::nullopt, made->id,
                          ContextType::Task,        std::nullopt, -1};
  ASSERT_TRUE(create(*service, block).has_value());
  // Read again from the store, since adding a node writes back the record that also holds title
  // and position. The position is compared with what create returned, because the test sets none
  // itself.
  auto stored = data->tasks().get(made->id);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->title, "Write");
  EXPECT_EQ(stored->position, made->position);
  EXPECT_EQ(stored->nodes.size(), 1u);
}

// Every change of a page's list refused by a rule, after changes that the store made in the
// record it keeps: the file stays as it was, and what the store gives is what the file holds.
TEST_F(OverStore, RefusedChangesLeaveThePageAsItsFileHoldsIt) {
  auto page = wiki::create(*service, "p", std::nullopt, "Home");
  ASSERT_TRUE(page.has_value());
  CreateNodeRequest block{"urn:qd:node:wiki-block", std::nullopt, page->id,
                          ContextType::Wiki,        std::nullopt, -1};
  auto root = create(*service, block);
  ASSERT_TRUE(root.has_value());
  CreateNodeRequest group{
      "urn:qd:node:wiki-content-group", root->id, page->id, ContextType::Wiki, std::nullopt, -1};
  auto child = create(*service, group);
  ASSERT_TRUE(child.has_value());
  // Content, a child and a second root give the page several earlier changes, so the refusals act
  // on a record that the store has already altered more than once.
  ASSERT_TRUE(update_content(*service, page->id, ContextType::Wiki, child->id,
                             content(R"({"nodes":[{"type":"paragraph"}]})")));
  ASSERT_TRUE(
      create_after(*service, page->id, ContextType::Wiki, root->id, "urn:qd:node:wiki-block"));
  const fs::path file = folder / "p" / "wiki" / (page->id + ".json");
  // Opens the file anew at each call and in binary mode, so the comparison is byte for byte. A
  // file that cannot be opened reads as an empty string.
  const auto bytes_of = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes_of();

  // Drops the value and keeps the error, so calls that return a node fit in one list with calls
  // that return nothing.
  const auto outcome = [](auto result) -> ServiceResult<void> {
    if (result)
      return {};
    return std::unexpected(result.error());
  };
  // Copied from a request that succeeded, so the unknown parent is the one reason left to refuse
  // it.
  CreateNodeRequest orphan = group;
  orphan.parent_id = "ghost";
  // A wiki block takes only wiki-content-group as a child, so a second block under the root breaks
  // the child rule.
  CreateNodeRequest refused_child = block;
  refused_child.parent_id = root->id;
  // The six calls run while this list is built, so the loop below looks at the page after the last
  // of them. In the last call the child lies under the root, and the move would close a loop.
  const std::vector<std::pair<std::string, ServiceResult<void>>> refusals = {
      {"parent node not found: ghost", outcome(create(*service, orphan))},
      {"node type urn:qd:node:wiki-block is not allowed as child of urn:qd:node:wiki-block",
       outcome(create(*service, refused_child))},
      {"node not found: ghost", outcome(create_after(*service, page->id, ContextType::Wiki, "ghost",
                                                     "urn:qd:node:wiki-block"))},
      {"not found", update_content(*service, page->id, ContextType::Wiki, "ghost", std::nullopt)},
      {"not found", move_node(*service, page->id, ContextType::Wiki, "ghost", std::nullopt, 1)},
      {"a node cannot be moved under itself or its descendants",
       move_node(*service, page->id, ContextType::Wiki, root->id, child->id, 0)},
  };
  for (const auto& [text, result] : refusals) {
    SCOPED_TRACE(text);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display(), text);
    EXPECT_EQ(bytes_of(), before);
    auto kept = data->wiki().get(page->id);
    // Equal bytes would not show a change left behind in the record that the store keeps, so that
    // record is compared with a fresh parse of the bytes.
    auto read = store::codec::wiki_page::parse(before);
    ASSERT_TRUE(kept.has_value() && read.has_value());
    EXPECT_TRUE(*kept == *read);
  }
}

}  // namespace
}  // namespace service::nodes
