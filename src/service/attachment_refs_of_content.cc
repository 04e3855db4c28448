/*
 * Finds the attachment ids embedded in decoded JSON content and turns a change of that content
 * into add and remove calls on the attachment store. Block content and message bodies share one
 * iterative walk, which differs only in the key that holds children and in the type word of an
 * embed. For blocks, the ids before and after are compared as sets, so order and repeats make no
 * calls. For messages, the ids stay a plain list and the caller decides which of them to add or
 * remove. No state is kept between calls.
 */
#include "service/attachment_refs_of_content.h"

#include <cstdio>

#include "service/codec/task.h"

namespace service::nodes {
namespace {

using gocompat::json::GoAny;
using gocompat::json::GoAnyArray;
using gocompat::json::GoAnyMap;

// Matched as whole strings, so the content of any other block type, the stand-up group included,
// is left out of embeds_of_other_blocks.
constexpr std::string_view kContentGroups[] = {
    "urn:qd:node:wiki-content-group", "urn:qd:node:meeting-content-group",
    "urn:qd:node:task-content-group", "urn:qd:node:project-content-group"};

// The id is a view that need not end in a null byte, so it is printed with an explicit length,
// which printf takes as an int. The thread helpers below reach this function as nodes::report
// because the unnamed namespace sits inside service::nodes.
void report(const char* step, std::string_view id, const AttachmentReferenceError& error) {
  std::fprintf(stderr, "attachments: %s %.*s: %s\n", step, static_cast<int>(id.size()), id.data(),
               error.display().c_str());
}

}  // namespace

bool is_content_group(std::string_view node_type) {
  for (std::string_view group : kContentGroups) {
    if (group == node_type)
      return true;
  }
  return false;
}

std::optional<std::string> attachment_id_of(const GoAnyMap& object) {
  auto attrs = object.find("attrs");
  if (attrs == object.end())
    return std::nullopt;
  // A null pointer here means "attrs" holds something other than an object, such as an array, and
  // the embed then has no id.
  const GoAnyMap* members = attrs->second.as_object();
  if (members == nullptr)
    return std::nullopt;
  auto id = members->find("attachmentId");
  if (id == members->end())
    return std::nullopt;
  const std::string* text = id->second.as_string();
  // A number such as 7 and an empty text both count as no id, so the store is not called for
  // either.
  if (text == nullptr || text->empty())
    return std::nullopt;
  return *text;
}

std::vector<std::string> embed_walk(const GoAnyArray& start, std::string_view child_key,
                                    std::string_view wanted_type) {
  std::vector<std::string> out;
  // Holds pointers into the caller's tree, which stay valid because nothing here changes it. Using
  // a vector instead of recursion keeps deep nesting off the call stack.
  std::vector<const GoAny*> stack;
  // Pushed in reverse so that the first element is popped first, which gives document order.
  for (auto it = start.rbegin(); it != start.rend(); ++it)
    stack.push_back(&*it);
  while (!stack.empty()) {
    const GoAny* value = stack.back();
    stack.pop_back();
    const GoAnyMap* object = value->as_object();
    if (object == nullptr)
      continue;
    auto children = object->find(child_key);
    // Children are pushed before the type is looked at, because the checks below skip to the next
    // value. A paragraph, or an object without a type, still has its children walked this way. An
    // embed's own id is appended before its children are popped, so x with child y gives x, y.
    if (children != object->end()) {
      if (const GoAnyArray* array = children->second.as_array()) {
        for (auto it = array->rbegin(); it != array->rend(); ++it)
          stack.push_back(&*it);
      }
    }
    auto type = object->find("type");
    if (type == object->end())
      continue;
    const std::string* word = type->second.as_string();
    if (word == nullptr || *word != wanted_type)
      continue;
    if (auto id = attachment_id_of(*object))
      out.push_back(std::move(*id));
  }
  return out;
}

std::set<std::string, std::less<>> content_embeds(const gocompat::json::ContentMap& content) {
  std::set<std::string, std::less<>> out;
  if (!content)
    return out;
  auto nodes = content->find("nodes");
  if (nodes == content->end())
    return out;
  const GoAnyArray* array = nodes->second.as_array();
  if (array == nullptr)
    return out;
  // The set drops repeats and sorts: embeds b, a, b come out as a, b.
  for (std::string& id : embed_walk(*array, "children", "urn:qd:node:rtt:attachment-embed"))
    out.insert(std::move(id));
  return out;
}

std::vector<std::string> content_embed_ids(const gocompat::json::ContentMap& first,
                                           const gocompat::json::ContentMap& second) {
  // A one-way difference: with {a, b} first and {b, c, d} second the result is c, d. Swapping the
  // arguments gives a, which is how sync_embed_refs finds the ids to remove.
  std::set<std::string, std::less<>> before = content_embeds(first);
  std::vector<std::string> out;
  for (const std::string& id : content_embeds(second)) {
    if (!before.contains(id))
      out.push_back(id);
  }
  return out;
}

std::set<std::string, std::less<>> embeds_of_other_blocks(const domain::NodeList& nodes,
                                                          std::size_t except) {
  std::set<std::string, std::less<>> out;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // Entries are tested for null before their type is read. Only the entries of this list are
    // looked at, not their children.
    if (i == except || !nodes[i] || !is_content_group(nodes[i]->type))
      continue;
    out.merge(content_embeds(nodes[i]->content));
  }
  return out;
}

void sync_embed_refs(AttachmentReferences& references,
                     const gocompat::json::ContentMap& old_content,
                     const gocompat::json::ContentMap& new_content, ContextType context_type,
                     std::string_view context_id,
                     const std::set<std::string, std::less<>>& still_embedded) {
  // Adds run before removes. Going from {a, b} to {b, c} calls add for c, then remove for a, and
  // nothing for b.
  for (const std::string& id : content_embed_ids(old_content, new_content)) {
    if (auto added = references.add(id, context_type, context_id); !added)
      report("AddReference", id, added.error());
  }
  for (const std::string& id : content_embed_ids(new_content, old_content)) {
    // References are held per owner, not per block, so removing one that a sibling block still
    // needs could leave the attachment without references, and the store would delete it.
    if (still_embedded.contains(id))
      continue;
    if (auto removed = references.remove(id, context_type, context_id); !removed)
      report("RemoveReference", id, removed.error());
  }
}

}  // namespace service::nodes

namespace service::threads {

std::vector<std::string> message_embed_ids(std::string_view body) {
  // Text that does not decode, such as plain words, yields no ids. The decoded value is local,
  // which is fine because the walk returns copies of the ids.
  auto value = service::codec::go_any::decode(body);
  if (!value)
    return {};
  const gocompat::json::GoAnyMap* object = value->as_object();
  if (object == nullptr)
    return {};
  auto content = object->find("content");
  if (content == object->end())
    return {};
  const gocompat::json::GoAnyArray* array = content->second.as_array();
  if (array == nullptr)
    return {};
  return nodes::embed_walk(*array, "content", "attachmentEmbed");
}

void add_embed_refs(AttachmentReferences& references, std::span<const std::string> ids,
                    ContextType context_type, std::string_view context_id) {
  // Repeated ids are passed on as they come; add leaves an already recorded reference as it is.
  for (const std::string& id : ids) {
    if (auto added = references.add(id, context_type, context_id); !added)
      nodes::report("AddReference", id, added.error());
  }
}

void remove_embed_refs(AttachmentReferences& references, std::span<const std::string> ids,
                       ContextType context_type, std::string_view context_id) {
  // There is no check for ids still in use here, so the caller must leave out those the context
  // continues to show.
  for (const std::string& id : ids) {
    if (auto removed = references.remove(id, context_type, context_id); !removed)
      nodes::report("RemoveReference", id, removed.error());
  }
}

}  // namespace service::threads
