/*
 * Hands each topic command to the matching service operation and turns the outcome into a
 * command's answer: a DTO, a list of DTOs or no value on success, the error's display text on
 * failure. Results holding one topic pass through one(), results without a value through
 * from_service, and the list and link commands unwrap theirs in place. No state is kept here
 * between calls.
 */
#include "commands/topics.h"

#include <utility>

#include "service/topics.h"

namespace commands::topics {
namespace {

using service::ServiceResult;

// Takes the result by value so that its topic can be moved on. The error check comes first because
// the dereference needs a held topic.
CommandResult<TopicDto> one(ServiceResult<domain::Topic> topic) {
  if (!topic)
    return std::unexpected(topic.error().display());
  // The conversion can fail by itself, and it runs after the service call has returned: a create
  // or update that answers a conversion error has already been carried out.
  return TopicDto::from_topic(std::move(*topic));
}

}  // namespace

CommandResult<std::vector<TopicDto>> list_topics(const service::Service& services,
                                                 std::string_view project_id) {
  auto listed = service::topics::list(services, project_id);
  if (!listed)
    return std::unexpected(listed.error().display());
  return TopicDto::from_topics(std::move(*listed));
}

CommandResult<TopicDto> get_topic(const service::Service& services, std::string_view id) {
  return one(service::topics::get(services, id));
}

CommandResult<TopicDto> create_topic(const service::Service& services, std::string_view project_id,
                                     std::string_view name, std::string_view description) {
  return one(service::topics::create(services, project_id, name, description));
}

CommandResult<TopicDto> update_topic(const service::Service& services, std::string_view id,
                                     std::string_view name, std::string_view description) {
  return one(service::topics::update(services, id, name, description));
}

CommandResult<void> delete_topic(const service::Service& services, std::string_view id) {
  return from_service(service::topics::remove(services, id));
}

CommandResult<void> close_topic(const service::Service& services, std::string_view id,
                                std::string_view resolution) {
  return from_service(service::topics::close(services, id, resolution));
}

CommandResult<void> reopen_topic(const service::Service& services, std::string_view id) {
  return from_service(service::topics::reopen(services, id));
}

CommandResult<void> set_topic_resolution(const service::Service& services, std::string_view id,
                                         std::string_view resolution) {
  return from_service(service::topics::set_resolution(services, id, resolution));
}

CommandResult<TopicLinkDto> add_topic_link(const service::Service& services,
                                           std::string_view topic_id, std::string_view resource_id,
                                           std::string_view resource_type,
                                           std::string_view resource_title) {
  // one() accepts topics only, so a link gets the same check and move written out here.
  auto link =
      service::topics::add_link(services, topic_id, resource_id, resource_type, resource_title);
  if (!link)
    return std::unexpected(link.error().display());
  return TopicLinkDto::from_topic_link(std::move(*link));
}

CommandResult<void> remove_topic_link(const service::Service& services, std::string_view topic_id,
                                      std::string_view link_id) {
  return from_service(service::topics::remove_link(services, topic_id, link_id));
}

CommandResult<void> save_topic_description_nodes(const service::Service& services,
                                                 std::string_view topic_id,
                                                 std::string_view nodes_json) {
  // Only the empty text is replaced, since it is no JSON value: "" becomes "[]", while " " goes on
  // unchanged. The view points at the literal or at the caller's text, so nothing is copied.
  const std::string_view nodes = nodes_json.empty() ? std::string_view("[]") : nodes_json;
  return from_service(service::topics::save_description_nodes(services, topic_id, nodes));
}

}  // namespace commands::topics
