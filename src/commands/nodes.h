#pragma once
// The bodies of the node commands: the block trees of every owner of written content. Each
// body parses the context-type word before anything else (nothing is read or written for a word
// that is no context type), turns an empty parent id into a root, and hands everything else to
// the node-tree operations unchanged. Those hold the owner's lock across read, change and write,
// so overlapping changes of one tree, even of different blocks, all survive. Safe from any
// thread.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_result.h"
#include "dto/content_arguments.h"
#include "dto/content_records.h"
#include "json/content_map.h"
#include "service/context_type.h"
#include "service/service.h"

namespace commands::nodes {

using dto::content::CreateNodeRequestDto;
using dto::content::NodeDefinitionDto;
using dto::content::NodeDto;

// The context whose word equals `word` exactly (case-sensitive), or
// "unknown context type: {word}" with the word as received. Pure.
CommandResult<service::ContextType> parse_context_type(std::string_view word);

// The roots of the context's tree, each with its children nested, in position order.
CommandResult<std::vector<NodeDto>> get_node_tree(const service::Service& services,
                                                  std::string_view context_id,
                                                  std::string_view context_type);

// The node-type table in its fixed order. Never fails.
CommandResult<std::vector<NodeDefinitionDto>> get_node_definitions();

// Writes a minimal wiki page or meeting note for the context when none exists.
CommandResult<void> ensure_node_context(const service::Service& services,
                                        std::string_view context_id, std::string_view context_type,
                                        std::string_view project_id);

// Creates the node the request describes; an empty parent id asks for a root, a negative
// position for the place after the last sibling.
CommandResult<NodeDto> create_node(const service::Service& services, CreateNodeRequestDto request);

// Creates a node of `node_type` right after `after_id`, its later siblings moving up by one.
CommandResult<NodeDto> create_node_after(const service::Service& services,
                                         std::string_view context_id, std::string_view context_type,
                                         std::string_view after_id, std::string_view node_type);

// Replaces the node's content; absent content is stored as none, kept apart from {}.
CommandResult<void> update_node_content(const service::Service& services,
                                        std::string_view context_id, std::string_view context_type,
                                        std::string_view id, gocompat::json::ContentMap content);

// Gives the node a new parent (empty: a root) and position. A parent inside the node's own
// subtree is refused and nothing is written.
CommandResult<void> move_node(const service::Service& services, std::string_view context_id,
                              std::string_view context_type, std::string_view id,
                              std::string_view new_parent_id, std::int32_t position);

// Deletes the node and everything below it; an unknown id deletes nothing and succeeds.
CommandResult<void> delete_node(const service::Service& services, std::string_view context_id,
                                std::string_view context_type, std::string_view id);

}  // namespace commands::nodes
