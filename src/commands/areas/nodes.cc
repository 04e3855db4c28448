// The node commands: the block trees of every owner of written content.
#include "commands/nodes.h"

#include <utility>

#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::nodes;

// An owner is addressed by id and type together. Arguments::expect takes reads in declared order,
// so swapping these two lines would make the command fail although the payload is correct.
Answer get_node_tree(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(context_id, args.text("contextId"));
  ORDELIN_ARG(context_type, args.text("contextType"));
  return answer(body::get_node_tree(call.state.services, context_id, context_type));
}

// The call is left unnamed because neither state nor payload is used, so this handler has no
// argument that could fail.
Answer get_node_definitions(const Call&) {
  return answer(body::get_node_definitions());
}

// Takes the project id on top of the owner pair, which the other node handlers do without.
Answer ensure_node_context(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(context_id, args.text("contextId"));
  ORDELIN_ARG(context_type, args.text("contextType"));
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(
      body::ensure_node_context(call.state.services, context_id, context_type, project_id));
}

// The whole request is one record under the key "req", so its fields are checked by
// CreateNodeRequestDto and not one by one here. It is moved into the body and must not be used
// afterwards.
Answer create_node(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(req, args.node_request("req"));
  return answer(body::create_node(call.state.services, std::move(req)));
}

// Takes flat text arguments where create_node takes a record. The afterId key must be present and
// hold a string, since Arguments::text refuses a JSON null.
Answer create_node_after(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(context_id, args.text("contextId"));
  ORDELIN_ARG(context_type, args.text("contextType"));
  ORDELIN_ARG(after_id, args.text("afterId"));
  ORDELIN_ARG(node_type, args.text("nodeType"));
  return answer(
      body::create_node_after(call.state.services, context_id, context_type, after_id, node_type));
}

// The content is parsed as a record, but only its map goes on to the body. The map is moved out,
// so content is spent after this call.
Answer update_node_content(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(context_id, args.text("contextId"));
  ORDELIN_ARG(context_type, args.text("contextType"));
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(content, args.content("content"));
  return answer(body::update_node_content(call.state.services, context_id, context_type, id,
                                          std::move(content.map)));
}

// The position may be any 32-bit integer: -1 gets through to the body, while 2147483648 is refused
// during reading. The new parent must be given as a string, so a null parent is refused as well.
Answer move_node(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(context_id, args.text("contextId"));
  ORDELIN_ARG(context_type, args.text("contextType"));
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(new_parent_id, args.text("newParentId"));
  ORDELIN_ARG(position, args.i32("position"));
  return answer(
      body::move_node(call.state.services, context_id, context_type, id, new_parent_id, position));
}

// The node id is passed together with its owner pair, as in the update and the move.
Answer delete_node(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(context_id, args.text("contextId"));
  ORDELIN_ARG(context_type, args.text("contextType"));
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::delete_node(call.state.services, context_id, context_type, id));
}

// The handlers have internal linkage, so this table is their only way out of the file. A handler
// without a row cannot be called.
constexpr CommandEntry kRows[] = {
    {"get_node_tree", get_node_tree},
    {"get_node_definitions", get_node_definitions},
    {"ensure_node_context", ensure_node_context},
    {"create_node", create_node},
    {"create_node_after", create_node_after},
    {"update_node_content", update_node_content},
    {"move_node", move_node},
    {"delete_node", delete_node},
};

}  // namespace

// The rows have static storage, so the returned span stays valid for the whole run.
std::span<const CommandEntry> nodes_commands() {
  return kRows;
}

}  // namespace commands::areas
