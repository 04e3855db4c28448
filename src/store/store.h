#pragma once
// The record store over one data folder: a KindStore per record kind.
//
// Data folder layout (<data> is the folder given to Store::open):
//   <data>/<projectId>/project.json         Project
//   <data>/<projectId>/<kind folder>/<id>.json   for wiki, meetings, topics,
//       standups, deadlines, actors, threads, messages (folders made on first use)
//   <data>/tasks|reminders|statuses|task_groups/<id>.json   (made by open)
// Other content of the data folder belongs to other subsystems.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "store/clock.h"
#include "store/ids.h"
#include "store/kind_store.h"
#include "store/repositories.h"
#include "store/store_error.h"

namespace store {

class ProjectFileRepository;
template <class Record>
class NodeFileRepository;
class WikiFileRepository;
using MeetingFileRepository = NodeFileRepository<domain::MeetingNote>;
class ActorFileRepository;
class TaskFileRepository;
class TopicFileRepository;
class StandupFileRepository;
class TaskGroupFileRepository;
class StatusFileRepository;
class DeadlineFileRepository;
class ReminderFileRepository;
class ThreadFileRepository;
class MessageFileRepository;

// What Store::open does besides opening.
struct OpenOptions {
  // Remove the temporaries of interrupted record writes. Off while the data may be of an
  // older version: the backup taken before its upgrade holds every file found.
  bool clear_temporaries = true;
};

// Owns the thirteen kind stores and the repositories over them; held in
// shared ownership for the whole run. All kinds share one clock and one id
// generator. Thread-safe.
class Store final : public Repositories {
 public:
  // Creates the data folder (with missing parents) and then, in this order,
  // its tasks, reminders, statuses and task_groups folders. Fails with
  // StoreError::Io carrying the first folder that cannot be made; the ones
  // made before it stay. Existing folders and files are left as they are,
  // but for the temporaries of interrupted record writes ("*.json.tmp", down
  // to <data>/<project>/<kind>/), which are removed unless `options` says
  // otherwise; no record is read. REQUIRES: `clock` and `ids` are not null.
  static StoreResult<std::shared_ptr<Store>> open(std::string_view data_folder,
                                                  std::shared_ptr<const Clock> clock,
                                                  std::shared_ptr<const IdGenerator> ids,
                                                  OpenOptions options = {});

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store() override;

  const std::string& data_folder() const { return data_folder_; }

  // The kind's store: folder, clock, ids and lock.
  const KindStore& kind(Kind kind) const { return at(kind); }

  // The data reset: empties the tasks folder (every file not beginning with
  // ".", sub-folders stay) under the tasks lock, and only when that succeeded
  // removes every project folder (a sub-folder, never a link, holding an
  // entry named project.json) under the projects lock, then the reminders and
  // the task groups of the projects removed, each under its kind's lock;
  // never two locks at once. Statuses, unassigned reminders, other folders
  // and the records of projects that stayed are kept. Nothing outside the data
  // folder is removed or followed: when the tasks, reminders or task_groups
  // folder is a symbolic link, the reset is refused (Other, naming the path)
  // before anything is removed, and links further down are removed, never
  // followed. The first task file that cannot be removed ends the reset as Io
  // with its path, every project kept; a project folder or record that cannot
  // be removed is reported as Io with its path once every other was tried
  // (TaskFileRepository::remove_all_tasks,
  // ProjectFileRepository::remove_all_projects).
  StoreResult<void> purge_projects_and_tasks() const;

  const ProjectRepository& projects() const override;
  const WikiRepository& wiki() const override;
  const MeetingRepository& meetings() const override;
  const ActorRepository& actors() const override;
  const TaskRepository& tasks() const override;
  const TopicRepository& topics() const override;
  const StandupRepository& standups() const override;
  const TaskGroupRepository& task_groups() const override;
  const StatusRepository& statuses() const override;
  const DeadlineRepository& deadlines() const override;
  const ReminderRepository& reminders() const override;
  const ThreadRepository& threads() const override;
  const MessageRepository& messages() const override;

  // Runs `writes` with the record writes of this thread held back
  // (kinds::HeldWrites): its reads see them, and at the end they are made in
  // one fs::write_atomic_batch in the order first written, each file replaced
  // whole and no file before every new one is durable. The held writes are
  // made even when `writes` fails, as one write after another would have
  // been; the answer is the first failure, of the writing or else of
  // `writes`. Meant for a run of writes that no other thread changes
  // meanwhile (the demo data): a write of another thread to a held file is
  // overwritten at the end. Inside another batch on the thread, it joins it.
  StoreResult<void> write_in_one_batch(
      const std::function<StoreResult<void>()>& writes) const override;

  // The same objects with the operations outside the interfaces (the task
  // file path and kind for the checklist update, the purge steps).
  const TaskFileRepository& task_files() const { return *tasks_; }
  const ProjectFileRepository& project_files() const { return *projects_; }

 private:
  using Kinds = std::array<std::unique_ptr<KindStore>, kAllKinds.size()>;
  Store(std::string data_folder, Kinds kinds);

  const KindStore& at(Kind k) const { return *kinds_[static_cast<std::size_t>(k)]; }

  std::string data_folder_;
  Kinds kinds_;
  // Built over kinds_, so declared after it. Held by pointer so that users of
  // this header need not see every repository's header.
  std::unique_ptr<const ProjectFileRepository> projects_;
  std::unique_ptr<const WikiFileRepository> wiki_;
  std::unique_ptr<const MeetingFileRepository> meetings_;
  std::unique_ptr<const ActorFileRepository> actors_;
  std::unique_ptr<const TaskFileRepository> tasks_;
  std::unique_ptr<const TopicFileRepository> topics_;
  std::unique_ptr<const StandupFileRepository> standups_;
  std::unique_ptr<const TaskGroupFileRepository> task_groups_;
  std::unique_ptr<const StatusFileRepository> statuses_;
  std::unique_ptr<const DeadlineFileRepository> deadlines_;
  std::unique_ptr<const ReminderFileRepository> reminders_;
  std::unique_ptr<const ThreadFileRepository> threads_;
  std::unique_ptr<const MessageFileRepository> messages_;
};

}  // namespace store
