/*
 * Describes the content records as data: builders for the records and unions, then constants that
 * tie each builder to a module path, a name and a doc text. A builder takes the registry to work
 * with and composes field descriptions from shared wire rules and value helpers. Records that hold
 * nodes go through kNodeDto, and the node lists itself as its children, so a reference has to work
 * while the node's entry is still incomplete. The backlink and task-project unions share one set
 * of container attributes and differ in their tag key.
 */
#include "dto/description_content.h"

#include "dto/description_shapes.h"
#include "dto/description_tasks.h"

namespace dto::content::descriptions {

using namespace dto::description;  // NOLINT: the tables below read as the record tables

namespace {

constexpr char kModule[] = "ordelin::dto::content";

constexpr FieldRule kOverride{.type_override = true};
// For node lists: an empty list is left out of the JSON, so a leaf node is described as possibly
// lacking its children key.
constexpr FieldRule kEmptyListOverride{.skip_when = kSkipEmptyList, .type_override = true};

FieldRule renamed(std::string_view wire) {
  return {.wire_name = wire};
}
FieldRule renamed_text(std::string_view wire) {
  return {.wire_name = wire, .type_override = true};
}
// For values that may be missing. The skip test here is absence, unlike imageDataUrl in the
// project, which is text that is left out when empty; the two conditions are not interchangeable.
FieldRule absent_text(std::string_view wire) {
  return {.wire_name = wire, .skip_when = kSkipAbsent, .type_override = true};
}

// The sections field carries the override but no skip rule, so an empty sections list is still
// written, while an empty nodes list is dropped.
TypeDescription build_project(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"name", describe_field({}, describe_text(r))},
      {"image_data_url", describe_field({.wire_name = "imageDataUrl", .skip_when = kSkipEmptyText},
                                        describe_text(r))},
      {"deadline_id", describe_field(absent_text("deadlineId"), describe_text(r))},
      {"sections", describe_field(kOverride, describe_text_list(r))},
      {"nodes", describe_field(kEmptyListOverride, describe_list(r, kNodeDto))},
      {"created_at", describe_field(renamed_text("createdAt"), describe_text(r))},
      {"updated_at", describe_field(renamed_text("updatedAt"), describe_text(r))},
  }};
}

TypeDescription build_node(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"node_type", describe_field(renamed("type"), describe_text(r))},
      {"parent_id", describe_field(absent_text("parentId"), describe_text(r))},
      {"context_id", describe_field(renamed("contextId"), describe_text(r))},
      {"context_type", describe_field(renamed_text("contextType"), describe_text(r))},
      {"content", describe_field(kOverride, describe_content_map(r))},
      {"position", describe_field(kOverride, marker(Marker::kNumber))},
      {"actor_id", describe_field(absent_text("actorId"), describe_text(r))},
      {"created_at", describe_field(renamed_text("createdAt"), describe_text(r))},
      {"updated_at", describe_field(renamed_text("updatedAt"), describe_text(r))},
      // The element is a reference to this very entry, which is still being filled.
      {"children", describe_field(kEmptyListOverride, describe_list(r, kNodeDto))},
  }};
}

// Pages nest by parent_page_id only: the record has no list of child pages, and its one list holds
// nodes.
TypeDescription build_wiki_page(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"project_id", describe_field(renamed("projectId"), describe_text(r))},
      {"parent_page_id", describe_field(absent_text("parentPageId"), describe_text(r))},
      {"title", describe_field({}, describe_text(r))},
      {"position", describe_field(kOverride, marker(Marker::kNumber))},
      {"created_at", describe_field(renamed_text("createdAt"), describe_text(r))},
      {"updated_at", describe_field(renamed_text("updatedAt"), describe_text(r))},
      {"nodes", describe_field(kEmptyListOverride, describe_list(r, kNodeDto))},
  }};
}

TypeDescription build_meeting_note(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"project_id", describe_field(renamed("projectId"), describe_text(r))},
      {"title", describe_field({}, describe_text(r))},
      {"date", describe_field(kOverride, describe_text(r))},
      {"created_at", describe_field(renamed_text("createdAt"), describe_text(r))},
      {"updated_at", describe_field(renamed_text("updatedAt"), describe_text(r))},
      {"nodes", describe_field(kEmptyListOverride, describe_list(r, kNodeDto))},
  }};
}

// Equal value types do not imply equal rules: contextTypes and allowedChildren both describe a
// text list, yet only contextTypes carries the type override. Check the flag field by field when
// adding or copying a row.
TypeDescription build_node_definition(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"node_type", describe_field(renamed("type"), describe_text(r))},
      {"label", describe_field({}, describe_text(r))},
      {"icon", describe_field({}, describe_text(r))},
      {"context_types", describe_field(renamed_text("contextTypes"), describe_text_list(r))},
      {"allowed_children", describe_field(renamed("allowedChildren"), describe_text_list(r))},
      {"default_content", describe_field(renamed_text("defaultContent"), describe_content_map(r))},
  }};
}

// Attributes use the same content-map description as a node's content, so a change to that helper
// reaches both, along with defaultContent and ContentDto.
TypeDescription build_actor(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"project_id", describe_field(renamed("projectId"), describe_text(r))},
      {"name", describe_field({}, describe_text(r))},
      {"last_name", describe_field(renamed("lastName"), describe_text(r))},
      {"attributes", describe_field(kOverride, describe_content_map(r))},
      {"created_at", describe_field(renamed_text("createdAt"), describe_text(r))},
      {"updated_at", describe_field(renamed_text("updatedAt"), describe_text(r))},
  }};
}

// A wrapper with one unnamed field. The transparent attribute marks the record as standing for
// that field, so the wire value is the map itself, with no key around it.
TypeDescription build_content(DescriptionRegistry& r) {
  RecordDefinition definition;
  definition.fields = UnnamedFields{describe_field(kOverride, describe_content_map(r))};
  definition.attributes.insert_or_assign(kTransparent, TrueMarker{});
  return definition;
}

// No field has a skip rule, even parentId, which build_node leaves out when absent: a request says
// "no parent" with an empty string instead.
TypeDescription build_create_node_request(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"node_type", describe_field(renamed("type"), describe_text(r))},
      {"parent_id", describe_field(renamed("parentId"), describe_text(r))},
      {"context_id", describe_field(renamed("contextId"), describe_text(r))},
      {"context_type", describe_field(renamed("contextType"), describe_text(r))},
      {"content", describe_field(kOverride, describe_content_map(r))},
      {"position", describe_field(kOverride, marker(Marker::kNumber))},
  }};
}

// The container attributes of the two tagged unions: the tag key, variant names in lower case
// and variant fields in camelCase, for writing and reading alike.
AttributeMap union_attributes(std::string_view tag) {
  AttributeMap attributes;
  // The tag needs an explicit std::string, since a string_view does not convert to one implicitly.
  attributes.insert_or_assign(kTag, std::string(tag));
  // By these rules Thread is tagged as thread and its thread_id field is written threadId, which
  // is why the union builders give their fields no wire names of their own.
  attributes.insert_or_assign(kRenameAllForWriting, std::string("lowercase"));
  attributes.insert_or_assign(kRenameAllForReading, std::string("lowercase"));
  attributes.insert_or_assign(kRenameAllFieldsForWriting, std::string("camelCase"));
  attributes.insert_or_assign(kRenameAllFieldsForReading, std::string("camelCase"));
  return attributes;
}

VariantDescription variant(Fields fields) {
  VariantDescription v;
  v.fields = std::move(fields);
  return v;
}

// The two lambdas make a fresh field at each call and hold the registry by reference, so they must
// not outlive this call. Projects are referred to by registry entry instead of being spelled out
// in each variant.
TypeDescription build_backlink(DescriptionRegistry& r) {
  auto text = [&r] { return describe_field({}, describe_text(r)); };
  auto project = [&r] { return describe_field({}, kSourceProjectDto.reference(r)); };
  UnionDefinition definition;
  definition.variants.emplace_back(
      "Page", variant(NamedFields{{"id", text()}, {"title", text()}, {"project", project()}}));
  definition.variants.emplace_back(
      "Meeting", variant(NamedFields{{"id", text()}, {"title", text()}, {"project", project()}}));
  definition.variants.emplace_back(
      "Topic", variant(NamedFields{{"id", text()}, {"name", text()}, {"project", project()}}));
  definition.variants.emplace_back("Thread", variant(NamedFields{{"thread_id", text()},
                                                                 {"name", text()},
                                                                 {"topic_id", text()},
                                                                 {"topic_name", text()},
                                                                 {"project", project()}}));
  // A task may have no project or one that is gone, so this variant points to the three-state
  // union, where the other variants use the plain source project.
  definition.variants.emplace_back(
      "Task", variant(NamedFields{{"id", text()},
                                  {"title", text()},
                                  {"project", describe_field({}, kTaskProjectDto.reference(r))}}));
  // A standup has no id or title; the day and the project are all it carries.
  definition.variants.emplace_back(
      "Standup", variant(NamedFields{{"day", describe_field(kOverride, describe_text(r))},
                                     {"project", project()}}));
  definition.variants.emplace_back("Home", variant(NamedFields{{"project", project()}}));
  definition.attributes = union_attributes("kind");
  return definition;
}

// None needs nothing beyond its tag. Unknown keeps the id but has no name field, so a reader must
// test state before it looks for a name.
TypeDescription build_task_project(DescriptionRegistry& r) {
  auto text = [&r] { return describe_field({}, describe_text(r)); };
  UnionDefinition definition;
  definition.variants.emplace_back("None", variant(NoFields{}));
  definition.variants.emplace_back("Known", variant(NamedFields{{"id", text()}, {"name", text()}}));
  definition.variants.emplace_back("Unknown", variant(NamedFields{{"id", text()}}));
  definition.attributes = union_attributes("state");
  return definition;
}

}  // namespace

// Each doc text starts its lines with a blank and joins them with a line feed, because the doc
// field keeps the blank after the comment marker; trimming one would change the description.
const RecordDescriber kProjectDto{kModule, "ProjectDto", " The wire form of a stored project.",
                                  build_project};
const RecordDescriber kNodeDto{kModule, "NodeDto",
                               " The wire form of a stored node, with its children.", build_node};
const RecordDescriber kWikiPageDto{kModule, "WikiPageDto", " The wire form of a stored wiki page.",
                                   build_wiki_page};
const RecordDescriber kMeetingNoteDto{
    kModule, "MeetingNoteDto", " The wire form of a stored meeting note.", build_meeting_note};
const RecordDescriber kNodeDefinitionDto{kModule, "NodeDefinitionDto",
                                         " A node-type definition as data, without its validation.",
                                         build_node_definition};
const RecordDescriber kActorDto{kModule, "ActorDto", " The wire form of a stored actor.",
                                build_actor};
const RecordDescriber kContentDto{
    kModule, "ContentDto",
    " A content map as the front end sends it, null kept apart from an empty object.\n"
    " It is a node's content and an actor's attributes.",
    build_content};
const RecordDescriber kCreateNodeRequestDto{
    kModule, "CreateNodeRequestDto",
    " The request to create a node; the front end sends all six fields.\n"
    " A `parentId` of \"\" makes a root node,\n"
    " a `position` of -1 appends the node after its last sibling.",
    build_create_node_request};
const RecordDescriber kBacklinkDto{kModule, "BacklinkDto",
                                   " One source that mentions a wiki page: a union by `kind`,\n"
                                   " each kind with only its own fields.",
                                   build_backlink};
const RecordDescriber kTaskProjectDto{
    kModule, "TaskProjectDto", " A task's project: none, known, or one that no longer exists.",
    build_task_project};
// Registered under this module's name although its builder lives with the task records; a change
// to describe_id_and_name therefore changes this record's description too.
const RecordDescriber kSourceProjectDto{
    kModule, "SourceProjectDto",
    " A backlink source's project, as the front end's \"Linked from\" list names it.",
    tasks::descriptions::describe_id_and_name};

}  // namespace dto::content::descriptions
