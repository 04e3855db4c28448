#pragma once
// The common steps of the eight per-project kinds (wiki pages, meeting notes,
// topics, stand-ups, deadlines, actors, threads, messages): each record is
// "{id}.json" in the kind's folder inside its project's folder. A record
// found by id alone is looked for in the project folders (sub-folders holding
// "project.json") in byte order of their names. Each step is one whole
// operation under the kind's lock: shared for reads, exclusive for changes.
// Ids and project ids that are not plain path elements give NotFound before
// any file-system call. Safe from any number of threads.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/go_time.h"
#include "store/kind_repository_support.h"
#include "store/kind_store.h"
#include "store/list_order.h"
#include "store/records.h"
#include "store/store_error.h"

namespace store::kinds {

// Gives `record` an id from the kind's generator when it has none.
template <class Record>
StoreResult<void> fill_id(const KindStore& kind, Record& record) {
  if (!record.id.empty())
    return {};
  auto id = kind.ids().new_id();
  if (!id)
    return std::unexpected(std::move(id.error()));
  record.id = std::move(*id);
  return {};
}

// Sets createdAt, and updatedAt where the record has one, to one clock reading.
template <class Record>
void stamp_created(const KindStore& kind, Record& record) {
  record.created_at = kind.clock()->now();
  if constexpr (requires { record.updated_at; })
    record.updated_at = record.created_at;
}

// The project's records of the kind, loaded under `policy`, each made by
// `listed` from the record the kind's memory keeps (a copy of what listings
// show: a list without nodes copies none), in list order.
template <class Record, class Listed>
StoreResult<std::vector<Record>> list_in_project(const KindStore& kind,
                                                 std::string_view folder_name,
                                                 std::string_view project_id, LoadPolicy policy,
                                                 Listed listed) {
  auto folder = project_kind_folder(kind.folder(), project_id, folder_name);
  if (!folder)
    return not_found();
  auto guard = lock::read(kind);
  auto shared = load_folder_shared<Record>(kind, *folder, policy);
  if (!shared)
    return std::unexpected(std::move(shared.error()));
  std::vector<Record> records;
  records.reserve(shared->size());
  for (const SharedRecord<Record>& one : *shared)
    records.push_back(listed(*one.record));
  sort_in_list_order(std::span<Record>(records));
  return records;
}

// The `listed` of list_in_project that keeps the whole record.
template <class Record>
Record whole_record(const Record& record) {
  return record;
}

// The record of `id` in the first project folder holding it, read whole.
template <class Record>
StoreResult<Record> get_by_id(const KindStore& kind, std::string_view folder_name,
                              std::string_view id) {
  auto guard = lock::read(kind);
  auto path = find_record_path(kind.folder(), folder_name, id);
  if (!path)
    return std::unexpected(std::move(path.error()));
  return read_record<Record>(kind, *path);
}

// `get_by_id` of each id in turn, under one hold of the lock and with one
// RecordPathFinder for all of them: the records in that order, shared with the
// kind's memory (no copy), or the first failure.
template <class Record>
StoreResult<std::vector<std::shared_ptr<const Record>>> get_each_shared_by_id(
    const KindStore& kind, std::string_view folder_name, std::span<const std::string> ids) {
  auto guard = lock::read(kind);
  RecordPathFinder finder(kind.folder(), folder_name);
  std::vector<std::shared_ptr<const Record>> records;
  records.reserve(ids.size());
  for (const std::string& id : ids) {
    auto path = finder.path_of(id);
    if (!path)
      return std::unexpected(std::move(path.error()));
    auto record = read_shared<Record>(kind, *path);
    if (!record)
      return std::unexpected(std::move(record.error()));
    records.push_back(std::move(*record));
  }
  return records;
}

// As `get_each_shared_by_id`, each record copied out.
template <class Record>
StoreResult<std::vector<Record>> get_each_by_id(const KindStore& kind, std::string_view folder_name,
                                                std::span<const std::string> ids) {
  auto shared = get_each_shared_by_id<Record>(kind, folder_name, ids);
  if (!shared)
    return std::unexpected(std::move(shared.error()));
  std::vector<Record> records;
  records.reserve(shared->size());
  for (const std::shared_ptr<const Record>& record : *shared)
    records.push_back(*record);
  return records;
}

// Fills an empty id, stamps the times and writes the record into the kind's
// folder of its own projectId (made when missing): NotFound when that project
// does not exist (`create_in_project_folder`). No test that the id is new.
template <class Record>
StoreResult<Record> create_in_project(const KindStore& kind, std::string_view folder_name,
                                      Record record) {
  if (auto filled = fill_id(kind, record); !filled)
    return std::unexpected(std::move(filled.error()));
  auto folder = project_kind_folder(kind.folder(), record.project_id, folder_name);
  if (!folder || !is_plain_id(record.id))
    return not_found();
  stamp_created(kind, record);
  auto guard = lock::write(kind);
  if (auto written = create_in_project_folder(kind, record.project_id, *folder, record.id, record);
      !written)
    return std::unexpected(std::move(written.error()));
  return record;
}

// Reads the stored record in the project that `record` names, lets `keep`
// copy the stored fields that update never changes into `record`, stamps
// updatedAt and writes it to the same file. NotFound when the file is not
// in that project.
template <class Record, class Keep>
StoreResult<Record> update_in_project(const KindStore& kind, std::string_view folder_name,
                                      Record record, Keep keep) {
  auto folder = project_kind_folder(kind.folder(), record.project_id, folder_name);
  if (!folder)
    return not_found();
  auto path = record_file_path(*folder, record.id);
  if (!path)
    return not_found();
  auto guard = lock::write(kind);
  auto stored = read_record<Record>(kind, *path);
  if (!stored)
    return std::unexpected(std::move(stored.error()));
  keep(std::move(*stored), record);
  record.updated_at = kind.clock()->now();
  if (auto written = write_record(kind, *path, record); !written)
    return std::unexpected(std::move(written.error()));
  return record;
}

// Finds the record of `id` in any project, lets `change` alter it (its error
// ends the step with nothing written) and writes it back where it was found.
// Returns the record as written.
template <class Record, class Change>
StoreResult<Record> change_by_id(const KindStore& kind, std::string_view folder_name,
                                 std::string_view id, Change change) {
  auto guard = lock::write(kind);
  auto path = find_record_path(kind.folder(), folder_name, id);
  if (!path)
    return std::unexpected(std::move(path.error()));
  auto record = read_record<Record>(kind, *path);
  if (!record)
    return std::unexpected(std::move(record.error()));
  if (StoreResult<void> changed = change(*record); !changed)
    return std::unexpected(std::move(changed.error()));
  if (auto written = write_record(kind, *path, *record); !written)
    return std::unexpected(std::move(written.error()));
  return std::move(*record);
}

// Replaces the nodes of the record of `id`; updatedAt becomes `updated_at`
// when given and stays otherwise. Returns the nodes written.
template <class Record>
StoreResult<domain::NodeList> set_nodes_by_id(const KindStore& kind, std::string_view folder_name,
                                              std::string_view id, domain::NodeList nodes,
                                              std::optional<gocompat::json::GoTime> updated_at) {
  auto written = change_by_id<Record>(kind, folder_name, id, [&](Record& record) {
    record.nodes = std::move(nodes);
    if (updated_at)
      record.updated_at = *updated_at;
    return StoreResult<void>();
  });
  if (!written)
    return std::unexpected(std::move(written.error()));
  return std::move(written->nodes);
}

// NodeRepository::change_nodes for the record of `id` in the first project holding it
// (`change_nodes_at`), under the kind's write lock.
template <class Record>
StoreResult<bool> change_nodes_by_id(const KindStore& kind, std::string_view folder_name,
                                     std::string_view id, const NodeListChange& change) {
  auto guard = lock::write(kind);
  auto path = find_record_path(kind.folder(), folder_name, id);
  if (!path) {
    if (!path.error().is<StoreError::NotFound>())
      return std::unexpected(std::move(path.error()));
    domain::NodeList none;
    NodeListEdit edit{none};
    if (!change(edit))
      return false;
    return not_found();
  }
  return change_nodes_at<Record>(kind, *path, change);
}

// Removes the record file of `id` from the first project holding it:
// NotFound when none does or the file is gone, Io with the path for any other
// failure.
inline StoreResult<void> remove_by_id(const KindStore& kind, std::string_view folder_name,
                                      std::string_view id) {
  auto guard = lock::write(kind);
  auto path = find_record_path(kind.folder(), folder_name, id);
  if (!path)
    return std::unexpected(std::move(path.error()));
  return remove_record_file(kind, *path);
}

}  // namespace store::kinds

namespace store::kinds {

// The project that holds the owner record `owner_id` in its `owner_folder`
// ("topics" for a thread's topic, "threads" for a message's thread): nothing
// when no project folder holds it. NotFound for an owner id that is not a
// plain path element; Io with the data folder's path when it cannot be listed.
StoreResult<std::optional<std::string>> owner_project(const KindStore& kind,
                                                      std::string_view owner_folder,
                                                      std::string_view owner_id);

// As `owner_project`, with no project answered as StoreError::Other
// "{label} {quoted id} not found in any project".
StoreResult<std::string> require_owner_project(const KindStore& kind, std::string_view owner_folder,
                                               std::string_view owner_id, std::string_view label);

// The records of `folder_name` in the owner's project whose owner field, as
// `owner_of` gives it, equals `owner_id`, in list order. Unreadable files are
// left out. An owner that no project holds, or whose id is not plain, has
// none; an unlistable data folder or kind folder is Io with its path.
template <class Record, class OwnerOf>
StoreResult<std::vector<Record>> list_by_owner(const KindStore& kind, std::string_view folder_name,
                                               std::string_view owner_folder,
                                               std::string_view owner_id, OwnerOf owner_of) {
  auto guard = lock::read(kind);
  std::vector<Record> none;
  if (!is_plain_id(owner_id))
    return none;
  auto project = owner_project(kind, owner_folder, owner_id);
  if (!project)
    return std::unexpected(std::move(project.error()));
  if (!project->has_value())
    return none;
  auto records =
      load_folder<Record>(kind, *project_kind_folder(kind.folder(), **project, folder_name),
                          LoadPolicy::kSkipUnreadable);
  if (!records)
    return records;
  std::erase_if(*records, [&](const Record& record) { return owner_of(record) != owner_id; });
  sort_in_list_order(std::span<Record>(*records));
  return records;
}

// Fills an empty id, stamps createdAt and writes the record into the kind's
// folder of the project holding its owner (made when missing). The owner
// search's failure is returned and nothing is written.
template <class Record>
StoreResult<Record> create_beside_owner(const KindStore& kind, std::string_view folder_name,
                                        std::string_view owner_folder, std::string_view label,
                                        std::string_view owner_id, Record record) {
  if (auto filled = fill_id(kind, record); !filled)
    return std::unexpected(std::move(filled.error()));
  if (!is_plain_id(record.id))
    return not_found();
  stamp_created(kind, record);
  auto guard = lock::write(kind);
  auto project = require_owner_project(kind, owner_folder, owner_id, label);
  if (!project)
    return std::unexpected(std::move(project.error()));
  auto folder = *project_kind_folder(kind.folder(), *project, folder_name);
  if (auto written = create_in_project_folder(kind, *project, folder, record.id, record); !written)
    return std::unexpected(std::move(written.error()));
  return record;
}

}  // namespace store::kinds
