// The topic commands.
#include "commands/topics.h"

#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::topics;

// A project id is required, so there is no way here to list the topics of all projects at once.
Answer list_topics(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(body::list_topics(call.state.services, project_id));
}

// Fetches one topic by its own id, without asking for the project.
Answer get_topic(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::get_topic(call.state.services, id));
}

// The description is required as a string, so a topic without one needs an empty text and not a
// missing key.
Answer create_topic(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  ORDELIN_ARG(name, args.text("name"));
  ORDELIN_ARG(description, args.text("description"));
  return answer(body::create_topic(call.state.services, project_id, name, description));
}

// Name and description are replaced together. A caller that changes only the name must send the
// current description as well.
Answer update_topic(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(name, args.text("name"));
  ORDELIN_ARG(description, args.text("description"));
  return answer(body::update_topic(call.state.services, id, name, description));
}

// Hands over the id alone; links and description blocks are not mentioned in the call.
Answer delete_topic(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::delete_topic(call.state.services, id));
}

// A resolution text must come with the closing call; leaving it out refuses the command before the
// topic is touched.
Answer close_topic(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(resolution, args.text("resolution"));
  return answer(body::close_topic(call.state.services, id, resolution));
}

// Takes no resolution, so the caller has no say here in what becomes of the text given on closing.
Answer reopen_topic(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::reopen_topic(call.state.services, id));
}

// Has the same arguments as close_topic but calls a different body, so the text can be set without
// asking for a close.
Answer set_topic_resolution(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(resolution, args.text("resolution"));
  return answer(body::set_topic_resolution(call.state.services, id, resolution));
}

// The resource is described by id, type and title, all supplied by the caller. Nothing here checks
// that the title belongs to the id. The four texts are passed by position, so their order matters.
Answer add_topic_link(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(topic_id, args.text("topicId"));
  ORDELIN_ARG(resource_id, args.text("resourceId"));
  ORDELIN_ARG(resource_type, args.text("resourceType"));
  ORDELIN_ARG(resource_title, args.text("resourceTitle"));
  return answer(body::add_topic_link(call.state.services, topic_id, resource_id, resource_type,
                                     resource_title));
}

// Removes by the link's own id, not by the resource id that add_topic_link was given.
Answer remove_topic_link(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(topic_id, args.text("topicId"));
  ORDELIN_ARG(link_id, args.text("linkId"));
  return answer(body::remove_topic_link(call.state.services, topic_id, link_id));
}

// The blocks arrive as a string that itself holds JSON. Reading checks only that it is a string,
// so malformed JSON inside it is first seen by the body. A plain array under nodesJson is refused.
Answer save_topic_description_nodes(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(topic_id, args.text("topicId"));
  ORDELIN_ARG(nodes_json, args.text("nodesJson"));
  return answer(body::save_topic_description_nodes(call.state.services, topic_id, nodes_json));
}

// A new topic command needs a handler above and a row here; without the row the handler stays
// unreachable.
constexpr CommandEntry kRows[] = {
    {"list_topics", list_topics},
    {"get_topic", get_topic},
    {"create_topic", create_topic},
    {"update_topic", update_topic},
    {"delete_topic", delete_topic},
    {"close_topic", close_topic},
    {"reopen_topic", reopen_topic},
    {"set_topic_resolution", set_topic_resolution},
    {"add_topic_link", add_topic_link},
    {"remove_topic_link", remove_topic_link},
    {"save_topic_description_nodes", save_topic_description_nodes},
};

}  // namespace

// Returning the array converts it to a span with its full length, so the count follows the table.
std::span<const CommandEntry> topics_commands() {
  return kRows;
}

}  // namespace commands::areas
