#pragma once
// The fixed table of block and rich-text node types: labels and icons for the front end, where
// each type may stand at the root of a tree, which types may be its children, and the content a
// new node of the type starts with.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/go_any.h"
#include "service/context_type.h"

namespace service::nodes {

// One entry of the table. Types are whole URNs ("urn:qd:node:..."), compared byte for byte.
struct NodeDefinition {
  std::string type;
  std::string label;
  std::string icon;
  // Context words in which the type may be a root; absent, empty, or holding "*" admits every
  // context. Absent and empty are kept apart because the front end is shown either.
  std::optional<std::vector<std::string>> context_types;
  std::vector<std::string> allowed_children;
  gocompat::json::GoAnyMap default_content;  // sorted by key bytes

  friend bool operator==(const NodeDefinition&, const NodeDefinition&) = default;
};

// The whole table (37 entries) in its fixed order. Built by the first call anywhere in the
// process; later calls read it without locking. The view stays valid until the program ends.
// Thread-safe.
std::span<const NodeDefinition> definitions();

// The definition whose type equals `type` exactly, or null. Thread-safe.
const NodeDefinition* find_definition(std::string_view type);

// Whether a node of `definition`'s type may be a root of a tree in `context`. Pure.
bool allowed_in_context(const NodeDefinition& definition, ContextType context);

// The allowed children of `type` in table order; empty for a type without a definition.
// Thread-safe.
std::span<const std::string> allowed_children_of(std::string_view type);

// Builds a fresh copy of the table (the one-time initialisation uses it). Pure.
std::vector<NodeDefinition> build_definitions();

// The block definition of a context (icon "layout", rooted only in `context`, children only the
// content group) followed by its content group (label "Content Group", icon "align-left", a
// present empty context list, no children, default content {nodes: []}). Pure.
std::pair<NodeDefinition, NodeDefinition> context_pair(std::string_view block_type,
                                                       std::string_view block_label,
                                                       ContextType context,
                                                       std::string_view content_group_type);

// A definition from its parts; `defaults` are collected into the sorted map, a later pair of the
// same name winning. An absent `context_types` stays absent, a present one (even empty) present.
// Pure.
NodeDefinition new_definition(std::string_view type, std::string_view label, std::string_view icon,
                              std::optional<std::vector<std::string>> context_types,
                              std::vector<std::string> allowed_children,
                              std::vector<std::pair<std::string, gocompat::json::GoAny>> defaults);

}  // namespace service::nodes
