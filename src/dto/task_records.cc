#include "dto/task_records.h"

#include <utility>

namespace dto::tasks {
namespace {

void write_optional_text(wire::ObjectWriter& object, std::string_view key,
                         const std::optional<std::string>& text) {
  if (!text)
    return;
  object.key(key);
  wire::write_string(object.out(), *text);
}

void write_priority_field(wire::ObjectWriter& object, const TaskDto& task) {
  write_text(object, "priority", task.priority);
}

void write_position_field(wire::ObjectWriter& object, const TaskDto& task) {
  object.key("position");
  wire::write_f64(object.out(), task.position);
}

void write_checklist_field(wire::ObjectWriter& object, const TaskDto& task) {
  if (task.checklist.empty())
    return;
  object.key("checklist");
  std::string& out = object.out();
  out.push_back('[');
  bool first = true;
  for (const ChecklistItemDto& item : task.checklist) {
    if (!first)
      out.push_back(',');
    first = false;
    (void)item.serialize(out);  // a checklist item holds nothing that can fail
  }
  out.push_back(']');
}

}  // namespace

ChecklistItemDto ChecklistItemDto::from_checklist_item(domain::ChecklistItem item) {
  return ChecklistItemDto{
      .id = std::move(item.id), .text = std::move(item.text), .done = item.done};
}

wire::WriteResult ChecklistItemDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  write_text(object, "id", id);
  write_text(object, "text", text);
  object.key("done");
  wire::write_bool(out, done);
  object.end();
  return {};
}

TaskDto TaskDto::from_task(domain::Task task) {
  std::vector<ChecklistItemDto> checklist;
  checklist.reserve(task.checklist.size());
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
  wire::Rollback rollback(out);
  wire::ObjectWriter object(out);
  write_text(object, "id", id);
  write_text(object, "projectId", project_id);
  write_optional_text(object, "deadlineId", deadline_id);
  write_optional_text(object, "nodeId", node_id);
  write_optional_text(object, "contextId", context_id);
  write_optional_text(object, "contextType", context_type);
  write_optional_text(object, "groupId", group_id);
  write_optional_text(object, "statusId", status_id);
  write_priority_field(object, *this);
  if (!depends_on.empty()) {
    object.key("dependsOn");
    wire::write_string_list(out, depends_on);
  }
  write_text(object, "title", title);
  write_position_field(object, *this);
  write_checklist_field(object, *this);
  if (started_at) {
    if (auto written = write_time_field(object, "startedAt", *started_at); !written)
      return written;
  }
  if (done_at) {
    if (auto written = write_time_field(object, "doneAt", *done_at); !written)
      return written;
  }
  if (!attributes.empty()) {
    object.key("attributes");
    wire::write_go_any_map(out, attributes);
  }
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

StatusDto StatusDto::from_status(domain::Status status) {
  return StatusDto{.id = std::move(status.id), .name = std::move(status.name)};
}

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
