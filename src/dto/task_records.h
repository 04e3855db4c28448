#pragma once
// The wire records of tasks and planning, each converted from its stored record by moving every
// field over unchanged and written as one compact JSON object with the keys in declared order.
// Only the core writes them; no command reads one. Plain values; conversions and writers touch
// only what they are handed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dto/content_records.h"
#include "dto/wire_writer.h"
#include "json/go_any.h"
#include "json/go_time.h"
#include "store/records.h"

namespace dto::tasks {

// Keys: id, text, done.
struct ChecklistItemDto {
  std::string id{};
  std::string text{};
  bool done = false;

  static ChecklistItemDto from_checklist_item(domain::ChecklistItem item);
  wire::WriteResult serialize(std::string& out) const;

  friend bool operator==(const ChecklistItemDto&, const ChecklistItemDto&) = default;
};

// Keys: id, projectId, deadlineId, nodeId, contextId, contextType, groupId, statusId (each left
// out when absent), priority, dependsOn (left out when empty), title, position (a non-finite one
// as null), checklist (left out when empty), startedAt, doneAt (left out when absent),
// attributes (left out when empty), nodes (left out when empty), createdAt, updatedAt.
struct TaskDto {
  std::string id{};
  std::string project_id{};
  std::optional<std::string> deadline_id{};
  std::optional<std::string> node_id{};
  std::optional<std::string> context_id{};
  std::optional<std::string> context_type{};
  std::optional<std::string> group_id{};
  std::optional<std::string> status_id{};
  std::string priority{};
  std::vector<std::string> depends_on{};
  std::string title{};
  double position = 0.0;
  std::vector<ChecklistItemDto> checklist{};
  std::optional<gocompat::json::GoTime> started_at{};
  std::optional<gocompat::json::GoTime> done_at{};
  gocompat::json::GoAnyMap attributes{};
  content::NodeDtoList nodes{};
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};

  static TaskDto from_task(domain::Task task);
  // Fails only on a time without RFC 3339 text (of the task or one of its nodes); nothing of the
  // task stays in `out` then.
  wire::WriteResult serialize(std::string& out) const;
};

// A stored task answered as TaskDto is, byte for byte, without being converted or copied: for
// lists of whole tasks, whose checklists and notes are the bulk of the answer. `task` is never
// null.
struct SharedTask {
  std::shared_ptr<const domain::Task> task;

  // Fails as TaskDto::serialize does.
  wire::WriteResult serialize(std::string& out) const;
};

// Keys: id, name. SourceProjectDto has the same form and the same writer.
struct StatusDto {
  std::string id{};
  std::string name{};

  static StatusDto from_status(domain::Status status);
  // Never fails.
  wire::WriteResult serialize(std::string& out) const;

  friend bool operator==(const StatusDto&, const StatusDto&) = default;
};

// Keys: id, projectId, name.
struct TaskGroupDto {
  std::string id{};
  std::string project_id{};
  std::string name{};

  static TaskGroupDto from_task_group(domain::TaskGroup group);
  // Never fails.
  wire::WriteResult serialize(std::string& out) const;
};

// Keys: id, projectId, name, date, description, done, createdAt; all always written.
struct DeadlineDto {
  std::string id{};
  std::string project_id{};
  std::string name{};
  gocompat::json::GoTime date{};
  std::string description{};
  bool done = false;
  gocompat::json::GoTime created_at{};

  static DeadlineDto from_deadline(domain::Deadline deadline);
  wire::WriteResult serialize(std::string& out) const;
};

// Keys: id, projectId, nodeId, contextId, contextType (each left out when absent), message,
// triggerAt, dismissed, createdAt.
struct ReminderDto {
  std::string id{};
  std::optional<std::string> project_id{};
  std::optional<std::string> node_id{};
  std::optional<std::string> context_id{};
  std::optional<std::string> context_type{};
  std::string message{};
  gocompat::json::GoTime trigger_at{};
  bool dismissed = false;
  gocompat::json::GoTime created_at{};

  static ReminderDto from_reminder(domain::Reminder reminder);
  wire::WriteResult serialize(std::string& out) const;
};

// Where a deadline is mentioned. Keys: resourceType, resourceId, resourceTitle.
struct ReferenceDto {
  std::string resource_type{};  // "wiki", "meeting" or "topic"
  std::string resource_id{};
  std::string resource_title{};

  // Never fails.
  wire::WriteResult serialize(std::string& out) const;
};

// Keys: id, projectId, day, nodes (left out when empty), createdAt, updatedAt.
struct StandupDto {
  std::string id{};
  std::string project_id{};
  std::string day{};  // "YYYY-MM-DD"
  content::NodeDtoList nodes{};
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};

  static StandupDto from_standup(domain::Standup standup);
  wire::WriteResult serialize(std::string& out) const;
};

}  // namespace dto::tasks
