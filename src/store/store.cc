#include "store/store.h"

#include <utility>

#include "json/path.h"
#include "store/fs.h"

namespace store {

StoreResult<std::shared_ptr<Store>> Store::open(std::string_view data_folder,
                                                std::shared_ptr<const Clock> clock,
                                                std::shared_ptr<const IdGenerator> ids) {
  std::string data(data_folder);
  if (auto made = fs::create_dir_all(data); !made)
    return io_error(data, made.error());

  std::shared_ptr<Store> store(new Store());
  store->data_folder_ = data;
  for (Kind kind : kAllKinds) {
    if (is_top_level_kind(kind))
      continue;
    store->kinds_[static_cast<std::size_t>(kind)] = std::make_unique<KindStore>(data, clock, ids);
  }
  for (Kind kind : {Kind::tasks, Kind::reminders, Kind::statuses, Kind::task_groups}) {
    std::string folder = gocompat::filepath::join_slash({data, kind_folder_name(kind)});
    if (auto made = fs::create_dir_all(folder); !made)
      return io_error(folder, made.error());
    const bool has_times = kind == Kind::tasks || kind == Kind::reminders;
    store->kinds_[static_cast<std::size_t>(kind)] =
        std::make_unique<KindStore>(std::move(folder), has_times ? clock : nullptr, ids);
  }
  return store;
}

StoreResult<void> Store::purge_projects_and_tasks() const {
  if (auto removed = tasks::remove_all_files(kind(Kind::tasks)); !removed)
    return removed;
  projects::remove_all(kind(Kind::projects));
  return {};
}

namespace tasks {

StoreResult<void> remove_all_files(const KindStore& tasks) {
  auto guard = lock::write(tasks);
  return fs::remove_all_files(tasks.folder());
}

}  // namespace tasks

namespace projects {

void remove_all(const KindStore& projects) {
  auto guard = lock::write(projects);
  auto listing = fs::read_dir_sorted(projects.folder());
  if (!listing)
    return;
  for (const fs::FolderEntry& entry : *listing) {
    if (!entry.is_folder)
      continue;
    const std::string folder = fs::join_native(projects.folder(), entry.name);
    if (!fs::project_json_exists(folder))
      continue;
    // A folder that cannot be removed is passed over; the reset goes on.
    (void)fs::remove_tree(folder);
  }
}

}  // namespace projects

}  // namespace store
