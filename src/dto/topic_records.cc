/*
 * Domain records become wire records by moving their texts across, and each wire record then
 * writes itself as one JSON object whose member order is the order of the write calls. Of the
 * conversions, just a topic's can fail, because its stored description is raw JSON that must be
 * normalised and checked before it is embedded. Timestamps are copied without a check, so one that
 * has no text is noticed when the record is written. Writers with a time field hold a Rollback, so
 * a failure partway cuts the caller's text back to its earlier length.
 */
#include "dto/topic_records.h"

#include <utility>

#include "json/compact.h"
#include "json/scanner.h"
#include "json/text.h"

namespace dto::topics {
namespace {

namespace json = gocompat::json;

// There are three outcomes: no value when nothing is stored, the normalised text, or an error
// already turned into display text. The stored text is read, not consumed.
std::expected<std::optional<std::string>, std::string> description_nodes_text(
    const std::optional<json::RawJson>& stored) {
  // An empty text is not a JSON value and would fail the whole topic further down, so it counts as
  // absent. The text `null` is different: it passes through and is embedded as `null`.
  if (!stored || stored->text.empty())
    return std::optional<std::string>();
  auto compacted = json::ser::raw_json_text(std::string_view(stored->text));
  if (!compacted)
    return std::unexpected(json::to_string(compacted.error()));
  // Compaction copies string bytes as they stand, apart from the few it escapes, so malformed
  // UTF-8 is dealt with here. It comes before the scan so that the text checked is exactly the
  // text kept.
  std::string text = gocompat::strings::to_valid_utf8(*compacted);
  // The answer embeds this text verbatim, so it must be one JSON value on its own.
  if (auto checked = json::scan::scan(text); !checked)
    return std::unexpected(json::to_string(checked.error()));
  return std::optional<std::string>(std::move(text));
}

}  // namespace

TopicLinkDto TopicLinkDto::from_topic_link(domain::TopicLink link) {
  return TopicLinkDto{.id = std::move(link.id),
                      .topic_id = std::move(link.topic_id),
                      .resource_id = std::move(link.resource_id),
                      .resource_type = std::move(link.resource_type),
                      .resource_title = std::move(link.resource_title)};
}

// There is no Rollback because the five members are plain texts, whose writer has no failure path.
// The result type matches the other records so that callers handle them alike.
wire::WriteResult TopicLinkDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  write_text(object, "id", id);
  write_text(object, "topicId", topic_id);
  write_text(object, "resourceId", resource_id);
  write_text(object, "resourceType", resource_type);
  write_text(object, "resourceTitle", resource_title);
  object.end();
  return {};
}

std::expected<TopicDto, std::string> TopicDto::from_topic(domain::Topic topic) {
  // This is the one step that can fail, so it runs before links and nodes are converted, and a bad
  // description costs no further work.
  auto description_nodes = description_nodes_text(topic.description_nodes);
  if (!description_nodes)
    return std::unexpected(std::move(description_nodes.error()));
  std::vector<TopicLinkDto> links;
  links.reserve(topic.links.size());
  for (domain::TopicLink& link : topic.links)
    links.push_back(TopicLinkDto::from_topic_link(std::move(link)));
  return TopicDto{
      .id = std::move(topic.id),
      .project_id = std::move(topic.project_id),
      .name = std::move(topic.name),
      .description = std::move(topic.description),
      .description_nodes = std::move(*description_nodes),
      .state = std::move(topic.state),
      .resolution = std::move(topic.resolution),
      .nodes = content::NodeDtoList::from_nodes(std::move(topic.nodes)),
      .created_at = topic.created_at,
      .updated_at = topic.updated_at,
      .links = std::move(links),
  };
}

// The error is passed on as from_topic gave it, without the position or id of the topic that
// caused it. Topics already converted are dropped with the local list.
std::expected<std::vector<TopicDto>, std::string> TopicDto::from_topics(
    std::vector<domain::Topic> topics) {
  std::vector<TopicDto> converted;
  converted.reserve(topics.size());
  for (domain::Topic& topic : topics) {
    auto one = from_topic(std::move(topic));
    if (!one)
      return std::unexpected(std::move(one.error()));
    converted.push_back(std::move(*one));
  }
  return converted;
}

wire::WriteResult TopicDto::serialize(std::string& out) const {
  // The rollback has to be constructed before the object writer, whose constructor already appends
  // `{`. In the other order a failed record would leave that brace behind.
  wire::Rollback rollback(out);
  wire::ObjectWriter object(out);
  write_text(object, "id", id);
  write_text(object, "projectId", project_id);
  write_text(object, "name", name);
  write_text(object, "description", description);
  if (description_nodes) {
    object.key("descriptionNodes");
    // The text is already a checked JSON value, so it is appended raw. Going through write_text
    // would quote it and turn the node list into a string.
    out.append(*description_nodes);
  }
  write_text(object, "state", state);
  write_text(object, "resolution", resolution);
  if (!nodes.empty()) {
    object.key("nodes");
    if (auto written = nodes.serialize(out); !written)
      return written;
  }
  // On failure the key is already in `out`; the early return leaves it to the rollback's
  // destructor to remove it along with the rest of the record.
  if (auto written = write_time_field(object, "createdAt", created_at); !written)
    return written;
  if (auto written = write_time_field(object, "updatedAt", updated_at); !written)
    return written;
  if (!links.empty()) {
    object.key("links");
    // write_list undoes its own output on failure, but the `"links":` key before it is removed by
    // the rollback of this function.
    if (auto written = wire::write_list(out, std::span<const TopicLinkDto>(links)); !written)
      return written;
  }
  // The object writer does not close itself on destruction, so the successful path must call end()
  // before committing.
  object.end();
  return rollback.commit();
}

ThreadDto ThreadDto::from_thread(domain::Thread thread) {
  return ThreadDto{.id = std::move(thread.id),
                   .topic_id = std::move(thread.topic_id),
                   .name = std::move(thread.name),
                   .created_at = thread.created_at};
}

wire::WriteResult ThreadDto::serialize(std::string& out) const {
  wire::Rollback rollback(out);
  wire::ObjectWriter object(out);
  write_text(object, "id", id);
  write_text(object, "topicId", topic_id);
  write_text(object, "name", name);
  // The time is the one member here that can fail. If it does, the id, topicId and name already
  // written are cut away too.
  if (auto written = write_time_field(object, "createdAt", created_at); !written)
    return written;
  object.end();
  return rollback.commit();
}

MessageDto MessageDto::from_message(domain::Message message) {
  return MessageDto{.id = std::move(message.id),
                    .thread_id = std::move(message.thread_id),
                    .body = std::move(message.body),
                    .author = std::move(message.author),
                    .created_at = message.created_at};
}

wire::WriteResult MessageDto::serialize(std::string& out) const {
  wire::Rollback rollback(out);
  wire::ObjectWriter object(out);
  write_text(object, "id", id);
  write_text(object, "threadId", thread_id);
  write_text(object, "body", body);
  // Presence decides, not length, so an author of "" still yields a member.
  if (author)
    write_text(object, "author", *author);
  if (auto written = write_time_field(object, "createdAt", created_at); !written)
    return written;
  object.end();
  return rollback.commit();
}

}  // namespace dto::topics
