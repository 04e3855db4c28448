#pragma once
// A project's topics: subjects discussed in threads, closed with a resolution and reopened, with
// a description and links to other records of the project. The topic's nodes are changed only
// by the node-tree operations. Every change holds the topic's record lock (RecordKind::Topic, the
// key the node-tree operations take too), so changes of one topic run one after another and
// none is lost. Safe from any number of threads.

#include <optional>
#include <string_view>
#include <vector>

#include "service/service.h"
#include "service/service_error.h"
#include "store/records.h"

namespace service::topics {

// The kinds of record a topic link points at.
enum class TopicResourceType { Wiki, Meeting, Actor, Task, Deadline };

// The kind whose word ("wiki", "meeting", "actor", "task", "deadline") equals `word` exactly, or
// nullopt. Pure.
std::optional<TopicResourceType> parse_resource_type(std::string_view word);

// The word of a kind. Pure.
std::string_view resource_word(TopicResourceType type);

// The project's topics by createdAt then id, without nodes and links.
ServiceResult<std::vector<domain::Topic>> list(const Service& service, std::string_view project_id);

ServiceResult<domain::Topic> get(const Service& service, std::string_view id);

// An open topic with the trimmed name and description, no resolution, nodes, links or
// description nodes. "topic name cannot be empty" before anything else.
ServiceResult<domain::Topic> create(const Service& service, std::string_view project_id,
                                    std::string_view name, std::string_view description);

// Sets the trimmed name and description; the store keeps nodes, links and description nodes.
ServiceResult<domain::Topic> update(const Service& service, std::string_view id,
                                    std::string_view name, std::string_view description);

// "closed" with the resolution as given (untrimmed, may be empty).
ServiceResult<void> close(const Service& service, std::string_view id, std::string_view resolution);

// "open"; the resolution stays.
ServiceResult<void> reopen(const Service& service, std::string_view id);

// Sets the resolution as given; the state stays.
ServiceResult<void> set_resolution(const Service& service, std::string_view id,
                                   std::string_view resolution);

// Appends a link with a new id; "invalid resource type: {word}" before anything else. Texts are
// stored as given; the resource is not looked up.
ServiceResult<domain::TopicLink> add_link(const Service& service, std::string_view topic_id,
                                          std::string_view resource_id,
                                          std::string_view resource_type,
                                          std::string_view resource_title);

// Drops every link with that id (none is no error).
ServiceResult<void> remove_link(const Service& service, std::string_view topic_id,
                                std::string_view link_id);

// Stores the JSON text as the description nodes; a text that is not JSON fails at the write.
ServiceResult<void> save_description_nodes(const Service& service, std::string_view topic_id,
                                           std::string_view nodes);

// Deletes the topic's own file under its record lock; its threads and messages stay.
ServiceResult<void> remove(const Service& service, std::string_view id);

}  // namespace service::topics
