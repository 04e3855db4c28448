#pragma once
// The bodies of the topic commands: subjects under discussion with a description, a state, a
// resolution and links to other records of the project. A topic's description nodes cross as
// one compact JSON value; a stored text that cannot be shown so fails the command with the JSON
// error's text. Safe from any thread.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_result.h"
#include "dto/topic_records.h"
#include "service/service.h"

namespace commands::topics {

using dto::topics::TopicDto;
using dto::topics::TopicLinkDto;

// The project's topics, oldest first, without nodes and links; the first topic whose
// description cannot be converted fails the whole list.
CommandResult<std::vector<TopicDto>> list_topics(const service::Service& services,
                                                 std::string_view project_id);

CommandResult<TopicDto> get_topic(const service::Service& services, std::string_view id);

CommandResult<TopicDto> create_topic(const service::Service& services, std::string_view project_id,
                                     std::string_view name, std::string_view description);

// The topic as stored after the new name and description.
CommandResult<TopicDto> update_topic(const service::Service& services, std::string_view id,
                                     std::string_view name, std::string_view description);

CommandResult<void> delete_topic(const service::Service& services, std::string_view id);

CommandResult<void> close_topic(const service::Service& services, std::string_view id,
                                std::string_view resolution);

CommandResult<void> reopen_topic(const service::Service& services, std::string_view id);

CommandResult<void> set_topic_resolution(const service::Service& services, std::string_view id,
                                         std::string_view resolution);

CommandResult<TopicLinkDto> add_topic_link(const service::Service& services,
                                           std::string_view topic_id, std::string_view resource_id,
                                           std::string_view resource_type,
                                           std::string_view resource_title);

CommandResult<void> remove_topic_link(const service::Service& services, std::string_view topic_id,
                                      std::string_view link_id);

// Stores the text as the description nodes, "[]" for the empty text. A text that is not one
// JSON value is refused when the record is encoded, and the stored file stays as it was.
CommandResult<void> save_topic_description_nodes(const service::Service& services,
                                                 std::string_view topic_id,
                                                 std::string_view nodes_json);

}  // namespace commands::topics
