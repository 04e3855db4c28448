#pragma once
// The record store as the domain services see it: the interface of each
// record kind's operations, and `Repositories`, one accessor per kind.
//
// Every operation returns its result or a StoreError; reads take the kind's
// lock shared and changes take it exclusively, for that one operation only.
// Ids and project ids that are not one plain path element name nothing on
// disk: the answer is StoreError::NotFound and no file is touched. Lists come
// back in each kind's list order (store/list_order.h). Implementations are
// safe to call from any number of threads at once. `remove` stands for the
// operation the services call "delete".

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/go_time.h"
#include "json/raw_json.h"
#include "store/records.h"
#include "store/store_error.h"

namespace store {

// A change of a task's checklist: given the stored items, gives the new ones
// or a failure (for instance StoreError::NotFound for an unknown item), which
// leaves the task file as it was.
using ChecklistChange = std::function<StoreResult<std::vector<domain::ChecklistItem>>(
    std::vector<domain::ChecklistItem>)>;

// One element of TaskRepository::set_positions: a task and its new place in
// the manual order.
struct TaskPosition {
  std::string id;
  double position = 0.0;
};

// The operations through which the services reach projects.
class ProjectRepository {
 public:
  virtual ~ProjectRepository() = default;

  // Every project of the data folder (each sub-folder holding project.json),
  // node lists emptied, in createdAt order then id.
  virtual StoreResult<std::vector<domain::Project>> list() const = 0;
  // The project with its nodes.
  virtual StoreResult<domain::Project> get(std::string_view id) const = 0;
  // Fills an empty id, stamps createdAt = updatedAt, makes the project folder
  // and writes project.json; returns the project as written.
  virtual StoreResult<domain::Project> create(domain::Project project) const = 0;
  // Keeps the stored createdAt and nodes, stamps updatedAt; returns it as written.
  virtual StoreResult<domain::Project> update(domain::Project project) const = 0;
  // Replaces the nodes; updatedAt becomes `updated_at` when given, else stays.
  virtual StoreResult<domain::NodeList> set_nodes(
      std::string_view id, domain::NodeList nodes,
      std::optional<gocompat::json::GoTime> updated_at) const = 0;
  // Removes the project folder with everything in it.
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

// The operations through which the services reach a project's wiki pages.
class WikiRepository {
 public:
  virtual ~WikiRepository() = default;

  // The project's pages without their nodes, by position then id.
  virtual StoreResult<std::vector<domain::WikiPage>> list(std::string_view project_id) const = 0;
  // The page of that id in the first project folder holding it, with nodes.
  virtual StoreResult<domain::WikiPage> get(std::string_view id) const = 0;
  virtual StoreResult<domain::WikiPage> create(domain::WikiPage page) const = 0;
  // Keeps the stored createdAt and nodes, stamps updatedAt.
  virtual StoreResult<domain::WikiPage> update(domain::WikiPage page) const = 0;
  virtual StoreResult<domain::NodeList> set_nodes(
      std::string_view id, domain::NodeList nodes,
      std::optional<gocompat::json::GoTime> updated_at) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

// The operations through which the services reach a project's meeting notes.
class MeetingRepository {
 public:
  virtual ~MeetingRepository() = default;

  // The project's notes without their nodes, newest date first, then id.
  virtual StoreResult<std::vector<domain::MeetingNote>> list(std::string_view project_id) const = 0;
  virtual StoreResult<domain::MeetingNote> get(std::string_view id) const = 0;
  virtual StoreResult<domain::MeetingNote> create(domain::MeetingNote note) const = 0;
  // Keeps the stored createdAt and nodes, stamps updatedAt.
  virtual StoreResult<domain::MeetingNote> update(domain::MeetingNote note) const = 0;
  virtual StoreResult<domain::NodeList> set_nodes(
      std::string_view id, domain::NodeList nodes,
      std::optional<gocompat::json::GoTime> updated_at) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

// The operations through which the services reach a project's people.
class ActorRepository {
 public:
  virtual ~ActorRepository() = default;

  // The project's actors by name then id.
  virtual StoreResult<std::vector<domain::Actor>> list(std::string_view project_id) const = 0;
  virtual StoreResult<domain::Actor> get(std::string_view id) const = 0;
  virtual StoreResult<domain::Actor> create(domain::Actor actor) const = 0;
  // Keeps the stored createdAt, stamps updatedAt.
  virtual StoreResult<domain::Actor> update(domain::Actor actor) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

// The operations through which the services reach tasks.
class TaskRepository {
 public:
  virtual ~TaskRepository() = default;

  // The tasks whose projectId equals `project_id` exactly, in task order.
  virtual StoreResult<std::vector<domain::Task>> list_for_project(
      std::string_view project_id) const = 0;
  // Every task, in task order.
  virtual StoreResult<std::vector<domain::Task>> list_all() const = 0;
  virtual StoreResult<domain::Task> get(std::string_view id) const = 0;
  // Fills an empty id, canonicalises the priority, stamps both times, empties
  // the checklist and places the task 1024 after the last task of all.
  virtual StoreResult<domain::Task> create(domain::Task task) const = 0;
  // Keeps the stored createdAt, position and checklist; stamps updatedAt.
  virtual StoreResult<domain::Task> update(domain::Task task) const = 0;
  // Under the tasks write lock: reads the task, runs `change` on its
  // checklist and, when the change succeeds, writes the task back with the
  // new checklist and updatedAt from the clock; nothing else changes. The
  // change must not call back into this repository.
  virtual StoreResult<void> update_checklist(std::string_view id,
                                             const ChecklistChange& change) const = 0;
  // Sets each task's position in list order with one clock reading; stops at
  // the first failure, keeping what was written.
  virtual StoreResult<void> set_positions(std::span<const TaskPosition> positions) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

// The operations through which the services reach a project's topics.
class TopicRepository {
 public:
  virtual ~TopicRepository() = default;

  // The project's topics without nodes and links, by createdAt then id.
  virtual StoreResult<std::vector<domain::Topic>> list(std::string_view project_id) const = 0;
  virtual StoreResult<domain::Topic> get(std::string_view id) const = 0;
  virtual StoreResult<domain::Topic> create(domain::Topic topic) const = 0;
  // Keeps the stored createdAt, nodes, links and descriptionNodes.
  virtual StoreResult<domain::Topic> update(domain::Topic topic) const = 0;
  virtual StoreResult<domain::NodeList> set_nodes(
      std::string_view id, domain::NodeList nodes,
      std::optional<gocompat::json::GoTime> updated_at) const = 0;
  // Appends the link to the topic named by its topicId.
  virtual StoreResult<void> add_link(domain::TopicLink link) const = 0;
  virtual StoreResult<void> remove_link(std::string_view topic_id,
                                        std::string_view link_id) const = 0;
  virtual StoreResult<void> set_description_nodes(
      std::string_view id, std::optional<gocompat::json::RawJson> description_nodes) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

// The operations through which the services reach a project's stand-ups.
class StandupRepository {
 public:
  virtual ~StandupRepository() = default;

  // The project's stand-ups without nodes, newest day first.
  virtual StoreResult<std::vector<domain::Standup>> list(std::string_view project_id) const = 0;
  virtual StoreResult<domain::Standup> get(std::string_view id) const = 0;
  // The project's first stored stand-up of that day; StoreError::NotFound when none.
  virtual StoreResult<domain::Standup> find_by_day(std::string_view project_id,
                                                   std::string_view day) const = 0;
  // StoreError::Other for an empty projectId, StoreError::AlreadyExists when
  // the project has a stand-up of that day.
  virtual StoreResult<domain::Standup> create(domain::Standup standup) const = 0;
  // Replaces the nodes and stamps updatedAt.
  virtual StoreResult<domain::NodeList> set_nodes(std::string_view id,
                                                  domain::NodeList nodes) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

// The operations through which the services reach task groups.
class TaskGroupRepository {
 public:
  virtual ~TaskGroupRepository() = default;

  // Every group by name then id.
  virtual StoreResult<std::vector<domain::TaskGroup>> list_all() const = 0;
  virtual StoreResult<std::vector<domain::TaskGroup>> list_for_project(
      std::string_view project_id) const = 0;
  // Any failure to read the group is StoreError::NotFound.
  virtual StoreResult<domain::TaskGroup> get(std::string_view id) const = 0;
  virtual StoreResult<domain::TaskGroup> create(domain::TaskGroup group) const = 0;
  virtual StoreResult<void> rename(std::string_view id, std::string name) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

// The operations through which the services reach the user's task statuses.
class StatusRepository {
 public:
  virtual ~StatusRepository() = default;

  // Every status by name then id.
  virtual StoreResult<std::vector<domain::Status>> list() const = 0;
  virtual StoreResult<domain::Status> create(domain::Status status) const = 0;
  virtual StoreResult<void> rename(std::string_view id, std::string name) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

// The operations through which the services reach a project's deadlines.
class DeadlineRepository {
 public:
  virtual ~DeadlineRepository() = default;

  // The project's deadlines by date then id.
  virtual StoreResult<std::vector<domain::Deadline>> list(std::string_view project_id) const = 0;
  // The deadlines of every project folder, by date then id.
  virtual StoreResult<std::vector<domain::Deadline>> list_all() const = 0;
  virtual StoreResult<domain::Deadline> get(std::string_view id) const = 0;
  virtual StoreResult<domain::Deadline> create(domain::Deadline deadline) const = 0;
  // Keeps the stored createdAt and done.
  virtual StoreResult<domain::Deadline> update(domain::Deadline deadline) const = 0;
  virtual StoreResult<domain::Deadline> set_done(std::string_view id, bool done) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

// The operations through which the services reach reminders.
class ReminderRepository {
 public:
  virtual ~ReminderRepository() = default;

  // Every readable reminder by triggerAt then id; unreadable files are skipped.
  virtual StoreResult<std::vector<domain::Reminder>> list_all() const = 0;
  virtual StoreResult<domain::Reminder> get(std::string_view id) const = 0;
  virtual StoreResult<domain::Reminder> create(domain::Reminder reminder) const = 0;
  virtual StoreResult<void> update(std::string_view id, std::string message,
                                   gocompat::json::GoTime trigger_at) const = 0;
  virtual StoreResult<void> dismiss(std::string_view id) const = 0;
  virtual StoreResult<void> undismiss(std::string_view id) const = 0;
  // Gives every reminder of the context `project_id` (absent: none).
  virtual StoreResult<void> move_context_to_project(
      std::string_view context_id, std::optional<std::string> project_id) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
  virtual StoreResult<void> delete_for_project(std::string_view project_id) const = 0;
};

// The operations through which the services reach a topic's threads.
class ThreadRepository {
 public:
  virtual ~ThreadRepository() = default;

  // The topic's threads by createdAt then id.
  virtual StoreResult<std::vector<domain::Thread>> list(std::string_view topic_id) const = 0;
  // Written in the project folder of its topic.
  virtual StoreResult<domain::Thread> create(domain::Thread thread) const = 0;
  virtual StoreResult<void> rename(std::string_view id, std::string name) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

// The operations through which the services reach a thread's messages.
class MessageRepository {
 public:
  virtual ~MessageRepository() = default;

  // The thread's messages by createdAt then id.
  virtual StoreResult<std::vector<domain::Message>> list(std::string_view thread_id) const = 0;
  virtual StoreResult<domain::Message> get(std::string_view id) const = 0;
  // Written in the project folder of its thread.
  virtual StoreResult<domain::Message> create(domain::Message message) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

// Each accessor returns the kind's repository, borrowed from the object that
// implements this interface and valid as long as it. Never fails; safe from
// any thread.
class Repositories {
 public:
  virtual ~Repositories() = default;

  virtual const ProjectRepository& projects() const = 0;
  virtual const WikiRepository& wiki() const = 0;
  virtual const MeetingRepository& meetings() const = 0;
  virtual const ActorRepository& actors() const = 0;
  virtual const TaskRepository& tasks() const = 0;
  virtual const TopicRepository& topics() const = 0;
  virtual const StandupRepository& standups() const = 0;
  virtual const TaskGroupRepository& task_groups() const = 0;
  virtual const StatusRepository& statuses() const = 0;
  virtual const DeadlineRepository& deadlines() const = 0;
  virtual const ReminderRepository& reminders() const = 0;
  virtual const ThreadRepository& threads() const = 0;
  virtual const MessageRepository& messages() const = 0;
};

}  // namespace store
