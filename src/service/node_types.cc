/*
 * Builds one fixed table of node types and answers what may stand where. An entry joins a type
 * name with its label, icon, root contexts, allowed child types and default content.
 * build_definitions fills the table through small helpers, definitions builds it on first use, and
 * the lookups below read from it. Two kinds of empty list mean opposite things: no contexts means
 * the type may be a root anywhere, no children means it takes none. Pointers and spans handed out
 * refer into the table and stay valid until the program ends.
 */
#include "service/node_types.h"

#include <algorithm>

namespace service::nodes {
namespace {

using gocompat::json::GoAny;
using gocompat::json::GoAnyArray;
using Defaults = std::vector<std::pair<std::string, GoAny>>;
using Types = std::vector<std::string>;

constexpr std::string_view kPrefix = "urn:qd:node:";

// Lets the table use short names: text becomes urn:qd:node:text.
std::string urn(std::string_view name) {
  std::string out(kPrefix);
  out.append(name);
  return out;
}

Types urns(std::initializer_list<std::string_view> names) {
  Types out;
  out.reserve(names.size());
  for (std::string_view name : names)
    out.push_back(urn(name));
  return out;
}

GoAny text() {
  return GoAny(std::string());
}
// Numbers are held as double, yet a whole value such as 2 is written to JSON as 2.
GoAny number(double value) {
  return GoAny(value);
}
GoAny flag(bool value) {
  return GoAny(value);
}
// Wraps an array without elements, so the default is [] and not null.
GoAny empty_array() {
  return GoAny(GoAnyArray{});
}

// Shared by rtt:paragraph and rtt:heading. A name in this list permits a child but does not define
// it: a type also needs its own entry in build_definitions before a node of it can be created.
Types inline_children() {
  return urns({"rtt:text", "rtt:hard-break", "rtt:meeting-mention", "rtt:actor-mention",
               "rtt:deadline-mention", "rtt:reminder-mention", "rtt:link-preview", "rtt:link-chip",
               "rtt:wiki-mention", "rtt:task-mention", "rtt:topic-mention",
               "rtt:attachment-embed"});
}

// Shared by list items and blockquotes. As the lists are in it too, a bullet list may hold a list
// item that holds another bullet list, with no limit on depth set here.
Types block_children() {
  return urns({"rtt:paragraph", "rtt:heading", "rtt:bullet-list", "rtt:ordered-list",
               "rtt:blockquote", "rtt:code-block", "rtt:horizontal-rule", "rtt:markdown-file",
               "rtt:todo-list"});
}

// Types without a root restriction.
NodeDefinition free(std::string_view name, std::string_view label, std::string_view icon,
                    Types children, Defaults defaults) {
  // No context list at all, which allowed_in_context takes as permission for every context.
  return new_definition(urn(name), label, icon, std::nullopt, std::move(children),
                        std::move(defaults));
}

}  // namespace

// Makes a block that may be a root only in its own context and takes only its content group as a
// child. Both type names are expected in full, with the prefix, unlike the short names that free
// takes.
std::pair<NodeDefinition, NodeDefinition> context_pair(std::string_view block_type,
                                                       std::string_view block_label,
                                                       ContextType context,
                                                       std::string_view content_group_type) {
  NodeDefinition block = new_definition(block_type, block_label, "layout",
                                        Types{std::string(context_type::word(context))},
                                        Types{std::string(content_group_type)}, {});
  // The group has an empty context list, so the root rule does not hold it back anywhere. It takes
  // no child nodes; its content starts with an empty nodes array instead.
  NodeDefinition group = new_definition(content_group_type, "Content Group", "align-left", Types{},
                                        {}, Defaults{{"nodes", empty_array()}});
  return {std::move(block), std::move(group)};
}

NodeDefinition new_definition(std::string_view type, std::string_view label, std::string_view icon,
                              std::optional<std::vector<std::string>> context_types,
                              std::vector<std::string> allowed_children, Defaults defaults) {
  NodeDefinition out;
  out.type = std::string(type);
  out.label = std::string(label);
  out.icon = std::string(icon);
  out.context_types = std::move(context_types);
  out.allowed_children = std::move(allowed_children);
  // If a name occurs twice among the defaults, the later value wins. The values are moved out of
  // the parameter, which is the function's own copy.
  for (auto& [name, value] : defaults)
    out.default_content.insert_or_assign(name, std::move(value));
  return out;
}

std::vector<NodeDefinition> build_definitions() {
  std::vector<NodeDefinition> out;
  // Five pairs make 10 entries, 26 come through free and one is question, 37 together. It only
  // reserves room, so another number would change allocations and not the result.
  out.reserve(37);
  constexpr ContextType kPairs[] = {ContextType::Wiki, ContextType::Standup, ContextType::Meeting,
                                    ContextType::Task, ContextType::Project};
  for (ContextType context : kPairs) {
    std::string word(context_type::word(context));
    std::string label = word;
    // Turns wiki into Wiki for the label "Wiki Block". The arithmetic holds for a word that begins
    // with a lower-case ASCII letter, so a new context word must do so too.
    label[0] = static_cast<char>(label[0] - 'a' + 'A');
    label += " Block";
    auto [block, group] =
        context_pair(urn(word + "-block"), label, context, urn(word + "-content-group"));
    out.push_back(std::move(block));
    out.push_back(std::move(group));
  }

  out.push_back(free("text", "Text", "type", urns({"text", "heading", "checklist", "radiobutton"}),
                     {{"body", text()}}));
  out.push_back(free("heading", "Heading", "heading", urns({"text", "checklist"}),
                     {{"level", number(2)}, {"text", text()}}));
  out.push_back(free("checklist", "Checklist Item", "check", {},
                     {{"checked", flag(false)}, {"label", text()}}));
  // The key selected is present with null from the start, so a new node shows that no option is
  // chosen instead of lacking the field.
  out.push_back(free("radiobutton", "Y/N", "toggle-left", {},
                     {{"label", text()},
                      {"options", GoAny(GoAnyArray{GoAny("Yes"), GoAny("No")})},
                      {"selected", GoAny(nullptr)}}));
  out.push_back(free("rtt:paragraph", "Paragraph", "align-left", inline_children(), {}));
  // Separate from the plain heading above: that one keeps its words in a text field, while this
  // one has just a level and takes its words as inline children.
  out.push_back(
      free("rtt:heading", "Heading", "heading", inline_children(), {{"level", number(2)}}));
  out.push_back(free("rtt:text", "Text", "type", {}, {{"marks", empty_array()}, {"text", text()}}));
  out.push_back(free("rtt:bullet-list", "Bullet List", "list", urns({"rtt:list-item"}), {}));
  out.push_back(free("rtt:ordered-list", "Ordered List", "list-ordered", urns({"rtt:list-item"}),
                     {{"start", number(1)}}));
  out.push_back(free("rtt:list-item", "List Item", "list", block_children(), {}));
  out.push_back(free("rtt:blockquote", "Blockquote", "quote", block_children(), {}));
  out.push_back(
      free("rtt:code-block", "Code Block", "code", urns({"rtt:text"}), {{"language", text()}}));
  out.push_back(free("rtt:hard-break", "Hard Break", "corner-down-left", {}, {}));
  out.push_back(free("rtt:horizontal-rule", "Horizontal Rule", "minus", {}, {}));
  out.push_back(free("rtt:todo-list", "Checklist", "list-checks", urns({"rtt:todo-item"}), {}));
  out.push_back(free("rtt:todo-item", "Checklist item", "square", urns({"rtt:paragraph"}),
                     {{"checked", flag(false)}}));
  out.push_back(free("rtt:meeting-mention", "Meeting Mention", "calendar", {},
                     {{"id", text()}, {"title", text()}}));
  out.push_back(free("rtt:actor-mention", "Actor Mention", "user", {},
                     {{"id", text()}, {"lastName", text()}, {"name", text()}}));
  out.push_back(free("rtt:deadline-mention", "Deadline Mention", "alarm-clock", {},
                     {{"date", text()}, {"id", text()}, {"name", text()}}));
  out.push_back(free(
      "rtt:reminder-mention", "Reminder Mention", "bell", {},
      {{"dismissed", flag(false)}, {"id", text()}, {"message", text()}, {"triggerAt", text()}}));
  out.push_back(free("rtt:markdown-file", "Markdown file", "file-text", {}, {{"path", text()}}));
  out.push_back(free("rtt:link-preview", "Link Preview", "link", {},
                     {{"previewType", text()},
                      {"status", text()},
                      {"subtitle", text()},
                      {"title", text()},
                      {"url", text()}}));
  out.push_back(free("rtt:link-chip", "Link Chip", "link", {}, {{"url", text()}}));
  out.push_back(free("rtt:wiki-mention", "Wiki Mention", "file-text", {},
                     {{"id", text()}, {"title", text()}}));
  out.push_back(free("rtt:task-mention", "Task Mention", "check-square", {},
                     {{"id", text()}, {"title", text()}}));
  out.push_back(free("rtt:topic-mention", "Topic Mention", "message-circle", {},
                     {{"id", text()}, {"name", text()}}));
  // Goes past free because it has a root restriction: topic is the one context where a question
  // may be a root, so it is refused as a root of a wiki page.
  out.push_back(
      new_definition(urn("question"), "Question", "help-circle", Types{"topic"}, {},
                     {{"conclusion", text()}, {"question", text()}, {"thread", empty_array()}}));
  return out;
}

std::span<const NodeDefinition> definitions() {
  // A function-local static: built exactly once, later readers wait for it and then read it
  // without a lock. It is never freed before the program ends.
  static const std::vector<NodeDefinition>* const table =
      new std::vector<NodeDefinition>(build_definitions());
  return *table;
}

// Needs the full name in the exact case; text without the prefix finds nothing. An unknown type
// gives null, which callers must check before use.
const NodeDefinition* find_definition(std::string_view type) {
  for (const NodeDefinition& definition : definitions()) {
    // The names share their first twelve characters, so comparing lengths first can spare walking
    // through that common part; the outcome is the same without it.
    if (definition.type.size() == type.size() && definition.type == type)
      return &definition;
  }
  return nullptr;
}

// Decides about roots. The list of question holds just topic, so Wiki gives false; the list of the
// wiki block holds wiki, so Wiki gives true. An entry of * matches every context.
bool allowed_in_context(const NodeDefinition& definition, ContextType context) {
  if (!definition.context_types || definition.context_types->empty())
    return true;
  std::string_view word = context_type::word(context);
  return std::ranges::any_of(*definition.context_types, [&](const std::string& entry) {
    return entry == "*" || entry == word;
  });
}

// An unknown type gives the same empty span as a known type without children, so both refuse a
// child, and a caller that must tell them apart has to use find_definition.
std::span<const std::string> allowed_children_of(std::string_view type) {
  const NodeDefinition* definition = find_definition(type);
  if (definition == nullptr)
    return {};
  return definition->allowed_children;
}

}  // namespace service::nodes
