/*
 * Defines a topic, a topic link, a thread and a message as tables of field name, wire rule and
 * type. A table runs when its describer, defined at the end, needs the definition, and running it
 * also registers the types that its fields mention. The rules hold what differs on the wire:
 * another key, a condition for leaving the field out, or a type override.
 */
#include "dto/description_topics.h"

#include "dto/description_content.h"
#include "dto/description_shapes.h"

namespace dto::topics::descriptions {

using namespace dto::description;  // NOLINT: the tables below read as the record tables

namespace {

constexpr char kModule[] = "ordelin::dto::topics";

FieldRule renamed(std::string_view wire) {
  return {.wire_name = wire};
}
// For a renamed field whose type is also marked as overridden, as with createdAt; renamed() leaves
// that mark at its default.
FieldRule renamed_text(std::string_view wire) {
  return {.wire_name = wire, .type_override = true};
}
// The skip condition also makes the field optional in the description, because a record with an
// empty list has no such key.
constexpr FieldRule kEmptyListOverride{.skip_when = kSkipEmptyList, .type_override = true};

// Building a topic also registers the node and topic link records if they have no entry yet. A row
// with an empty rule keeps its field name as the wire key.
TypeDescription build_topic(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"project_id", describe_field(renamed("projectId"), describe_text(r))},
      {"name", describe_field({}, describe_text(r))},
      {"description", describe_field({}, describe_text(r))},
      // The node list travels as embedded JSON; it is described as a list of numbers.
      {"description_nodes",
       describe_field(
           {.wire_name = "descriptionNodes", .skip_when = kSkipAbsent, .type_override = true},
           describe_list_of(r, [](DescriptionRegistry&) { return marker(Marker::kNumber); }))},
      {"state", describe_field({.type_override = true}, describe_text(r))},
      {"resolution", describe_field({}, describe_text(r))},
      {"nodes",
       describe_field(kEmptyListOverride, describe_list(r, content::descriptions::kNodeDto))},
      {"created_at", describe_field(renamed_text("createdAt"), describe_text(r))},
      {"updated_at", describe_field(renamed_text("updatedAt"), describe_text(r))},
      {"links", describe_field(kEmptyListOverride, describe_list(r, kTopicLinkDto))},
  }};
}

// The topic is named by its id as text, not by a reference to its record, so this builder cannot
// lead back to build_topic.
TypeDescription build_topic_link(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"topic_id", describe_field(renamed("topicId"), describe_text(r))},
      {"resource_id", describe_field(renamed("resourceId"), describe_text(r))},
      {"resource_type", describe_field(renamed_text("resourceType"), describe_text(r))},
      {"resource_title", describe_field(renamed("resourceTitle"), describe_text(r))},
  }};
}

TypeDescription build_thread(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"topic_id", describe_field(renamed("topicId"), describe_text(r))},
      {"name", describe_field({}, describe_text(r))},
      {"created_at", describe_field(renamed_text("createdAt"), describe_text(r))},
  }};
}

// The skip condition of author is absence, which makes it the one optional field here.
TypeDescription build_message(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"thread_id", describe_field(renamed("threadId"), describe_text(r))},
      {"body", describe_field({}, describe_text(r))},
      {"author",
       describe_field({.skip_when = kSkipAbsent, .type_override = true}, describe_text(r))},
      {"created_at", describe_field(renamed_text("createdAt"), describe_text(r))},
  }};
}

}  // namespace

// Module and name together form the identity, here ordelin::dto::topics::TopicDto, so changing
// either one makes a different registry entry.
const RecordDescriber kTopicDto{
    kModule, "TopicDto",
    " The wire form of a stored topic.\n"
    " Its description node list crosses compacted, with `<`, `>` and `&` escaped\n"
    " and its key order kept; the description calls that list a list of numbers.",
    build_topic};
const RecordDescriber kTopicLinkDto{kModule, "TopicLinkDto",
                                    " The wire form of a stored topic link.", build_topic_link};
const RecordDescriber kThreadDto{kModule, "ThreadDto", " The wire form of a stored thread.",
                                 build_thread};
const RecordDescriber kMessageDto{kModule, "MessageDto", " The wire form of a stored message.",
                                  build_message};

}  // namespace dto::topics::descriptions
