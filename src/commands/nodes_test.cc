/*
 * Drives the node commands by name with JSON payloads, as a client would, and compares the JSON or
 * error text that comes back. Before each test the fixture creates a project and an empty wiki
 * page; helpers then add blocks to that page and build the payloads. Where a refusal must leave no
 * trace, the text of the page's file is compared before and after. One test goes through a
 * Dispatcher instead, to have many saves under way together.
 */
#include "commands/nodes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/testing/command_rig.h"
#include "service/projects.h"
#include "store/test_support.h"

namespace commands::nodes {
namespace {

using store::testing::file_text;
using ::testing::HasSubstr;

// An answer as one text: the JSON of a success, "error: " and the text of a failure.
std::string shown(const Answer& answer) {
  // A command without a result succeeds with the JSON text "null", which is why tests compare with
  // that word.
  return answer ? *answer : "error: " + answer.error();
}

// The value of the first "id" key of an answer.
std::string id_of(const Answer& answer) {
  std::smatch found;
  // The quote before id keeps "contextId" and "parentId" from matching. Being static, the pattern
  // is compiled once.
  static const std::regex kId(R"re("id":"([^"]*)")re");
  // A failed call yields a marker text instead of an id, so a later failure message shows the
  // answer that caused it.
  if (!answer || !std::regex_search(*answer, found, kId))
    return "(no id in " + shown(answer) + ")";
  return found[1];
}

class NodeCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto project = service::projects::create(fixture.state().services, "Home");
    ASSERT_TRUE(project) << project.error().display();
    project_id = project->id;
    // The page is made through its command, so it is stored just as a client's page would be.
    page_id = id_of(fixture.call("create_wiki_page", R"({"projectId":")" + project_id +
                                                         R"(","parentPageId":"","title":"Page"})"));
  }

  // The page's blocks are stored in this one file, so an unchanged text means that no block was
  // changed.
  std::string page_file() const {
    return fixture.data() + "/" + project_id + "/wiki/" + page_id + ".json";
  }

  // The default position of -1 asks for the place after the last sibling. `content` is put in as
  // raw JSON, so "null" means absent content and not a string.
  std::string create(std::string_view type, std::string_view parent, std::int64_t position = -1,
                     std::string_view content = "null") {
    return id_of(fixture.call("create_node",
                              R"({"req":{"type":")" + std::string(type) + R"(","parentId":")" +
                                  std::string(parent) + R"(","contextId":")" + page_id +
                                  R"(","contextType":"wiki","content":)" + std::string(content) +
                                  R"(,"position":)" + std::to_string(position) + "}}"));
  }

  // A wiki block with its content group; returns {block, group}.
  std::pair<std::string, std::string> block() {
    // The block has to come first, because its id is the group's parent.
    std::string block_id = create("urn:qd:node:wiki-block", "");
    return {block_id, create("urn:qd:node:wiki-content-group", block_id)};
  }

  // Gives the two context fields without braces. Callers write the opening one and `rest` must
  // bring the closing one: "{" + context("}") is a whole payload.
  std::string context(std::string_view rest = "") const {
    return R"("contextId":")" + page_id + R"(","contextType":"wiki")" + std::string(rest);
  }

  testing::CommandRig fixture;
  std::string project_id;
  std::string page_id;
};

TEST_F(NodeCommandsTest, RefusalsComeInTheOrderOfTheRules) {
  auto [block_id, group_id] = block();
  struct Case {
    std::string command;
    std::string payload;
    std::string answer;
  };
  // Leaves the context word open, unlike create(), so that a wrong word can be sent along with
  // other mistakes.
  auto req = [&](std::string_view type, std::string_view parent, std::string_view context_type) {
    return R"({"req":{"type":")" + std::string(type) + R"(","parentId":")" + std::string(parent) +
           R"(","contextId":")" + page_id + R"(","contextType":")" + std::string(context_type) +
           R"(","content":null,"position":-1}})";
  };
  // Several payloads break more than one rule, and the answer shows which is checked first:
  // "urn:x" under "nope" is refused for its type, while a known type under "nope" is refused for
  // the parent.
  const std::vector<Case> cases = {
      // The word comes first: nothing else of the request is looked at.
      {"create_node", req("urn:x", "nope", "Wiki"), "error: unknown context type: Wiki"},
      {"create_node", req("urn:x", "nope", "wiki"), "error: unknown node type: urn:x"},
      {"create_node", req("urn:qd:node:meeting-block", "", "wiki"),
       "error: node type urn:qd:node:meeting-block is not allowed as root in context wiki"},
      {"create_node", req("urn:qd:node:wiki-block", "nope", "wiki"),
       "error: parent node not found: nope"},
      {"create_node", req("urn:qd:node:wiki-block", group_id, "wiki"),
       "error: node type urn:qd:node:wiki-block is not allowed as child of "
       "urn:qd:node:wiki-content-group"},
      {"create_node_after", "{" + context(R"(,"afterId":"nope","nodeType":"urn:x"})"),
       "error: unknown node type: urn:x"},
      {"create_node_after",
       "{" + context(R"(,"afterId":"nope","nodeType":"urn:qd:node:wiki-block"})"),
       "error: node not found: nope"},
      {"create_node_after",
       "{" + context(R"(,"afterId":")" + block_id + R"(","nodeType":"urn:qd:node:task-block"})"),
       "error: node type urn:qd:node:task-block is not allowed as root in context wiki"},
      {"update_node_content", "{" + context(R"(,"id":"nope","content":{}})"), "error: not found"},
      {"move_node", "{" + context(R"(,"id":"nope","newParentId":"","position":0})"),
       "error: not found"},
      // A page that does not exist reads as an empty tree; writing into it finds no page.
      {"get_node_tree", R"({"contextId":"no-page","contextType":"wiki"})", "[]"},
      {"create_node", R"({"req":["urn:qd:node:wiki-block","","no-page","wiki",null,-1]})",
       "error: not found"},
      {"get_node_tree", R"({"contextId":"x","contextType":""})", "error: unknown context type: "},
      {"ensure_node_context", R"({"contextId":"x","contextType":"task","projectId":"p"})",
       "error: unknown context type: task"},
      {"delete_node", "{" + context(R"(,"id":"nope"})"), "null"},
  };
  const auto before = file_text(page_file());
  for (const Case& c : cases)
    EXPECT_EQ(shown(fixture.call(c.command, c.payload)), c.answer) << c.command << " " << c.payload;
  // delete_node of an unknown id rewrites the list; every refusal before it wrote nothing.
  auto tree = fixture.call("get_node_tree", "{" + context("}"));
  ASSERT_TRUE(tree) << tree.error();
  // The cases share one page, so the block and its group must still be there after the refusals
  // and the deletion of an unknown id.
  EXPECT_THAT(*tree, HasSubstr(block_id));
  EXPECT_THAT(*tree, HasSubstr(group_id));
  ASSERT_TRUE(before);
}

TEST_F(NodeCommandsTest, AWordThatIsNoContextTypeTouchesNothing) {
  auto [block_id, group_id] = block();
  const auto before = file_text(page_file());
  // Near misses in case and spacing, the empty word and a plausible wrong one. Everything else in
  // the payloads is valid, so a more lenient match would really change or delete the block.
  for (std::string word : {"Wiki", "WIKI", " wiki", "wiki ", "", "pages"}) {
    // Built by hand because context() always sends "wiki".
    const std::string ctx = R"("contextId":")" + page_id + R"(","contextType":")" + word + "\"";
    const std::string error = "error: unknown context type: " + word;
    EXPECT_EQ(shown(fixture.call("get_node_tree", "{" + ctx + "}")), error);
    EXPECT_EQ(shown(fixture.call("update_node_content",
                                 "{" + ctx + R"(,"id":")" + group_id + R"(","content":{"a":1}})")),
              error);
    EXPECT_EQ(shown(fixture.call("move_node", "{" + ctx + R"(,"id":")" + block_id +
                                                  R"(","newParentId":"","position":9})")),
              error);
    EXPECT_EQ(shown(fixture.call("delete_node", "{" + ctx + R"(,"id":")" + block_id + "\"}")),
              error);
  }
  EXPECT_EQ(file_text(page_file()), before);
}

// Builds a chain of three, top over middle over bottom, so a cycle can be tried at distance zero,
// one and two.
TEST_F(NodeCommandsTest, MovingANodeIntoItsOwnSubtreeIsRefusedAndWritesNothing) {
  const std::string top = create("urn:qd:node:text", "");
  const std::string middle = create("urn:qd:node:heading", top);
  const std::string bottom = create("urn:qd:node:checklist", middle);
  // Checking the last id covers the chain: had an earlier create failed, its marker text would be
  // no valid parent and this create would fail too.
  ASSERT_EQ(bottom.find("(no id"), std::string::npos) << bottom;
  auto move = [&](const std::string& id, const std::string& parent, int position) {
    return shown(fixture.call("move_node",
                              "{" + context(R"(,"id":")" + id + R"(","newParentId":")" + parent +
                                            R"(","position":)" + std::to_string(position) + "}")));
  };
  const auto before = file_text(page_file());
  ASSERT_TRUE(before);
  // Moves top under itself, its child and its grandchild; a check that looked at direct children
  // alone would let the last one through.
  for (const std::string& parent : {top, middle, bottom})
    EXPECT_EQ(move(top, parent, 0), "error: a node cannot be moved under itself or its descendants")
        << parent;
  EXPECT_EQ(move(middle, middle, 0),
            "error: a node cannot be moved under itself or its descendants");
  EXPECT_EQ(file_text(page_file()), before);

  // Moving a descendant up is no cycle; an empty parent makes a root, and the position is kept
  // exactly as sent.
  EXPECT_EQ(move(bottom, top, -7), "null");
  // The largest value that the command's 32-bit position can hold.
  EXPECT_EQ(move(middle, "", 2147483647), "null");
  auto tree = fixture.call("get_node_tree", "{" + context("}"));
  ASSERT_TRUE(tree) << tree.error();
  EXPECT_THAT(*tree, HasSubstr(R"("id":")" + bottom +
                               R"(","type":"urn:qd:node:checklist","parentId":")" + top + R"(",)"));
  EXPECT_THAT(*tree, HasSubstr(R"("position":-7)"));
  // In a root the context id follows the type directly, so this text also shows that parentId is
  // left out and not sent as an empty string.
  EXPECT_THAT(*tree,
              HasSubstr(R"("id":")" + middle + R"(","type":"urn:qd:node:heading","contextId")"));
  EXPECT_THAT(*tree, HasSubstr(R"("position":2147483647)"));
}

TEST_F(NodeCommandsTest, TheRequestReadsTheSameInBothForms) {
  // The keys stand in a different order from the array form and an unknown key is added; neither
  // may matter.
  const std::string object_form =
      R"({"req":{"position":-1,"content":{},"contextType":"wiki","contextId":")" + page_id +
      R"(","parentId":"","type":"urn:qd:node:wiki-block","extra":[1,2]}})";
  // Here the place in the array decides: type, parentId, contextId, contextType, content,
  // position.
  const std::string array_form =
      R"({"req":["urn:qd:node:wiki-block","",")" + page_id + R"(","wiki",{},-1]})";
  auto first = fixture.call("create_node", object_form);
  auto second = fixture.call("create_node", array_form);
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(second) << second.error();
  // Both requests send -1. The page starts empty, so the first root gets position 0 and the
  // second, placed after it, gets 1.
  EXPECT_THAT(*first, HasSubstr(R"("content":{},"position":0,)"));
  EXPECT_THAT(*second, HasSubstr(R"("content":{},"position":1,)"));
  EXPECT_THAT(*second, ::testing::Not(HasSubstr("parentId")));

  const std::string invalid = "error: invalid args `req` for command `create_node`: ";
  // Five elements: the position is missing, and the array form has no default for it.
  EXPECT_THAT(shown(fixture.call("create_node", R"({"req":["urn:qd:node:wiki-block","",")" +
                                                    page_id + R"(","wiki",{}]})")),
              HasSubstr(invalid));
  // 1.0 is a whole number in value but not written as an integer, so it is refused too.
  EXPECT_THAT(shown(fixture.call("create_node", R"({"req":["urn:qd:node:wiki-block","",")" +
                                                    page_id + R"(","wiki",null,1.0]})")),
              HasSubstr(invalid));
}

// Twenty editors saving twenty different blocks of one page at the same moment: every save
// must survive, although each one reads and rewrites the page's whole list.
TEST_F(NodeCommandsTest, ParallelSavesOfDifferentBlocksOfOnePageAllSurvive) {
  constexpr int kBlocks = 20;
  std::vector<std::string> groups;
  // Keeps the group ids, since the group is the node whose content each save replaces.
  for (int i = 0; i < kBlocks; ++i)
    groups.push_back(block().second);

  Dispatcher dispatcher(fixture.shared_state(), fixture.hosts(), kBlocks);
  std::mutex mutex;
  std::condition_variable all_answered;
  std::vector<std::string> answers;
  for (int i = 0; i < kBlocks; ++i) {
    // Each save carries its own mark, saved-0 to saved-19, so a lost one can be named.
    auto payload = dto::Payload::parse("{" + context(R"(,"id":")" + groups[i] +
                                                     R"(","content":{"nodes":[],"mark":"saved-)" +
                                                     std::to_string(i) + R"("}})"));
    ASSERT_TRUE(payload);
    ASSERT_TRUE(dispatcher.dispatch("update_node_content", std::move(*payload), [&](Answer a) {
      // Answers may arrive on several threads at once, so they are collected under the lock. Their
      // order is left open, which does no harm because the expected texts are equal.
      std::lock_guard lock(mutex);
      answers.push_back(shown(a));
      all_answered.notify_all();
    }));
  }
  {
    std::unique_lock lock(mutex);
    // The callbacks refer to locals of this test, so it must not go on before the last answer is
    // in.
    all_answered.wait(lock, [&] { return answers.size() == kBlocks; });
  }
  EXPECT_EQ(answers, std::vector<std::string>(kBlocks, "null"));
  auto tree = fixture.call("get_node_tree", "{" + context("}"));
  ASSERT_TRUE(tree) << tree.error();
  // The closing quote belongs to the search text; without it saved-1 would also be found in
  // saved-10.
  for (int i = 0; i < kBlocks; ++i)
    EXPECT_THAT(*tree, HasSubstr(R"("mark":"saved-)" + std::to_string(i) + "\"")) << i;
}

TEST_F(NodeCommandsTest, ContentAbsentAndEmptyStayApart) {
  auto [block_id, group_id] = block();
  auto content_of = [&]() -> std::string {
    auto tree = fixture.call("get_node_tree", "{" + context("}"));
    std::smatch found;
    // The lazy match takes the first content after the group's id. The object pattern stops at the
    // first closing brace, so the contents tried here must not hold nested objects.
    const std::regex content(R"re("id":")re" + group_id + R"re(".*?"content":(null|\{[^}]*\}))re");
    if (!tree || !std::regex_search(*tree, found, content))
      return "(not found)";
    return found[1];
  };
  // The group was created with null content and got its type's default. Updating behaves
  // differently, as the cases below show: there null is stored as null.
  EXPECT_EQ(content_of(), R"({"nodes":[]})");
  // Each case stores something other than the one before it, from the default to null, {}, an
  // object and null again, so an update that did nothing would be noticed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"("content":null)", "null"},
      {R"("content":{})", "{}"},
      {R"("content":{"n":1.5,"s":"x"})", R"({"n":1.5,"s":"x"})"},
      {"", "null"},  // a missing key is absent content too
  };
  for (const auto& [argument, stored] : cases) {
    // For the missing key the comma is left out as well, which keeps the payload valid JSON.
    const std::string rest =
        R"(,"id":")" + group_id + "\"" + (argument.empty() ? std::string() : "," + argument) + "}";
    EXPECT_EQ(shown(fixture.call("update_node_content", "{" + context(rest))), "null") << argument;
    EXPECT_EQ(content_of(), stored) << argument;
  }
}

TEST_F(NodeCommandsTest, DefinitionsAnswerTheWholeTableInOrder) {
  auto answer = fixture.call("get_node_definitions", "{}");
  ASSERT_TRUE(answer) << answer.error();
  // Spells out the first two entries in full, which fixes the field order and shows that empty
  // lists and an empty default are written out, not dropped.
  EXPECT_THAT(*answer,
              ::testing::StartsWith(
                  R"([{"type":"urn:qd:node:wiki-block","label":"Wiki Block","icon":"layout",)"
                  R"("contextTypes":["wiki"],"allowedChildren":["urn:qd:node:wiki-content-group"],)"
                  R"("defaultContent":{}},{"type":"urn:qd:node:wiki-content-group",)"
                  R"("label":"Content Group","icon":"align-left","contextTypes":[],)"
                  R"("allowedChildren":[],"defaultContent":{"nodes":[]}},)"));
  std::size_t entries = 0;
  // An entry is counted by its opening brace and type key. Searching on from at + 1 steps past the
  // match just found; otherwise the loop would find it again without end.
  for (std::size_t at = answer->find(R"({"type":)"); at != std::string::npos;
       at = answer->find(R"({"type":)", at + 1))
    ++entries;
  // Compared with the table itself, so adding a node type at its end needs no change here.
  EXPECT_EQ(entries, service::nodes::definitions().size());
}

}  // namespace
}  // namespace commands::nodes
