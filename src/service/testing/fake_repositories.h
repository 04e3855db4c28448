#pragma once
// In-memory repositories for the services' tests: the kinds the task and project rules use
// behave as the store's do (ids and times filled in, kept fields kept, list orders, not-found
// answers), every other kind answers "not found". Each kind has one lock, as in the store.
// Tests reach the records directly through the public maps (hold `mutex` when other threads
// run) and can make chosen operations fail. Test code only.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "json/go_time.h"
#include "service/service.h"
#include "store/priority.h"
#include "store/repositories.h"

namespace service::testing {

// A clock that gives the instant it is set to.
class FakeClock final : public store::Clock {
 public:
  gocompat::json::GoTime now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void set(gocompat::json::GoTime now) {
    std::lock_guard lock(mutex_);
    now_ = now;
  }

 private:
  mutable std::mutex mutex_;
  gocompat::json::GoTime now_{1700000000, 0, 0};
};

// Ids "id-1", "id-2", ...
class CountingIds final : public store::IdGenerator {
 public:
  store::StoreResult<std::string> new_id() const override {
    return "id-" + std::to_string(++next_);
  }

 private:
  mutable std::atomic<int> next_{0};
};

inline store::StoreError io_failure(const std::string& path) {
  return store::StoreError::Io{path, std::error_code(EIO, std::generic_category())};
}

inline bool time_before(const gocompat::json::GoTime& a, const gocompat::json::GoTime& b) {
  return std::tie(a.seconds, a.nanoseconds) < std::tie(b.seconds, b.nanoseconds);
}

class FakeTasks final : public store::TaskRepository {
  using StoreResultTasks = store::StoreResult<std::vector<domain::Task>>;

 public:
  explicit FakeTasks(const store::Clock& clock, const store::IdGenerator& ids)
      : clock_(clock), ids_(ids) {}

  StoreResultTasks list_for_project(std::string_view project_id) const override {
    StoreResultTasks all = list_all();
    if (!all)
      return all;
    std::erase_if(*all, [&](const domain::Task& t) { return t.project_id != project_id; });
    return all;
  }

  StoreResultTasks list_all() const override {
    if (on_list)
      on_list();
    std::lock_guard lock(mutex);
    if (fail_listing)
      return std::unexpected(io_failure("tasks"));
    std::vector<domain::Task> out;
    for (const auto& [id, task] : records)
      out.push_back(task);
    std::stable_sort(out.begin(), out.end(), [](const domain::Task& a, const domain::Task& b) {
      if (a.position < b.position)
        return true;
      if (b.position < a.position)
        return false;
      if (time_before(a.created_at, b.created_at))
        return true;
      if (time_before(b.created_at, a.created_at))
        return false;
      return a.id < b.id;
    });
    return out;
  }

  store::StoreResult<domain::Task> get(std::string_view id) const override {
    domain::Task copy;
    {
      std::lock_guard lock(mutex);
      ++reads;
      if (unreadable.contains(std::string(id)))
        return std::unexpected(io_failure("tasks/" + std::string(id) + ".json"));
      auto found = records.find(std::string(id));
      if (found == records.end())
        return store::not_found();
      copy = found->second;
    }
    if (after_get)
      after_get();
    return copy;
  }

  store::StoreResult<domain::Task> create(domain::Task task) const override {
    if (task.id.empty())
      task.id = *ids_.new_id();
    task.priority = canonical(task.priority);
    task.created_at = task.updated_at = clock_.now();
    std::lock_guard lock(mutex);
    task.checklist.clear();
    double last = 0.0;
    bool any = false;
    for (const auto& [id, other] : records) {
      if (!any || other.position > last)
        last = other.position;
      any = true;
    }
    task.position = any ? last + 1024.0 : 1024.0;
    records[task.id] = task;
    ++writes[task.id];
    return task;
  }

  store::StoreResult<domain::Task> update(domain::Task task) const override {
    std::lock_guard lock(mutex);
    auto found = records.find(task.id);
    if (found == records.end())
      return store::not_found();
    if (fail_update.contains(task.id))
      return std::unexpected(io_failure("tasks/" + task.id + ".json"));
    task.created_at = found->second.created_at;
    task.position = found->second.position;
    task.checklist = found->second.checklist;
    task.priority = canonical(task.priority);
    task.updated_at = clock_.now();
    found->second = task;
    ++writes[task.id];
    return task;
  }

  store::StoreResult<void> update_checklist(std::string_view id,
                                            const store::ChecklistChange& change) const override {
    std::lock_guard lock(mutex);
    auto found = records.find(std::string(id));
    if (found == records.end())
      return store::not_found();
    auto changed = change(found->second.checklist);
    if (!changed)
      return std::unexpected(changed.error());
    found->second.checklist = std::move(*changed);
    found->second.updated_at = clock_.now();
    ++writes[found->first];
    return {};
  }

  store::StoreResult<void> set_positions(
      std::span<const store::TaskPosition> positions) const override {
    std::lock_guard lock(mutex);
    ++set_positions_calls;
    gocompat::json::GoTime now = clock_.now();
    for (const store::TaskPosition& pair : positions) {
      auto found = records.find(pair.id);
      if (found == records.end())
        return store::not_found();
      if (position_writes_left == 0)
        return std::unexpected(io_failure("tasks/" + pair.id + ".json"));
      if (position_writes_left > 0)
        --position_writes_left;
      found->second.position = pair.position;
      found->second.updated_at = now;
      position_log.push_back(pair);
      ++writes[pair.id];
    }
    return {};
  }

  store::StoreResult<void> remove(std::string_view id) const override {
    std::lock_guard lock(mutex);
    if (records.erase(std::string(id)) == 0)
      return store::not_found();
    return {};
  }

  static std::string canonical(const std::string& word) {
    return domain::priority::is_known(word) ? word : "none";
  }

  // Test access.
  mutable std::mutex mutex;
  mutable std::map<std::string, domain::Task, std::less<>> records;
  mutable std::map<std::string, int, std::less<>> writes;
  mutable int reads = 0;
  mutable int set_positions_calls = 0;
  mutable std::vector<store::TaskPosition> position_log;
  std::set<std::string, std::less<>> unreadable;   // get answers Io
  std::set<std::string, std::less<>> fail_update;  // update answers Io
  bool fail_listing = false;
  mutable int position_writes_left = -1;  // -1: unlimited; 0: the next pair fails
  std::function<void()> after_get;        // runs after get has copied the task
  std::function<void()> on_list;          // runs as list_all begins

 private:
  const store::Clock& clock_;
  const store::IdGenerator& ids_;
};

class FakeTaskGroups final : public store::TaskGroupRepository {
 public:
  explicit FakeTaskGroups(const store::IdGenerator& ids) : ids_(ids) {}

  store::StoreResult<std::vector<domain::TaskGroup>> list_all() const override {
    std::lock_guard lock(mutex);
    std::vector<domain::TaskGroup> out;
    for (const auto& [id, group] : records)
      out.push_back(group);
    std::ranges::sort(out, [](const auto& a, const auto& b) {
      return std::tie(a.name, a.id) < std::tie(b.name, b.id);
    });
    return out;
  }
  store::StoreResult<std::vector<domain::TaskGroup>> list_for_project(
      std::string_view project_id) const override {
    auto all = list_all();
    std::erase_if(*all, [&](const auto& g) { return g.project_id != project_id; });
    return all;
  }
  store::StoreResult<domain::TaskGroup> get(std::string_view id) const override {
    std::lock_guard lock(mutex);
    auto found = records.find(std::string(id));
    if (found == records.end())
      return store::not_found();
    return found->second;
  }
  store::StoreResult<domain::TaskGroup> create(domain::TaskGroup group) const override {
    if (group.id.empty())
      group.id = *ids_.new_id();
    std::lock_guard lock(mutex);
    records[group.id] = group;
    return group;
  }
  store::StoreResult<void> rename(std::string_view id, std::string name) const override {
    std::lock_guard lock(mutex);
    auto found = records.find(std::string(id));
    if (found == records.end())
      return store::not_found();
    found->second.name = std::move(name);
    return {};
  }
  store::StoreResult<void> remove(std::string_view id) const override {
    std::lock_guard lock(mutex);
    if (records.erase(std::string(id)) == 0)
      return store::not_found();
    return {};
  }

  mutable std::mutex mutex;
  mutable std::map<std::string, domain::TaskGroup, std::less<>> records;

 private:
  const store::IdGenerator& ids_;
};

class FakeStatuses final : public store::StatusRepository {
 public:
  explicit FakeStatuses(const store::IdGenerator& ids) : ids_(ids) {}

  store::StoreResult<std::vector<domain::Status>> list() const override {
    std::lock_guard lock(mutex);
    std::vector<domain::Status> out;
    for (const auto& [id, status] : records)
      out.push_back(status);
    std::ranges::sort(out, [](const auto& a, const auto& b) {
      return std::tie(a.name, a.id) < std::tie(b.name, b.id);
    });
    return out;
  }
  store::StoreResult<domain::Status> create(domain::Status status) const override {
    if (status.id.empty())
      status.id = *ids_.new_id();
    std::lock_guard lock(mutex);
    records[status.id] = status;
    return status;
  }
  store::StoreResult<void> rename(std::string_view id, std::string name) const override {
    std::lock_guard lock(mutex);
    auto found = records.find(std::string(id));
    if (found == records.end())
      return store::not_found();
    found->second.name = std::move(name);
    return {};
  }
  store::StoreResult<void> remove(std::string_view id) const override {
    std::lock_guard lock(mutex);
    if (records.erase(std::string(id)) == 0)
      return store::not_found();
    return {};
  }

  mutable std::mutex mutex;
  mutable std::map<std::string, domain::Status, std::less<>> records;

 private:
  const store::IdGenerator& ids_;
};

class FakeDeadlines final : public store::DeadlineRepository {
 public:
  FakeDeadlines(const store::Clock& clock, const store::IdGenerator& ids)
      : clock_(clock), ids_(ids) {}

  store::StoreResult<std::vector<domain::Deadline>> list(
      std::string_view project_id) const override {
    auto all = list_all();
    std::erase_if(*all, [&](const auto& d) { return d.project_id != project_id; });
    return all;
  }
  store::StoreResult<std::vector<domain::Deadline>> list_all() const override {
    std::lock_guard lock(mutex);
    std::vector<domain::Deadline> out;
    for (const auto& [id, deadline] : records)
      out.push_back(deadline);
    std::ranges::sort(out, [](const auto& a, const auto& b) {
      if (time_before(a.date, b.date))
        return true;
      if (time_before(b.date, a.date))
        return false;
      return a.id < b.id;
    });
    return out;
  }
  store::StoreResult<domain::Deadline> get(std::string_view id) const override {
    std::lock_guard lock(mutex);
    auto found = records.find(std::string(id));
    if (found == records.end())
      return store::not_found();
    return found->second;
  }
  store::StoreResult<domain::Deadline> create(domain::Deadline deadline) const override {
    if (deadline.id.empty())
      deadline.id = *ids_.new_id();
    deadline.created_at = clock_.now();
    std::lock_guard lock(mutex);
    records[deadline.id] = deadline;
    return deadline;
  }
  store::StoreResult<domain::Deadline> update(domain::Deadline deadline) const override {
    std::lock_guard lock(mutex);
    auto found = records.find(deadline.id);
    if (found == records.end())
      return store::not_found();
    deadline.created_at = found->second.created_at;
    deadline.done = found->second.done;
    found->second = deadline;
    return deadline;
  }
  store::StoreResult<domain::Deadline> set_done(std::string_view id, bool done) const override {
    std::lock_guard lock(mutex);
    auto found = records.find(std::string(id));
    if (found == records.end())
      return store::not_found();
    found->second.done = done;
    return found->second;
  }
  store::StoreResult<void> remove(std::string_view id) const override {
    std::lock_guard lock(mutex);
    if (records.erase(std::string(id)) == 0)
      return store::not_found();
    return {};
  }

  mutable std::mutex mutex;
  mutable std::map<std::string, domain::Deadline, std::less<>> records;

 private:
  const store::Clock& clock_;
  const store::IdGenerator& ids_;
};

class FakeReminders final : public store::ReminderRepository {
 public:
  FakeReminders(const store::Clock& clock, const store::IdGenerator& ids)
      : clock_(clock), ids_(ids) {}

  store::StoreResult<std::vector<domain::Reminder>> list_all() const override {
    std::lock_guard lock(mutex);
    std::vector<domain::Reminder> out;
    for (const auto& [id, reminder] : records)
      out.push_back(reminder);
    std::ranges::sort(out, [](const auto& a, const auto& b) {
      if (time_before(a.trigger_at, b.trigger_at))
        return true;
      if (time_before(b.trigger_at, a.trigger_at))
        return false;
      return a.id < b.id;
    });
    return out;
  }
  store::StoreResult<domain::Reminder> get(std::string_view id) const override {
    std::lock_guard lock(mutex);
    auto found = records.find(std::string(id));
    if (found == records.end())
      return store::not_found();
    return found->second;
  }
  store::StoreResult<domain::Reminder> create(domain::Reminder reminder) const override {
    if (reminder.id.empty())
      reminder.id = *ids_.new_id();
    reminder.created_at = clock_.now();
    std::lock_guard lock(mutex);
    records[reminder.id] = reminder;
    return reminder;
  }
  store::StoreResult<void> update(std::string_view id, std::string message,
                                  gocompat::json::GoTime trigger_at) const override {
    return change(id, [&](domain::Reminder& r) {
      r.message = std::move(message);
      r.trigger_at = trigger_at;
    });
  }
  store::StoreResult<void> dismiss(std::string_view id) const override {
    return change(id, [](domain::Reminder& r) { r.dismissed = true; });
  }
  store::StoreResult<void> undismiss(std::string_view id) const override {
    return change(id, [](domain::Reminder& r) { r.dismissed = false; });
  }
  store::StoreResult<void> move_context_to_project(
      std::string_view context_id, std::optional<std::string> project_id) const override {
    if (context_id.empty())
      return {};
    std::lock_guard lock(mutex);
    if (fail_move_context)
      return std::unexpected(io_failure("reminders"));
    for (auto& [id, reminder] : records) {
      if (reminder.context_id == context_id)
        reminder.project_id = project_id;
    }
    return {};
  }
  store::StoreResult<void> remove(std::string_view id) const override {
    std::lock_guard lock(mutex);
    if (fail_remove.contains(std::string(id)))
      return std::unexpected(io_failure("reminders/" + std::string(id) + ".json"));
    if (records.erase(std::string(id)) == 0)
      return store::not_found();
    return {};
  }
  store::StoreResult<void> delete_for_project(std::string_view project_id) const override {
    std::lock_guard lock(mutex);
    std::erase_if(records, [&](const auto& entry) {
      return entry.second.project_id == project_id && !fail_remove.contains(entry.first);
    });
    return {};
  }

  mutable std::mutex mutex;
  mutable std::map<std::string, domain::Reminder, std::less<>> records;
  std::set<std::string, std::less<>> fail_remove;  // remove answers Io
  bool fail_move_context = false;

 private:
  template <class Fn>
  store::StoreResult<void> change(std::string_view id, Fn&& fn) const {
    std::lock_guard lock(mutex);
    auto found = records.find(std::string(id));
    if (found == records.end())
      return store::not_found();
    fn(found->second);
    return {};
  }

  const store::Clock& clock_;
  const store::IdGenerator& ids_;
};

class FakeProjects final : public store::ProjectRepository {
 public:
  FakeProjects(const store::Clock& clock, const store::IdGenerator& ids)
      : clock_(clock), ids_(ids) {}

  store::StoreResult<std::vector<domain::Project>> list() const override {
    std::lock_guard lock(mutex);
    std::vector<domain::Project> out;
    for (const auto& [id, project] : records) {
      out.push_back(project);
      out.back().nodes.clear();
    }
    return out;
  }
  store::StoreResult<domain::Project> get(std::string_view id) const override {
    domain::Project copy;
    {
      std::lock_guard lock(mutex);
      auto found = records.find(std::string(id));
      if (found == records.end())
        return store::not_found();
      copy = found->second;
    }
    if (after_get)
      after_get();
    return copy;
  }
  store::StoreResult<domain::Project> create(domain::Project project) const override {
    if (project.id.empty())
      project.id = *ids_.new_id();
    project.created_at = project.updated_at = clock_.now();
    std::lock_guard lock(mutex);
    records[project.id] = project;
    return project;
  }
  store::StoreResult<domain::Project> update(domain::Project project) const override {
    std::lock_guard lock(mutex);
    auto found = records.find(project.id);
    if (found == records.end())
      return store::not_found();
    project.created_at = found->second.created_at;
    project.nodes = found->second.nodes;
    project.updated_at = clock_.now();
    found->second = project;
    ++writes;
    return project;
  }
  store::StoreResult<domain::NodeList> set_nodes(
      std::string_view, domain::NodeList, std::optional<gocompat::json::GoTime>) const override {
    return store::not_found();
  }
  store::StoreResult<void> remove(std::string_view id) const override {
    std::lock_guard lock(mutex);
    if (records.erase(std::string(id)) == 0)
      return store::not_found();
    return {};
  }

  mutable std::mutex mutex;
  mutable std::map<std::string, domain::Project, std::less<>> records;
  mutable int writes = 0;
  std::function<void()> after_get;

 private:
  const store::Clock& clock_;
  const store::IdGenerator& ids_;
};

// The kinds the task and project rules never reach: every operation answers "not found".
struct UnusedWiki final : store::WikiRepository {
  store::StoreResult<std::vector<domain::WikiPage>> list(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::WikiPage> get(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::WikiPage> create(domain::WikiPage) const override {
    return store::not_found();
  }
  store::StoreResult<domain::WikiPage> update(domain::WikiPage) const override {
    return store::not_found();
  }
  store::StoreResult<domain::NodeList> set_nodes(
      std::string_view, domain::NodeList, std::optional<gocompat::json::GoTime>) const override {
    return store::not_found();
  }
  store::StoreResult<void> remove(std::string_view) const override { return store::not_found(); }
};
struct UnusedMeetings final : store::MeetingRepository {
  store::StoreResult<std::vector<domain::MeetingNote>> list(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::MeetingNote> get(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::MeetingNote> create(domain::MeetingNote) const override {
    return store::not_found();
  }
  store::StoreResult<domain::MeetingNote> update(domain::MeetingNote) const override {
    return store::not_found();
  }
  store::StoreResult<domain::NodeList> set_nodes(
      std::string_view, domain::NodeList, std::optional<gocompat::json::GoTime>) const override {
    return store::not_found();
  }
  store::StoreResult<void> remove(std::string_view) const override { return store::not_found(); }
};
struct UnusedActors final : store::ActorRepository {
  store::StoreResult<std::vector<domain::Actor>> list(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Actor> get(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Actor> create(domain::Actor) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Actor> update(domain::Actor) const override {
    return store::not_found();
  }
  store::StoreResult<void> remove(std::string_view) const override { return store::not_found(); }
};
struct UnusedTopics final : store::TopicRepository {
  store::StoreResult<std::vector<domain::Topic>> list(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Topic> get(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Topic> create(domain::Topic) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Topic> update(domain::Topic) const override {
    return store::not_found();
  }
  store::StoreResult<domain::NodeList> set_nodes(
      std::string_view, domain::NodeList, std::optional<gocompat::json::GoTime>) const override {
    return store::not_found();
  }
  store::StoreResult<void> add_link(domain::TopicLink) const override { return store::not_found(); }
  store::StoreResult<void> remove_link(std::string_view, std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<void> set_description_nodes(
      std::string_view, std::optional<gocompat::json::RawJson>) const override {
    return store::not_found();
  }
  store::StoreResult<void> remove(std::string_view) const override { return store::not_found(); }
};
struct UnusedStandups final : store::StandupRepository {
  store::StoreResult<std::vector<domain::Standup>> list(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Standup> get(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Standup> find_by_day(std::string_view,
                                                  std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Standup> create(domain::Standup) const override {
    return store::not_found();
  }
  store::StoreResult<domain::NodeList> set_nodes(std::string_view,
                                                 domain::NodeList) const override {
    return store::not_found();
  }
  store::StoreResult<void> remove(std::string_view) const override { return store::not_found(); }
};
struct UnusedThreads final : store::ThreadRepository {
  store::StoreResult<std::vector<domain::Thread>> list(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Thread> create(domain::Thread) const override {
    return store::not_found();
  }
  store::StoreResult<void> rename(std::string_view, std::string) const override {
    return store::not_found();
  }
  store::StoreResult<void> remove(std::string_view) const override { return store::not_found(); }
};
struct UnusedMessages final : store::MessageRepository {
  store::StoreResult<std::vector<domain::Message>> list(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Message> get(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Message> create(domain::Message) const override {
    return store::not_found();
  }
  store::StoreResult<void> remove(std::string_view) const override { return store::not_found(); }
};

class FakeRepositories final : public store::Repositories {
 public:
  FakeRepositories(const store::Clock& clock, const store::IdGenerator& ids)
      : tasks_(clock, ids),
        task_groups_(ids),
        statuses_(ids),
        deadlines_(clock, ids),
        reminders_(clock, ids),
        projects_(clock, ids) {}

  const store::ProjectRepository& projects() const override { return projects_; }
  const store::WikiRepository& wiki() const override { return wiki_; }
  const store::MeetingRepository& meetings() const override { return meetings_; }
  const store::ActorRepository& actors() const override { return actors_; }
  const store::TaskRepository& tasks() const override {
    return real_tasks != nullptr ? *real_tasks : tasks_;
  }
  const store::TopicRepository& topics() const override { return topics_; }
  const store::StandupRepository& standups() const override { return standups_; }
  const store::TaskGroupRepository& task_groups() const override { return task_groups_; }
  const store::StatusRepository& statuses() const override { return statuses_; }
  const store::DeadlineRepository& deadlines() const override { return deadlines_; }
  const store::ReminderRepository& reminders() const override { return reminders_; }
  const store::ThreadRepository& threads() const override { return threads_; }
  const store::MessageRepository& messages() const override { return messages_; }

  FakeTasks tasks_;
  // When set, tasks() hands out this repository (the store's own) instead of tasks_.
  const store::TaskRepository* real_tasks = nullptr;
  FakeTaskGroups task_groups_;
  FakeStatuses statuses_;
  FakeDeadlines deadlines_;
  FakeReminders reminders_;
  FakeProjects projects_;

 private:
  UnusedWiki wiki_;
  UnusedMeetings meetings_;
  UnusedActors actors_;
  UnusedTopics topics_;
  UnusedStandups standups_;
  UnusedThreads threads_;
  UnusedMessages messages_;
};

// A Service over fresh fake repositories, with direct access to them.
struct ServiceFixture {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<CountingIds> ids = std::make_shared<CountingIds>();
  std::shared_ptr<FakeRepositories> store = std::make_shared<FakeRepositories>(*clock, *ids);
  Service service{store, clock, ids};
};

}  // namespace service::testing
