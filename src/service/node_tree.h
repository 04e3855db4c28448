#pragma once
// The block tree of an owner of written content: creating nodes at a place or after another
// node, replacing a node's content, moving and deleting nodes, and reading the flat list back as
// a nested tree.
//
// Every change reads the owner's whole list, changes it in memory and writes it back while
// holding the owner's lock (nodes::lock_owner), so concurrent changes of one owner, even of
// different nodes, all survive. Attachment references follow content only once the list holding
// it was written. All operations are safe from any number of threads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/content_map.h"
#include "service/context_type.h"
#include "service/service.h"
#include "service/service_error.h"
#include "store/records.h"

namespace service::nodes {

struct CreateNodeRequest {
  std::string type;
  std::optional<std::string> parent_id;  // absent: a root
  std::string context_id;
  ContextType context_type = ContextType::Wiki;
  // Absent takes the type's default content; a present empty map stays empty.
  gocompat::json::ContentMap content;
  std::int64_t position = -1;  // negative: after the last sibling
};

// Creates a node as the request says and returns it as written. Refusals, in this order:
// "unknown node type: {type}", "node type {type} is not allowed as root in context {word}" (both
// before the list is read), "parent node not found: {parentId}",
// "node type {type} is not allowed as child of {parent type}". Only a negative position is
// computed (one past the siblings' greatest, at least 0); no other node moves.
ServiceResult<domain::Node> create(const Service& service, const CreateNodeRequest& request);

// Creates a node of `node_type` right after `after_id` among its siblings, raising the siblings
// at or past the new place by one. Refusals: "unknown node type: {type}",
// "node not found: {id}", and for a root anchor the root rule. Under a parent no type rule
// applies.
ServiceResult<domain::Node> create_after(const Service& service, std::string_view context_id,
                                         ContextType context_type, std::string_view after_id,
                                         std::string_view node_type);

// Replaces the node's content (absent is stored as null); "not found" when no node has the id.
// For a content group, attachment references are brought in step after the write succeeded;
// an attachment another block of the owner still embeds keeps its reference.
ServiceResult<void> update_content(const Service& service, std::string_view context_id,
                                   ContextType context_type, std::string_view node_id,
                                   gocompat::json::ContentMap content);

// Gives the node a new parent (absent: a root) and position, stored as given. "not found" when
// no node has the id; "a node cannot be moved under itself or its descendants" for a parent in
// its own subtree. A parent id that no node carries is stored as given.
ServiceResult<void> move_node(const Service& service, std::string_view context_id,
                              ContextType context_type, std::string_view node_id,
                              std::optional<std::string> new_parent_id, std::int64_t position);

// Deletes the node and everything below it; an id no node has still rewrites the list.
ServiceResult<void> remove(const Service& service, std::string_view context_id,
                           ContextType context_type, std::string_view node_id);

// The roots, sorted by position (stable on stored order), each with its nested children sorted
// the same way. Orphans and parent cycles are left out; children of an id that several nodes
// carry hang under the last of them. Non-recursive.
ServiceResult<std::vector<domain::Node>> get_tree(const Service& service,
                                                  std::string_view context_id,
                                                  ContextType context_type);

// Makes sure the wiki page or meeting note exists (see ensure_context_record), under the owner
// lock so two first edits cannot both create it.
ServiceResult<void> ensure_context(const Service& service, std::string_view context_id,
                                   ContextType context_type, std::string_view project_id);

// The id and every id below it, in the order repeated passes over `nodes` find them. Pure.
std::vector<std::string> subtree_ids(std::string_view node_id,
                                     const std::vector<domain::Node>& nodes);

}  // namespace service::nodes
