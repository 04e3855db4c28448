/*
 * Checks the node type table against a literal copy of its expected contents, then checks the
 * functions that read or build definitions. The literal rows give each type's position, label,
 * icon, root rule, number of children and default content, while the order of the children is
 * compared separately for chosen types. Definitions built by hand cover cases the table does not
 * contain, such as a "*" among other context words or a default given twice. The tests share the
 * one process-wide table and change only their own copies, so they can run in any order.
 */
#include "service/node_types.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace service::nodes {
namespace {

// Turns default content into JSON text, so one string comparison covers names, values and value
// types. The map is sorted by key bytes, so expected strings must list their keys in that order.
// EXPECT_TRUE is used because an ASSERT_ macro cannot return from a function with a result.
std::string json_of(const gocompat::json::GoAnyMap& map) {
  std::string out;
  EXPECT_TRUE(gocompat::json::append_go_any_map(out, map).has_value());
  return out;
}

// Roots: "any" = absent list, "empty" = present empty list, else the one word.
struct Row {
  const char* type;
  const char* label;
  const char* icon;
  const char* roots;
  // Only the number of children; which ones and in what order is compared in
  // ChildListsInTheirOrder.
  std::size_t children;
  // Compact JSON compared as text, so spacing and key order count: "lastName" stands before
  // "name".
  const char* defaults;
};

// Rows are matched to the table by index, so a new type needs its row at the same position here,
// and the total at the end of ConcurrentFirstCallsSeeOneTable must grow with it.
const Row kTable[] = {
    {"urn:qd:node:wiki-block", "Wiki Block", "layout", "wiki", 1, "{}"},
    {"urn:qd:node:wiki-content-group", "Content Group", "align-left", "empty", 0,
     R"({"nodes":[]})"},
    {"urn:qd:node:standup-block", "Standup Block", "layout", "standup", 1, "{}"},
    {"urn:qd:node:standup-content-group", "Content Group", "align-left", "empty", 0,
     R"({"nodes":[]})"},
    {"urn:qd:node:meeting-block", "Meeting Block", "layout", "meeting", 1, "{}"},
    {"urn:qd:node:meeting-content-group", "Content Group", "align-left", "empty", 0,
     R"({"nodes":[]})"},
    {"urn:qd:node:task-block", "Task Block", "layout", "task", 1, "{}"},
    {"urn:qd:node:task-content-group", "Content Group", "align-left", "empty", 0,
     R"({"nodes":[]})"},
    {"urn:qd:node:project-block", "Project Block", "layout", "project", 1, "{}"},
    {"urn:qd:node:project-content-group", "Content Group", "align-left", "empty", 0,
     R"({"nodes":[]})"},
    {"urn:qd:node:text", "Text", "type", "any", 4, R"({"body":""})"},
    {"urn:qd:node:heading", "Heading", "heading", "any", 2, R"({"level":2,"text":""})"},
    {"urn:qd:node:checklist", "Checklist Item", "check", "any", 0,
     R"({"checked":false,"label":""})"},
    {"urn:qd:node:radiobutton", "Y/N", "toggle-left", "any", 0,
     R"({"label":"","options":["Yes","No"],"selected":null})"},
    {"urn:qd:node:rtt:paragraph", "Paragraph", "align-left", "any", 12, "{}"},
    {"urn:qd:node:rtt:heading", "Heading", "heading", "any", 12, R"({"level":2})"},
    {"urn:qd:node:rtt:text", "Text", "type", "any", 0, R"({"marks":[],"text":""})"},
    {"urn:qd:node:rtt:bullet-list", "Bullet List", "list", "any", 1, "{}"},
    {"urn:qd:node:rtt:ordered-list", "Ordered List", "list-ordered", "any", 1, R"({"start":1})"},
    {"urn:qd:node:rtt:list-item", "List Item", "list", "any", 9, "{}"},
    {"urn:qd:node:rtt:blockquote", "Blockquote", "quote", "any", 9, "{}"},
    {"urn:qd:node:rtt:code-block", "Code Block", "code", "any", 1, R"({"language":""})"},
    {"urn:qd:node:rtt:hard-break", "Hard Break", "corner-down-left", "any", 0, "{}"},
    {"urn:qd:node:rtt:horizontal-rule", "Horizontal Rule", "minus", "any", 0, "{}"},
    {"urn:qd:node:rtt:todo-list", "Checklist", "list-checks", "any", 1, "{}"},
    {"urn:qd:node:rtt:todo-item", "Checklist item", "square", "any", 1, R"({"checked":false})"},
    {"urn:qd:node:rtt:meeting-mention", "Meeting Mention", "calendar", "any", 0,
     R"({"id":"","title":""})"},
    {"urn:qd:node:rtt:actor-mention", "Actor Mention", "user", "any", 0,
     R"({"id":"","lastName":"","name":""})"},
    {"urn:qd:node:rtt:deadline-mention", "Deadline Mention", "alarm-clock", "any", 0,
     R"({"date":"","id":"","name":""})"},
    {"urn:qd:node:rtt:reminder-mention", "Reminder Mention", "bell", "any", 0,
     R"({"dismissed":false,"id":"","message":"","triggerAt":""})"},
    {"urn:qd:node:rtt:markdown-file", "Markdown file", "file-text", "any", 0, R"({"path":""})"},
    {"urn:qd:node:rtt:link-preview", "Link Preview", "link", "any", 0,
     R"({"previewType":"","status":"","subtitle":"","title":"","url":""})"},
    {"urn:qd:node:rtt:link-chip", "Link Chip", "link", "any", 0, R"({"url":""})"},
    {"urn:qd:node:rtt:wiki-mention", "Wiki Mention", "file-text", "any", 0,
     R"({"id":"","title":""})"},
    {"urn:qd:node:rtt:task-mention", "Task Mention", "check-square", "any", 0,
     R"({"id":"","title":""})"},
    {"urn:qd:node:rtt:topic-mention", "Topic Mention", "message-circle", "any", 0,
     R"({"id":"","name":""})"},
    {"urn:qd:node:question", "Question", "help-circle", "topic", 0,
     R"({"conclusion":"","question":"","thread":[]})"},
};

TEST(NodeTypes, TableHoldsEveryTypeInOrder) {
  auto table = definitions();
  // Fatal, because the loop below indexes kTable with the table's own positions and a longer table
  // would read past its end.
  ASSERT_EQ(table.size(), std::size(kTable));
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Row& row = kTable[i];
    const NodeDefinition& d = table[i];
    SCOPED_TRACE(row.type);
    EXPECT_EQ(d.type, row.type);
    EXPECT_EQ(d.label, row.label);
    EXPECT_EQ(d.icon, row.icon);
    // Copied into a string so that == compares the text; on the bare pointer it would compare
    // addresses.
    std::string roots(row.roots);
    if (roots == "any") {
      EXPECT_FALSE(d.context_types.has_value());
    } else if (roots == "empty") {
      // Fatal, since the next line dereferences the optional.
      ASSERT_TRUE(d.context_types.has_value());
      EXPECT_TRUE(d.context_types->empty());
    } else {
      // An absent optional is unequal to every vector, so this also fails when the list is
      // missing.
      EXPECT_EQ(d.context_types, std::vector<std::string>{roots});
    }
    EXPECT_EQ(d.allowed_children.size(), row.children);
    EXPECT_EQ(json_of(d.default_content), row.defaults);
  }
}

TEST(NodeTypes, ChildListsInTheirOrder) {
  // The twelve children shared by paragraph and rich-text heading. The last, attachment-embed, is
  // allowed as a child although it has no definition of its own, as LookupIsExact confirms.
  const std::vector<std::string> inline_list = {"urn:qd:node:rtt:text",
                                                "urn:qd:node:rtt:hard-break",
                                                "urn:qd:node:rtt:meeting-mention",
                                                "urn:qd:node:rtt:actor-mention",
                                                "urn:qd:node:rtt:deadline-mention",
                                                "urn:qd:node:rtt:reminder-mention",
                                                "urn:qd:node:rtt:link-preview",
                                                "urn:qd:node:rtt:link-chip",
                                                "urn:qd:node:rtt:wiki-mention",
                                                "urn:qd:node:rtt:task-mention",
                                                "urn:qd:node:rtt:topic-mention",
                                                "urn:qd:node:rtt:attachment-embed"};
  const std::vector<std::string> block_list = {
      "urn:qd:node:rtt:paragraph",       "urn:qd:node:rtt:heading",
      "urn:qd:node:rtt:bullet-list",     "urn:qd:node:rtt:ordered-list",
      "urn:qd:node:rtt:blockquote",      "urn:qd:node:rtt:code-block",
      "urn:qd:node:rtt:horizontal-rule", "urn:qd:node:rtt:markdown-file",
      "urn:qd:node:rtt:todo-list"};
  // std::span has no operator==, so the view is copied into a vector for the comparison.
  auto as_vector = [](std::span<const std::string> s) {
    return std::vector<std::string>(s.begin(), s.end());
  };
  EXPECT_EQ(as_vector(allowed_children_of("urn:qd:node:rtt:paragraph")), inline_list);
  EXPECT_EQ(as_vector(allowed_children_of("urn:qd:node:rtt:heading")), inline_list);
  EXPECT_EQ(as_vector(allowed_children_of("urn:qd:node:rtt:list-item")), block_list);
  EXPECT_EQ(as_vector(allowed_children_of("urn:qd:node:rtt:blockquote")), block_list);
  EXPECT_EQ(as_vector(allowed_children_of("urn:qd:node:text")),
            (std::vector<std::string>{"urn:qd:node:text", "urn:qd:node:heading",
                                      "urn:qd:node:checklist", "urn:qd:node:radiobutton"}));
  EXPECT_EQ(as_vector(allowed_children_of("urn:qd:node:wiki-block")),
            std::vector<std::string>{"urn:qd:node:wiki-content-group"});
  // An unknown type yields an empty view, the same answer as for a known type without children;
  // only find_definition tells the two apart.
  EXPECT_TRUE(allowed_children_of("urn:qd:node:nothing").empty());
}

TEST(NodeTypes, LookupIsExact) {
  // Near misses of a real type: other case, a trailing space, a missing last letter, a missing
  // prefix and the empty string. The first entry is the allowed child without a definition.
  for (const char* type : {"urn:qd:node:rtt:attachment-embed", "urn:qd:node:Text",
                           "urn:qd:node:text ", "urn:qd:node:tex", "", "text"}) {
    EXPECT_EQ(find_definition(type), nullptr) << type;
  }
  const NodeDefinition* text = find_definition("urn:qd:node:text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->label, "Text");
}

TEST(NodeTypes, RootRule) {
  constexpr ContextType kAll[] = {ContextType::Wiki,    ContextType::Meeting, ContextType::Task,
                                  ContextType::Project, ContextType::Topic,   ContextType::Standup};
  struct Case {
    const char* type;
    // The exact set of contexts admitted; those left out must be refused.
    std::set<ContextType> allowed;
  };
  const std::set<ContextType> every(std::begin(kAll), std::end(kAll));
  // The content group has a present but empty list and the text node an absent one, and both must
  // admit every context.
  const Case cases[] = {
      {"urn:qd:node:wiki-block", {ContextType::Wiki}},
      {"urn:qd:node:standup-block", {ContextType::Standup}},
      {"urn:qd:node:meeting-content-group", every},
      {"urn:qd:node:text", every},
      {"urn:qd:node:rtt:paragraph", every},
      {"urn:qd:node:question", {ContextType::Topic}},
  };
  for (const Case& c : cases) {
    const NodeDefinition* d = find_definition(c.type);
    ASSERT_NE(d, nullptr) << c.type;
    // Each pair is checked in both directions: for the question type, Topic must give true and the
    // other five contexts false.
    for (ContextType context : kAll)
      EXPECT_EQ(allowed_in_context(*d, context), c.allowed.contains(context))
          << c.type << " in " << context_type::word(context);
  }
  // The "*" stands after another word, so the whole list has to be searched before a context is
  // refused.
  NodeDefinition star =
      new_definition("x", "X", "i", std::vector<std::string>{"wiki", "*"}, {}, {});
  // Matching is by case, so "Wiki" does not admit even the wiki context, and a non-empty list that
  // matches nothing does not fall back to admitting all.
  NodeDefinition other = new_definition("x", "X", "i", std::vector<std::string>{"Wiki"}, {}, {});
  for (ContextType context : kAll) {
    EXPECT_TRUE(allowed_in_context(star, context));
    EXPECT_FALSE(allowed_in_context(other, context));
  }
}

TEST(NodeTypes, NewDefinitionKeepsAbsentApartAndLaterDefaultWins) {
  NodeDefinition absent = new_definition("t", "T", "i", std::nullopt, {}, {});
  NodeDefinition empty = new_definition("t", "T", "i", std::vector<std::string>{}, {}, {});
  EXPECT_FALSE(absent.context_types.has_value());
  ASSERT_TRUE(empty.context_types.has_value());
  // Equality keeps the two apart even though allowed_in_context treats them alike, because the
  // front end is shown the difference.
  EXPECT_NE(absent, empty);
  // The pairs are taken in order: b becomes 1, a becomes 2, then b is overwritten with 3. The
  // result is sorted by name, not by order of arrival.
  NodeDefinition twice = new_definition("t", "T", "i", std::nullopt, {},
                                        {{"b", gocompat::json::GoAny(1.0)},
                                         {"a", gocompat::json::GoAny(2.0)},
                                         {"b", gocompat::json::GoAny(3.0)}});
  EXPECT_EQ(json_of(twice.default_content), R"({"a":2,"b":3})");
}

TEST(NodeTypes, CallersCopiesLeaveTheTableAlone) {
  NodeDefinition copy = *find_definition("urn:qd:node:radiobutton");
  // Replaces a value in the copied map only; if the copy shared its map with the table, the lookup
  // below would show "changed".
  copy.default_content["options"] = gocompat::json::GoAny("changed");
  EXPECT_EQ(json_of(find_definition("urn:qd:node:radiobutton")->default_content),
            R"({"label":"","options":["Yes","No"],"selected":null})");
}

TEST(NodeTypes, ConcurrentFirstCallsSeeOneTable) {
  // Sized before the threads start, so the elements never move and each thread writes only its own
  // one. No lock is needed, and the values are read only after the joins.
  std::vector<const NodeDefinition*> seen(16);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = definitions().data(); });
  for (auto& t : threads)
    t.join();
  // Equal addresses show that all the threads were given the same storage, not tables that merely
  // have equal contents.
  for (const NodeDefinition* p : seen)
    EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(definitions().size(), 37u);
}

}  // namespace
}  // namespace service::nodes
