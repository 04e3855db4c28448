#include "service/topics.h"

#include <array>

#include "service/white_space.h"

namespace service::topics {
namespace {

constexpr std::array<std::string_view, 5> kWords = {"wiki", "meeting", "actor", "task", "deadline"};

template <class Change>
ServiceResult<void> change_topic(const Service& service, std::string_view id, Change&& change) {
  auto topic = service.repositories().topics().get(id);
  if (!topic)
    return store_failure(std::move(topic.error()));
  change(*topic);
  topic->updated_at = service.clock().now();
  auto written = service.repositories().topics().update(std::move(*topic));
  if (!written)
    return store_failure(std::move(written.error()));
  return {};
}

}  // namespace

std::optional<TopicResourceType> parse_resource_type(std::string_view word) {
  for (std::size_t i = 0; i < kWords.size(); ++i) {
    if (kWords[i] == word)
      return static_cast<TopicResourceType>(i);
  }
  return std::nullopt;
}

std::string_view resource_word(TopicResourceType type) {
  return kWords[static_cast<std::size_t>(type)];
}

ServiceResult<std::vector<domain::Topic>> list(const Service& service,
                                               std::string_view project_id) {
  return from_store(service.repositories().topics().list(project_id));
}

ServiceResult<domain::Topic> get(const Service& service, std::string_view id) {
  return from_store(service.repositories().topics().get(id));
}

ServiceResult<domain::Topic> create(const Service& service, std::string_view project_id,
                                    std::string_view name, std::string_view description) {
  std::string_view trimmed = trim_white_space(name);
  if (trimmed.empty())
    return invalid("topic name cannot be empty");
  auto id = service.ids().new_id();
  if (!id)
    return store_failure(std::move(id.error()));
  domain::Topic topic;
  topic.id = std::move(*id);
  topic.created_at = service.clock().now();
  topic.updated_at = service.clock().now();
  topic.project_id = std::string(project_id);
  topic.name = std::string(trimmed);
  topic.description = std::string(trim_white_space(description));
  topic.state = "open";
  return from_store(service.repositories().topics().create(std::move(topic)));
}

ServiceResult<domain::Topic> update(const Service& service, std::string_view id,
                                    std::string_view name, std::string_view description) {
  std::string_view trimmed = trim_white_space(name);
  if (trimmed.empty())
    return invalid("topic name cannot be empty");
  auto topic = service.repositories().topics().get(id);
  if (!topic)
    return store_failure(std::move(topic.error()));
  topic->name = std::string(trimmed);
  topic->description = std::string(trim_white_space(description));
  topic->updated_at = service.clock().now();
  return from_store(service.repositories().topics().update(std::move(*topic)));
}

ServiceResult<void> close(const Service& service, std::string_view id,
                          std::string_view resolution) {
  return change_topic(service, id, [&](domain::Topic& topic) {
    topic.state = "closed";
    topic.resolution = std::string(resolution);
  });
}

ServiceResult<void> reopen(const Service& service, std::string_view id) {
  return change_topic(service, id, [](domain::Topic& topic) { topic.state = "open"; });
}

ServiceResult<void> set_resolution(const Service& service, std::string_view id,
                                   std::string_view resolution) {
  return change_topic(service, id,
                      [&](domain::Topic& topic) { topic.resolution = std::string(resolution); });
}

ServiceResult<domain::TopicLink> add_link(const Service& service, std::string_view topic_id,
                                          std::string_view resource_id,
                                          std::string_view resource_type,
                                          std::string_view resource_title) {
  std::optional<TopicResourceType> type = parse_resource_type(resource_type);
  if (!type)
    return invalid("invalid resource type: " + std::string(resource_type));
  auto id = service.ids().new_id();
  if (!id)
    return store_failure(std::move(id.error()));
  domain::TopicLink link{std::move(*id), std::string(topic_id), std::string(resource_id),
                         std::string(resource_word(*type)), std::string(resource_title)};
  auto added = service.repositories().topics().add_link(link);
  if (!added)
    return store_failure(std::move(added.error()));
  return link;
}

ServiceResult<void> remove_link(const Service& service, std::string_view topic_id,
                                std::string_view link_id) {
  return from_store(service.repositories().topics().remove_link(topic_id, link_id));
}

ServiceResult<void> save_description_nodes(const Service& service, std::string_view topic_id,
                                           std::string_view nodes) {
  return from_store(service.repositories().topics().set_description_nodes(
      topic_id, gocompat::json::RawJson{std::string(nodes)}));
}

ServiceResult<void> remove(const Service& service, std::string_view id) {
  return from_store(service.repositories().topics().remove(id));
}

}  // namespace service::topics
