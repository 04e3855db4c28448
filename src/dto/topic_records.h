#pragma once
// The wire records of topics, their links, threads and messages. A topic's description node
// list, kept by the store as raw JSON text, crosses compacted and embedded as a JSON value (with
// `<`, `>`, `&`, U+2028 and U+2029 escaped and its key order kept); every other text is written
// by the wire form. Plain values; conversions and writers touch only what they are handed.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "dto/content_records.h"
#include "dto/wire_writer.h"
#include "json/go_time.h"
#include "store/records.h"

namespace dto::topics {

// Keys: id, topicId, resourceId, resourceType, resourceTitle.
struct TopicLinkDto {
  std::string id{};
  std::string topic_id{};
  std::string resource_id{};
  std::string resource_type{};
  std::string resource_title{};

  static TopicLinkDto from_topic_link(domain::TopicLink link);
  // Never fails.
  wire::WriteResult serialize(std::string& out) const;

  friend bool operator==(const TopicLinkDto&, const TopicLinkDto&) = default;
};

// Keys: id, projectId, name, description, descriptionNodes (left out when absent; embedded, not
// quoted), state, resolution, nodes (left out when empty), createdAt, updatedAt, links (left
// out when empty).
struct TopicDto {
  std::string id{};
  std::string project_id{};
  std::string name{};
  std::string description{};
  // One compact JSON text, never empty when present.
  std::optional<std::string> description_nodes{};
  std::string state{};
  std::string resolution{};
  content::NodeDtoList nodes{};
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};
  std::vector<TopicLinkDto> links{};

  // Moves the topic over. An absent or empty stored description text gives no description
  // nodes; any other is compacted, made valid UTF-8 and checked to be one JSON value. Fails only
  // there, with the dialect's error display text.
  static std::expected<TopicDto, std::string> from_topic(domain::Topic topic);
  // Converts in order; the first failure is the result and no list is given.
  static std::expected<std::vector<TopicDto>, std::string> from_topics(
      std::vector<domain::Topic> topics);
  // Fails only on a time without RFC 3339 text (also in a node); nothing stays in `out` then.
  wire::WriteResult serialize(std::string& out) const;
};

// Keys: id, topicId, name, createdAt.
struct ThreadDto {
  std::string id{};
  std::string topic_id{};
  std::string name{};
  gocompat::json::GoTime created_at{};

  static ThreadDto from_thread(domain::Thread thread);
  wire::WriteResult serialize(std::string& out) const;
};

// Keys: id, threadId, body, author (left out when absent; an empty one is written), createdAt.
struct MessageDto {
  std::string id{};
  std::string thread_id{};
  std::string body{};
  std::optional<std::string> author{};
  gocompat::json::GoTime created_at{};

  static MessageDto from_message(domain::Message message);
  wire::WriteResult serialize(std::string& out) const;
};

}  // namespace dto::topics
