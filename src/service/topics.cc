/*
 * Checks the input of topic requests and carries them out on the topics repository. Changes to a
 * topic's own fields go through change_topic, which reads, changes, stamps and writes the record
 * under one lock; links, description nodes and removal are single repository calls under that same
 * lock, taken by lock_topic. Reads and creation take no lock. Names and link types are checked
 * before any id is made, lock taken or store call sent, so refused input leaves no trace.
 */
#include "service/topics.h"

#include <array>

#include "service/white_space.h"

namespace service::topics {
namespace {

// Indexed by the enumerator's value in both directions, so the order must match TopicResourceType:
// Task is 3 and kWords[3] is "task". A new kind needs its word at the same position here.
constexpr std::array<std::string_view, 5> kWords = {"wiki", "meeting", "actor", "task", "deadline"};

// Reads topic `id`, lets `change` (domain::Topic&) change it, stamps updatedAt and writes it
// back, all under the topic's record lock, so that no other rule changes the topic between the
// read and the write. The written topic is the answer.
template <class Change>
ServiceResult<domain::Topic> change_topic(const Service& service, std::string_view id,
                                          Change&& change) {
  // Held until the function returns. The update in the return statement runs before the guard is
  // destroyed, so the write is covered too.
  RecordLocks::Guard guard = service.record_locks().lock(RecordKind::Topic, id);
  auto topic = service.repositories().topics().get(id);
  if (!topic)
    return store_failure(std::move(topic.error()));
  change(*topic);
  // Stamped after the change has run, so no change can leave its own time in the record.
  topic->updated_at = service.clock().now();
  return from_store(service.repositories().topics().update(std::move(*topic)));
}

// Keeps the error and discards the written topic, for changes that answer only success or failure.
ServiceResult<void> drop(ServiceResult<domain::Topic> result) {
  if (!result)
    return std::unexpected(std::move(result.error()));
  return {};
}

// The topic's lock, for the changes the store makes in one step (links, description nodes): it
// keeps them from landing between another rule's read and write of the topic.
RecordLocks::Guard lock_topic(const Service& service, std::string_view id) {
  // The caller must keep the guard in a named variable until its store call is done; a discarded
  // one would release the lock at once.
  return service.record_locks().lock(RecordKind::Topic, id);
}

}  // namespace

std::optional<TopicResourceType> parse_resource_type(std::string_view word) {
  for (std::size_t i = 0; i < kWords.size(); ++i) {
    // Exact, case-sensitive comparison: "deadline" matches at index 4 and gives Deadline, while
    // "Wiki" or " task" matches nothing.
    if (kWords[i] == word)
      return static_cast<TopicResourceType>(i);
  }
  return std::nullopt;
}

std::string_view resource_word(TopicResourceType type) {
  // Unchecked index, so `type` must be one of the declared enumerators.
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
  // A view into the caller's text, copied only once the name is accepted. " Budget " becomes
  // "Budget"; a name of spaces alone becomes empty and is refused.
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
  // Needs no lock: the id has just been made, so no other request is working on this topic yet.
  return from_store(service.repositories().topics().create(std::move(topic)));
}

ServiceResult<domain::Topic> update(const Service& service, std::string_view id,
                                    std::string_view name, std::string_view description) {
  std::string_view trimmed = trim_white_space(name);
  // Checked before the topic is read, so an empty name for an unknown id reports the name, not the
  // missing topic.
  if (trimmed.empty())
    return invalid("topic name cannot be empty");
  // Capturing by reference is sound because change_topic runs the lambda before it returns.
  return change_topic(service, id, [&](domain::Topic& topic) {
    topic.name = std::string(trimmed);
    topic.description = std::string(trim_white_space(description));
  });
}

ServiceResult<void> close(const Service& service, std::string_view id,
                          std::string_view resolution) {
  // State and resolution go out in one write, so no stored topic is closed with the previous
  // resolution. An empty resolution replaces an earlier one.
  return drop(change_topic(service, id, [&](domain::Topic& topic) {
    topic.state = "closed";
    topic.resolution = std::string(resolution);
  }));
}

ServiceResult<void> reopen(const Service& service, std::string_view id) {
  return drop(change_topic(service, id, [](domain::Topic& topic) { topic.state = "open"; }));
}

ServiceResult<void> set_resolution(const Service& service, std::string_view id,
                                   std::string_view resolution) {
  return drop(change_topic(
      service, id, [&](domain::Topic& topic) { topic.resolution = std::string(resolution); }));
}

ServiceResult<domain::TopicLink> add_link(const Service& service, std::string_view topic_id,
                                          std::string_view resource_id,
                                          std::string_view resource_type,
                                          std::string_view resource_title) {
  // Parsed before the id is made, so an unknown word is refused even when the topic does not
  // exist.
  std::optional<TopicResourceType> type = parse_resource_type(resource_type);
  if (!type)
    return invalid("invalid resource type: " + std::string(resource_type));
  auto id = service.ids().new_id();
  if (!id)
    return store_failure(std::move(id.error()));
  // The values are matched to the fields by position and all are strings, so a swapped pair would
  // still compile.
  domain::TopicLink link{std::move(*id), std::string(topic_id), std::string(resource_id),
                         std::string(resource_word(*type)), std::string(resource_title)};
  // Taken only once the link is complete, which keeps the lock to the store call alone.
  RecordLocks::Guard guard = lock_topic(service, topic_id);
  auto added = service.repositories().topics().add_link(link);
  if (!added)
    return store_failure(std::move(added.error()));
  return link;
}

ServiceResult<void> remove_link(const Service& service, std::string_view topic_id,
                                std::string_view link_id) {
  // The same key as in change_topic, so the removal waits for a rename or close in progress.
  RecordLocks::Guard guard = lock_topic(service, topic_id);
  return from_store(service.repositories().topics().remove_link(topic_id, link_id));
}

ServiceResult<void> save_description_nodes(const Service& service, std::string_view topic_id,
                                           std::string_view nodes) {
  RecordLocks::Guard guard = lock_topic(service, topic_id);
  return from_store(service.repositories().topics().set_description_nodes(
      topic_id, gocompat::json::RawJson{std::string(nodes)}));
}

ServiceResult<void> remove(const Service& service, std::string_view id) {
  // Waits for a thread being created under the topic (threads::create holds this lock).
  RecordLocks::Guard guard = lock_topic(service, id);
  return from_store(service.repositories().topics().remove(id));
}

}  // namespace service::topics
