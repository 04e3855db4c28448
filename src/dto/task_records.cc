/*
 * Converts stored tasks and planning records into wire records and appends them to a caller's
 * string as JSON. The from_ functions move texts and lists out of a record taken by value, and
 * serialize writes the fields in a fixed order. Tasks go through one template, write_task, which
 * serves both the converted TaskDto and the stored task behind SharedTask, so the two forms cannot
 * drift apart. Writers that can fail on a time or a node open a Rollback first and commit it last;
 * an early return in between leaves the string as it was.
 */
#include "dto/task_records.h"

#include <utility>

namespace dto::tasks {
namespace {

// Tells absent from empty: no value writes nothing at all, while a present empty string still
// writes its key, as in "deadlineId":"".
void write_optional_text(wire::ObjectWriter& object, std::string_view key,
                         const std::optional<std::string>& text) {
  if (!text)
    return;
  object.key(key);
  wire::write_string(object.out(), *text);
}

// The checklist item's object, of a ChecklistItemDto or a stored domain::ChecklistItem alike.
template <class Item>
void write_checklist_item(std::string& out, const Item& item) {
  // Item may be either type because only the names id, text and done are used; renaming one of
  // them in a single type breaks the build here.
  wire::ObjectWriter object(out);
  write_text(object, "id", item.id);
  write_text(object, "text", item.text);
  object.key("done");
  wire::write_bool(out, item.done);
  object.end();
}

// This overload and the next let write_task call write_nodes without knowing which task it holds:
// the type of task.nodes picks the converted list or the stored one.
wire::WriteResult write_nodes(std::string& out, const content::NodeDtoList& nodes) {
  return nodes.serialize(out);
}
wire::WriteResult write_nodes(std::string& out, const domain::NodeList& nodes) {
  return content::write_stored_nodes(out, nodes);
}

// The object of a task, a TaskDto or the stored domain::Task alike: the two hold the same
// fields under the same names.
template <class Task>
wire::WriteResult write_task(std::string& out, const Task& task) {
  // Must stand before the ObjectWriter, so that the opening brace also falls within what is
  // undone. Each return before commit() drops everything appended since this point, while text
  // already in `out` from earlier records survives.
  wire::Rollback rollback(out);
  wire::ObjectWriter object(out);
  write_text(object, "id", task.id);
  write_text(object, "projectId", task.project_id);
  write_optional_text(object, "deadlineId", task.deadline_id);
  write_optional_text(object, "nodeId", task.node_id);
  write_optional_text(object, "contextId", task.context_id);
  write_optional_text(object, "contextType", task.context_type);
  write_optional_text(object, "groupId", task.group_id);
  write_optional_text(object, "statusId", task.status_id);
  write_text(object, "priority", task.priority);
  // An empty list drops the key as well, so a reader has to treat a missing dependsOn as no
  // dependencies.
  if (!task.depends_on.empty()) {
    object.key("dependsOn");
    wire::write_string_list(out, task.depends_on);
  }
  write_text(object, "title", task.title);
  object.key("position");
  // The position stays a floating-point number in the text: 1024 is written as 1024.0, and NaN as
  // null.
  wire::write_f64(out, task.position);
  if (!task.checklist.empty()) {
    object.key("checklist");
    out.push_back('[');
    // The array is built by hand, so the commas are too: one goes before each item except the
    // first, giving [a,b] for two items and no trailing comma.
    bool first = true;
    for (const auto& item : task.checklist) {
      if (!first)
        out.push_back(',');
      first = false;
      write_checklist_item(out, item);
    }
    out.push_back(']');
  }
  // Writing a time can fail, for instance on a year past 9999, so each one is checked and its
  // error passed straight up. By then half an object may be in `out`; the rollback removes it.
  if (task.started_at) {
    if (auto written = write_time_field(object, "startedAt", *task.started_at); !written)
      return written;
  }
  if (task.done_at) {
    if (auto written = write_time_field(object, "doneAt", *task.done_at); !written)
      return written;
  }
  if (!task.attributes.empty()) {
    object.key("attributes");
    wire::write_go_any_map(out, task.attributes);
  }
  if (!task.nodes.empty()) {
    object.key("nodes");
    // A bad time inside a single node fails the whole task, not just that node.
    if (auto written = write_nodes(out, task.nodes); !written)
      return written;
  }
  if (auto written = write_time_field(object, "createdAt", task.created_at); !written)
    return written;
  if (auto written = write_time_field(object, "updatedAt", task.updated_at); !written)
    return written;
  object.end();
  // Commits only after the closing brace is written, so what is kept is always a complete object.
  return rollback.commit();
}

}  // namespace

ChecklistItemDto ChecklistItemDto::from_checklist_item(domain::ChecklistItem item) {
  return ChecklistItemDto{
      .id = std::move(item.id), .text = std::move(item.text), .done = item.done};
}

// Has no step that can fail; the empty result means success and gives this record the same
// signature as the others.
wire::WriteResult ChecklistItemDto::serialize(std::string& out) const {
  write_checklist_item(out, *this);
  return {};
}

TaskDto TaskDto::from_task(domain::Task task) {
  std::vector<ChecklistItemDto> checklist;
  checklist.reserve(task.checklist.size());
  // The loop variable is a non-const reference so that the texts can be moved out. The items left
  // in task.checklist are hollow afterwards, and only the new vector is used below.
  for (domain::ChecklistItem& item : task.checklist)
    checklist.push_back(ChecklistItemDto::from_checklist_item(std::move(item)));
  return TaskDto{
      .id = std::move(task.id),
      .project_id = std::move(task.project_id),
      .deadline_id = std::move(task.deadline_id),
      .node_id = std::move(task.node_id),
      .context_id = std::move(task.context_id),
      .context_type = std::move(task.context_type),
      .group_id = std::move(task.group_id),
      .status_id = std::move(task.status_id),
      .priority = std::move(task.priority),
      .depends_on = std::move(task.depends_on),
      .title = std::move(task.title),
      .position = task.position,
      .checklist = std::move(checklist),
      .started_at = task.started_at,
      .done_at = task.done_at,
      .attributes = std::move(task.attributes),
      .nodes = content::NodeDtoList::from_nodes(std::move(task.nodes)),
      .created_at = task.created_at,
      .updated_at = task.updated_at,
  };
}

wire::WriteResult TaskDto::serialize(std::string& out) const {
  return write_task(out, *this);
}

// Reads the stored task through the shared pointer, so nothing is converted or copied. The pointer
// is dereferenced without a check and must not be null.
wire::WriteResult SharedTask::serialize(std::string& out) const {
  return write_task(out, *task);
}

StatusDto StatusDto::from_status(domain::Status status) {
  return StatusDto{.id = std::move(status.id), .name = std::move(status.name)};
}

// Needs no rollback, unlike the records with times: once begun, the object is always finished.
wire::WriteResult StatusDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  write_text(object, "id", id);
  write_text(object, "name", name);
  object.end();
  return {};
}

TaskGroupDto TaskGroupDto::from_task_group(domain::TaskGroup group) {
  return TaskGroupDto{.id = std::move(group.id),
                      .project_id = std::move(group.project_id),
                      .name = std::move(group.name)};
}

wire::WriteResult TaskGroupDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  write_text(object, "id", id);
  write_text(object, "projectId", project_id);
  write_text(object, "name", name);
  object.end();
  return {};
}

DeadlineDto DeadlineDto::from_deadline(domain::Deadline deadline) {
  return DeadlineDto{
      .id = std::move(deadline.id),
      .project_id = std::move(deadline.project_id),
      .name = std::move(deadline.name),
      .date = deadline.date,
      .description = std::move(deadline.description),
      .done = deadline.done,
      .created_at = deadline.created_at,
  };
}

// Both date and createdAt can fail, and the second comes after nearly the whole object is written,
// hence the rollback around all of it.
wire::WriteResult DeadlineDto::serialize(std::string& out) const {
  wire::Rollback rollback(out);
  wire::ObjectWriter object(out);
  write_text(object, "id", id);
  write_text(object, "projectId", project_id);
  write_text(object, "name", name);
  if (auto written = write_time_field(object, "date", date); !written)
    return written;
  write_text(object, "description", description);
  object.key("done");
  wire::write_bool(out, done);
  if (auto written = write_time_field(object, "createdAt", created_at); !written)
    return written;
  object.end();
  return rollback.commit();
}

ReminderDto ReminderDto::from_reminder(domain::Reminder reminder) {
  return ReminderDto{
      .id = std::move(reminder.id),
      .project_id = std::move(reminder.project_id),
      .node_id = std::move(reminder.node_id),
      .context_id = std::move(reminder.context_id),
      .context_type = std::move(reminder.context_type),
      .message = std::move(reminder.message),
      .trigger_at = reminder.trigger_at,
      .dismissed = reminder.dismissed,
      .created_at = reminder.created_at,
  };
}

// The four optional links are dropped when absent, but an empty message is still written as
// "message":"".
wire::WriteResult ReminderDto::serialize(std::string& out) const {
  wire::Rollback rollback(out);
  wire::ObjectWriter object(out);
  write_text(object, "id", id);
  write_optional_text(object, "projectId", project_id);
  write_optional_text(object, "nodeId", node_id);
  write_optional_text(object, "contextId", context_id);
  write_optional_text(object, "contextType", context_type);
  write_text(object, "message", message);
  if (auto written = write_time_field(object, "triggerAt", trigger_at); !written)
    return written;
  object.key("dismissed");
  wire::write_bool(out, dismissed);
  if (auto written = write_time_field(object, "createdAt", created_at); !written)
    return written;
  object.end();
  return rollback.commit();
}

wire::WriteResult ReferenceDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  write_text(object, "resourceType", resource_type);
  write_text(object, "resourceId", resource_id);
  write_text(object, "resourceTitle", resource_title);
  object.end();
  return {};
}

StandupDto StandupDto::from_standup(domain::Standup standup) {
  return StandupDto{
      .id = std::move(standup.id),
      .project_id = std::move(standup.project_id),
      .day = std::move(standup.day),
      .nodes = content::NodeDtoList::from_nodes(std::move(standup.nodes)),
      .created_at = standup.created_at,
      .updated_at = standup.updated_at,
  };
}

wire::WriteResult StandupDto::serialize(std::string& out) const {
  wire::Rollback rollback(out);
  wire::ObjectWriter object(out);
  write_text(object, "id", id);
  write_text(object, "projectId", project_id);
  write_text(object, "day", day);
  // Tests the list, not its entries: a list holding a single null entry is not empty and comes out
  // as "nodes":[null].
  if (!nodes.empty()) {
    object.key("nodes");
    if (auto written = nodes.serialize(out); !written)
      return written;
  }
  if (auto written = write_time_field(object, "createdAt", created_at); !written)
    return written;
  if (auto written = write_time_field(object, "updatedAt", updated_at); !written)
    return written;
  object.end();
  return rollback.commit();
}

}  // namespace dto::tasks
