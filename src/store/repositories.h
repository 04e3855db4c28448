#pragma once
// The record store as the domain services see it: one interface per record
// kind, each in its own header (store/task_repository.h and the rest), and
// `Repositories`, one accessor per kind.
//
// Every operation returns its result or a StoreError; reads take the kind's
// lock shared and changes take it exclusively, for that one operation only.
// Ids and project ids that are not one plain path element name nothing on
// disk: the answer is StoreError::NotFound and no file is touched. Lists come
// back in each kind's list order (store/list_order.h). Implementations are
// safe to call from any number of threads at once. `remove` stands for the
// operation the services call "delete".

#include <functional>

#include "store/actor_repository.h"
#include "store/deadline_repository.h"
#include "store/meeting_repository.h"
#include "store/message_repository.h"
#include "store/project_repository.h"
#include "store/reminder_repository.h"
#include "store/standup_repository.h"
#include "store/status_repository.h"
#include "store/task_group_repository.h"
#include "store/task_repository.h"
#include "store/thread_repository.h"
#include "store/topic_repository.h"
#include "store/wiki_repository.h"

namespace store {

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

  // Runs `writes`, a run of operations on these repositories from this thread;
  // an implementation may hold their file writes back and make them together
  // at the end, each file still replaced whole (Store does). Answers the
  // first failure. The default runs `writes` as it is.
  virtual StoreResult<void> write_in_one_batch(
      const std::function<StoreResult<void>()>& writes) const {
    return writes();
  }
};

}  // namespace store
