/*
 * Translates between the text arguments of the node commands and the node-tree service. A command
 * that takes a context first parses its type word and returns at once on an error; otherwise it
 * makes a single service call and turns the result into DTOs or an error text. Nothing is kept
 * between calls, so what they share is the service passed in.
 */
#include "commands/nodes.h"

#include <optional>
#include <utility>

#include "service/context_nodes.h"
#include "service/node_tree.h"
#include "service/node_types.h"

namespace commands::nodes {
namespace {

using service::ContextType;
using service::ServiceError;
using service::ServiceResult;

// Reduces a service error to its display text. The bare unexpected converts to a CommandResult of
// whatever value type the caller returns.
std::unexpected<std::string> failure(const ServiceError& error) {
  return std::unexpected(error.display());
}

// Takes the result by value, so that the node can be moved into the DTO instead of copied.
CommandResult<NodeDto> node_answer(ServiceResult<domain::Node> node) {
  if (!node)
    return failure(node.error());
  return NodeDto::from_node(std::move(*node));
}

// The service tells a root by an absent parent, while the commands send an empty string; passed on
// as it is, "" would be looked up as an id.
std::optional<std::string> parent_of(std::string_view parent_id) {
  if (parent_id.empty())
    return std::nullopt;
  return std::string(parent_id);
}

}  // namespace

// The word is neither trimmed nor folded, and the error repeats it unchanged: "Wiki" gives
// "unknown context type: Wiki".
CommandResult<ContextType> parse_context_type(std::string_view word) {
  std::optional<ContextType> type = service::context_type::from_word(word);
  if (!type)
    return failure(service::nodes::unknown_context_type(word));
  return *type;
}

CommandResult<std::vector<NodeDto>> get_node_tree(const service::Service& services,
                                                  std::string_view context_id,
                                                  std::string_view context_type) {
  auto type = parse_context_type(context_type);
  // This error is already command text, so it is moved on directly; failure() is for errors that
  // come from the service.
  if (!type)
    return std::unexpected(std::move(type.error()));
  auto roots = service::nodes::get_tree(services, context_id, *type);
  if (!roots)
    return failure(roots.error());
  std::vector<NodeDto> answer;
  answer.reserve(roots->size());
  // Walks the roots alone, since children travel inside the node that is moved. The nodes in
  // `roots` must not be read after this loop.
  for (domain::Node& root : *roots)
    answer.push_back(NodeDto::from_node(std::move(root)));
  return answer;
}

CommandResult<std::vector<NodeDefinitionDto>> get_node_definitions() {
  std::vector<NodeDefinitionDto> answer;
  const auto table = service::nodes::definitions();
  answer.reserve(table.size());
  // Keeps the table's order, which callers see in the answer.
  for (const service::nodes::NodeDefinition& definition : table)
    answer.push_back(NodeDefinitionDto::from_node_definition(definition));
  return answer;
}

CommandResult<void> ensure_node_context(const service::Service& services,
                                        std::string_view context_id, std::string_view context_type,
                                        std::string_view project_id) {
  auto type = parse_context_type(context_type);
  if (!type)
    return std::unexpected(std::move(type.error()));
  // from_service does for results without a value what node_answer does for nodes.
  return from_service(service::nodes::ensure_context(services, context_id, *type, project_id));
}

CommandResult<NodeDto> create_node(const service::Service& services, CreateNodeRequestDto request) {
  auto type = parse_context_type(request.context_type);
  if (!type)
    return std::unexpected(std::move(type.error()));
  // The request is owned here, so its strings are moved out, each field from a different member.
  // The type word was parsed before this point and goes in as the parsed value.
  service::nodes::CreateNodeRequest create{
      .type = std::move(request.node_type),
      .parent_id = parent_of(request.parent_id),
      .context_id = std::move(request.context_id),
      .context_type = *type,
      .content = std::move(request.content),
      .position = request.position,
  };
  return node_answer(service::nodes::create(services, create));
}

// There is no parent or position argument: the service derives the place from `after_id`.
CommandResult<NodeDto> create_node_after(const service::Service& services,
                                         std::string_view context_id, std::string_view context_type,
                                         std::string_view after_id, std::string_view node_type) {
  auto type = parse_context_type(context_type);
  if (!type)
    return std::unexpected(std::move(type.error()));
  return node_answer(
      service::nodes::create_after(services, context_id, *type, after_id, node_type));
}

CommandResult<void> update_node_content(const service::Service& services,
                                        std::string_view context_id, std::string_view context_type,
                                        std::string_view id, gocompat::json::ContentMap content) {
  auto type = parse_context_type(context_type);
  if (!type)
    return std::unexpected(std::move(type.error()));
  return from_service(
      service::nodes::update_content(services, context_id, *type, id, std::move(content)));
}

CommandResult<void> move_node(const service::Service& services, std::string_view context_id,
                              std::string_view context_type, std::string_view id,
                              std::string_view new_parent_id, std::int32_t position) {
  auto type = parse_context_type(context_type);
  if (!type)
    return std::unexpected(std::move(type.error()));
  // Widening from 32 to 64 bits keeps the value, and nothing is clamped: -7 reaches the service as
  // -7.
  return from_service(service::nodes::move_node(services, context_id, *type, id,
                                                parent_of(new_parent_id),
                                                static_cast<std::int64_t>(position)));
}

CommandResult<void> delete_node(const service::Service& services, std::string_view context_id,
                                std::string_view context_type, std::string_view id) {
  auto type = parse_context_type(context_type);
  if (!type)
    return std::unexpected(std::move(type.error()));
  return from_service(service::nodes::remove(services, context_id, *type, id));
}

}  // namespace commands::nodes
