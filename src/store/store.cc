#include "store/store.h"

#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "json/path.h"
#include "json/text.h"
#include "store/actor_file_repository.h"
#include "store/deadline_file_repository.h"
#include "store/fs.h"
#include "store/kind_repository_support.h"
#include "store/meeting_file_repository.h"
#include "store/message_file_repository.h"
#include "store/project_file_repository.h"
#include "store/reminder_file_repository.h"
#include "store/standup_file_repository.h"
#include "store/status_file_repository.h"
#include "store/task_file_repository.h"
#include "store/task_group_file_repository.h"
#include "store/thread_file_repository.h"
#include "store/topic_file_repository.h"
#include "store/wiki_file_repository.h"

namespace store {

Store::Store(std::string data_folder, Kinds kinds)
    : data_folder_(std::move(data_folder)),
      kinds_(std::move(kinds)),
      projects_(std::make_unique<const ProjectFileRepository>(at(Kind::projects))),
      wiki_(std::make_unique<const WikiFileRepository>(at(Kind::wiki))),
      meetings_(std::make_unique<const MeetingFileRepository>(at(Kind::meetings))),
      actors_(std::make_unique<const ActorFileRepository>(at(Kind::actors))),
      tasks_(std::make_unique<const TaskFileRepository>(at(Kind::tasks))),
      topics_(std::make_unique<const TopicFileRepository>(at(Kind::topics))),
      standups_(std::make_unique<const StandupFileRepository>(at(Kind::standups))),
      task_groups_(std::make_unique<const TaskGroupFileRepository>(at(Kind::task_groups))),
      statuses_(std::make_unique<const StatusFileRepository>(at(Kind::statuses))),
      deadlines_(std::make_unique<const DeadlineFileRepository>(at(Kind::deadlines))),
      reminders_(std::make_unique<const ReminderFileRepository>(at(Kind::reminders))),
      threads_(std::make_unique<const ThreadFileRepository>(at(Kind::threads))),
      messages_(std::make_unique<const MessageFileRepository>(at(Kind::messages))) {}

Store::~Store() = default;

const ProjectRepository& Store::projects() const {
  return *projects_;
}
const WikiRepository& Store::wiki() const {
  return *wiki_;
}
const MeetingRepository& Store::meetings() const {
  return *meetings_;
}
const ActorRepository& Store::actors() const {
  return *actors_;
}
const TaskRepository& Store::tasks() const {
  return *tasks_;
}
const TopicRepository& Store::topics() const {
  return *topics_;
}
const StandupRepository& Store::standups() const {
  return *standups_;
}
const TaskGroupRepository& Store::task_groups() const {
  return *task_groups_;
}
const StatusRepository& Store::statuses() const {
  return *statuses_;
}
const DeadlineRepository& Store::deadlines() const {
  return *deadlines_;
}
const ReminderRepository& Store::reminders() const {
  return *reminders_;
}
const ThreadRepository& Store::threads() const {
  return *threads_;
}
const MessageRepository& Store::messages() const {
  return *messages_;
}

StoreResult<std::shared_ptr<Store>> Store::open(std::string_view data_folder,
                                                std::shared_ptr<const Clock> clock,
                                                std::shared_ptr<const IdGenerator> ids) {
  std::string data(data_folder);
  if (auto made = fs::create_dir_all(data); !made)
    return io_error(data, made.error());
  // Temporaries of writes a crash or a full disk cut short are never records:
  // clear them before anything is written (<data>/<project>/<kind>/ is the
  // deepest place a record lives).
  fs::remove_stale_temporaries(data, 2);

  // One queue of change reports for the whole store: the kinds' folders never overlap.
  auto listings = std::make_shared<WatchedListings>();
  Kinds kinds;
  for (Kind kind : kAllKinds) {
    if (!is_top_level_kind(kind))
      kinds[static_cast<std::size_t>(kind)] =
          std::make_unique<KindStore>(data, clock, ids, listings);
  }
  for (Kind kind : {Kind::tasks, Kind::reminders, Kind::statuses, Kind::task_groups}) {
    std::string folder = gocompat::filepath::join_slash({data, kind_folder_name(kind)});
    if (auto made = fs::create_dir_all(folder); !made)
      return io_error(folder, made.error());
    const bool has_times = kind == Kind::tasks || kind == Kind::reminders;
    kinds[static_cast<std::size_t>(kind)] =
        std::make_unique<KindStore>(std::move(folder), has_times ? clock : nullptr, ids, listings);
  }
  return std::shared_ptr<Store>(new Store(std::move(data), std::move(kinds)));
}

StoreResult<void> Store::write_in_one_batch(
    const std::function<StoreResult<void>()>& writes) const {
  std::array<const KindStore*, kAllKinds.size()> kinds{};
  for (std::size_t i = 0; i < kinds.size(); ++i)
    kinds[i] = kinds_[i].get();
  kinds::HeldWrites held(kinds);
  StoreResult<void> done = writes();
  if (auto finished = held.finish(); !finished)
    return finished;
  return done;
}

namespace {

// The top-level folders the reset removes files from.
constexpr Kind kPurgedTopLevelKinds[] = {Kind::tasks, Kind::reminders, Kind::task_groups};

// Refuses the reset when `folder` is a symbolic link: what it leads to lies
// outside the data folder, or at least outside what the reset may empty.
StoreResult<void> refuse_link(const std::string& folder) {
  auto status = fs::entry_status(folder);
  if (!status || status->type != fs::EntryStatus::Type::link)
    return {};
  return std::unexpected(StoreError::Other{domain::DomainError{
      gocompat::strings::to_valid_utf8(folder) +
      ": is a symbolic link, and the reset removes nothing outside the data folder; nothing "
      "was erased"}});
}

const std::string& project_of(const domain::Reminder& reminder) {
  static const std::string none;
  return reminder.project_id ? *reminder.project_id : none;
}
const std::string& project_of(const domain::TaskGroup& group) {
  return group.project_id;
}

// Removes every readable record of `kind`'s folder that belongs to one of
// `projects`, under the kind's write lock; every such file is tried and the
// first that could not be removed is answered as Io with its path.
template <class Record>
StoreResult<void> remove_records_of(const KindStore& kind,
                                    const std::unordered_set<std::string>& projects) {
  if (projects.empty())
    return {};
  auto guard = lock::write(kind);
  auto loaded = kinds::load_folder_with_paths<Record>(kind, kind.folder(),
                                                      kinds::LoadPolicy::kSkipUnreadable);
  if (!loaded)
    return std::unexpected(std::move(loaded.error()));
  std::optional<StoreError> first_failure;
  bool any_removed = false;
  for (const auto& one : *loaded) {
    if (!projects.contains(project_of(one.record)))
      continue;
    auto removed = fs::remove_file(one.path);
    kind.memory().forget(one.path);
    if (removed)
      any_removed = true;
    else if (!fs::is_not_found(removed.error()) && !first_failure)
      first_failure = StoreError::Io{one.path, removed.error()};
  }
  if (first_failure)
    return std::unexpected(std::move(*first_failure));
  if (any_removed) {
    if (auto flushed = fs::flush_folder(kind.folder()); !flushed)
      return io_error(kind.folder(), flushed.error());
  }
  return {};
}

}  // namespace

StoreResult<void> Store::purge_projects_and_tasks() const {
  // Checked before anything goes, so that a refusal leaves everything as it was.
  for (Kind kind : kPurgedTopLevelKinds) {
    if (auto refused = refuse_link(at(kind).folder()); !refused)
      return refused;
  }
  if (auto removed = tasks_->remove_all_tasks(); !removed)
    return removed;
  std::vector<std::string> removed_projects;
  StoreResult<void> projects = projects_->remove_all_projects(&removed_projects);
  // The reminders and groups of a removed project would name a project that no longer exists.
  const std::unordered_set<std::string> gone(removed_projects.begin(), removed_projects.end());
  StoreResult<void> reminders = remove_records_of<domain::Reminder>(at(Kind::reminders), gone);
  StoreResult<void> groups = remove_records_of<domain::TaskGroup>(at(Kind::task_groups), gone);
  for (StoreResult<void>* step : {&projects, &reminders, &groups}) {
    if (!*step)
      return std::move(*step);
  }
  return {};
}

}  // namespace store
