/*
 * Describes the task-related wire records as field tables, using small helpers for the recurring
 * combinations of wire name, skip rule and type override. Each builder returns a record definition
 * whose types are described against the given registry, and the constants at the end tie the
 * builders to their names and texts. Lists of checklist items and nodes refer to those records
 * instead of unfolding them, so describing a task also brings in their entries.
 */
#include "dto/description_tasks.h"

#include "dto/description_content.h"
#include "dto/description_shapes.h"

namespace dto::tasks::descriptions {

using namespace dto::description;  // NOLINT: the tables below read as the record tables

namespace {

constexpr char kModule[] = "ordelin::dto::tasks";

// Instants, optional ids and words are written as text; their stored types would say otherwise.
constexpr FieldRule kAsText{.type_override = true};

// For fields whose stored type already gives the right description: only the key changes.
FieldRule renamed(std::string_view wire) {
  return {.wire_name = wire};
}
// The override marks that the type given beside the rule replaces the stored one, as with
// "createdAt", an instant written as text.
FieldRule renamed_text(std::string_view wire) {
  return {.wire_name = wire, .type_override = true};
}
// For optional values: the key is left out when there is no value, so the type stays plain text
// rather than a nullable one. A task without a deadline has no "deadlineId" key instead of a null.
FieldRule absent_text(std::string_view wire) {
  return {.wire_name = wire, .skip_when = kSkipAbsent, .type_override = true};
}

// Shared by tasks and stand-ups so that their "nodes" fields keep the same type; the element is a
// reference to NodeDto.
TypeDescription nodes_field_type(DescriptionRegistry& r) {
  return describe_list(r, content::descriptions::kNodeDto);
}

// Rules and types are chosen separately for each field. "position" uses kAsText for its override
// alone: its type is the number marker, not text. "depends_on" spells out its rule because no
// helper joins a rename with an empty-list skip. Lists and the attribute map are left out when
// empty, so a task with no checklist has no "checklist" key, while "title" is always written. The
// many describe_text calls share one std::string entry.
TypeDescription build_task(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"project_id", describe_field(renamed("projectId"), describe_text(r))},
      {"deadline_id", describe_field(absent_text("deadlineId"), describe_text(r))},
      {"node_id", describe_field(absent_text("nodeId"), describe_text(r))},
      {"context_id", describe_field(absent_text("contextId"), describe_text(r))},
      {"context_type", describe_field(absent_text("contextType"), describe_text(r))},
      {"group_id", describe_field(absent_text("groupId"), describe_text(r))},
      {"status_id", describe_field(absent_text("statusId"), describe_text(r))},
      {"priority", describe_field(kAsText, describe_text(r))},
      {"depends_on", describe_field({.wire_name = "dependsOn", .skip_when = kSkipEmptyList},
                                    describe_text_list(r))},
      {"title", describe_field({}, describe_text(r))},
      {"position", describe_field(kAsText, marker(Marker::kNumber))},
      {"checklist",
       describe_field({.skip_when = kSkipEmptyList}, describe_list(r, kChecklistItemDto))},
      {"started_at", describe_field(absent_text("startedAt"), describe_text(r))},
      {"done_at", describe_field(absent_text("doneAt"), describe_text(r))},
      {"attributes", describe_field({.skip_when = kSkipEmptyMap, .type_override = true},
                                    describe_content_map(r))},
      {"nodes",
       describe_field({.skip_when = kSkipEmptyList, .type_override = true}, nodes_field_type(r))},
      {"created_at", describe_field(renamed_text("createdAt"), describe_text(r))},
      {"updated_at", describe_field(renamed_text("updatedAt"), describe_text(r))},
  }};
}

// Reached from a task's "checklist" list. No field has a skip rule, so an item that isn't done
// still writes "done".
TypeDescription build_checklist_item(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"text", describe_field({}, describe_text(r))},
      {"done", describe_field({}, primitive(Primitive::kBool))},
  }};
}

TypeDescription build_task_group(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"project_id", describe_field(renamed("projectId"), describe_text(r))},
      {"name", describe_field({}, describe_text(r))},
  }};
}

// Only "date" and "created_at" override their stored types. "description" has no skip rule, so an
// empty one is still written.
TypeDescription build_deadline(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"project_id", describe_field(renamed("projectId"), describe_text(r))},
      {"name", describe_field({}, describe_text(r))},
      {"date", describe_field(kAsText, describe_text(r))},
      {"description", describe_field({}, describe_text(r))},
      {"done", describe_field({}, primitive(Primitive::kBool))},
      {"created_at", describe_field(renamed_text("createdAt"), describe_text(r))},
  }};
}

// Unlike a task, a reminder may lack a project, so "projectId" is skipped when absent here but
// always written there.
TypeDescription build_reminder(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"project_id", describe_field(absent_text("projectId"), describe_text(r))},
      {"node_id", describe_field(absent_text("nodeId"), describe_text(r))},
      {"context_id", describe_field(absent_text("contextId"), describe_text(r))},
      {"context_type", describe_field(absent_text("contextType"), describe_text(r))},
      {"message", describe_field({}, describe_text(r))},
      {"trigger_at", describe_field(renamed_text("triggerAt"), describe_text(r))},
      {"dismissed", describe_field({}, primitive(Primitive::kBool))},
      {"created_at", describe_field(renamed_text("createdAt"), describe_text(r))},
  }};
}

// Every field is renamed and none is skipped, so a reference always carries its three keys.
TypeDescription build_reference(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"resource_type", describe_field(renamed("resourceType"), describe_text(r))},
      {"resource_id", describe_field(renamed("resourceId"), describe_text(r))},
      {"resource_title", describe_field(renamed("resourceTitle"), describe_text(r))},
  }};
}

// "nodes" is the one key that can be missing, namely when the list is empty. "day" keeps its name
// but overrides the stored type, like a deadline's "date".
TypeDescription build_standup(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"project_id", describe_field(renamed("projectId"), describe_text(r))},
      {"day", describe_field(kAsText, describe_text(r))},
      {"nodes",
       describe_field({.skip_when = kSkipEmptyList, .type_override = true}, nodes_field_type(r))},
      {"created_at", describe_field(renamed_text("createdAt"), describe_text(r))},
      {"updated_at", describe_field(renamed_text("updatedAt"), describe_text(r))},
  }};
}

}  // namespace

// Returns the bare record of two text fields, with no entry for the pair itself. It sits outside
// the unnamed namespace, so other sources can use it too; a field added here also appears in
// kStatusDto, which has it as its builder.
TypeDescription describe_id_and_name(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"name", describe_field({}, describe_text(r))},
  }};
}

// The order of these constants doesn't matter to the builders: build_task names kChecklistItemDto,
// defined after kTaskDto, but reads it only when called.
const RecordDescriber kTaskDto{kModule, "TaskDto", " The wire form of a stored task.", build_task};
const RecordDescriber kChecklistItemDto{kModule, "ChecklistItemDto",
                                        " The wire form of a stored checklist item.",
                                        build_checklist_item};
// A status has just an id and a name, so it takes the shared builder; a further field would need a
// builder of its own.
const RecordDescriber kStatusDto{kModule, "StatusDto", " The wire form of a stored status.",
                                 describe_id_and_name};
const RecordDescriber kTaskGroupDto{kModule, "TaskGroupDto",
                                    " The wire form of a stored task group.", build_task_group};
const RecordDescriber kDeadlineDto{kModule, "DeadlineDto", " The wire form of a stored deadline.",
                                   build_deadline};
const RecordDescriber kReminderDto{kModule, "ReminderDto", " The wire form of a stored reminder.",
                                   build_reminder};
const RecordDescriber kReferenceDto{kModule, "ReferenceDto", " Where a deadline is mentioned.",
                                    build_reference};
const RecordDescriber kStandupDto{kModule, "StandupDto", " The wire form of a stored stand-up.",
                                  build_standup};

}  // namespace dto::tasks::descriptions
