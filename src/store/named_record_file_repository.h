#pragma once
// The steps that statuses and task groups share: small records without times
// in a top-level folder of their own, one "{id}.json" per record. Each step is
// one whole operation under the kind's lock. Safe from any number of threads.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/kind_repository_support.h"
#include "store/kind_store.h"
#include "store/list_order.h"
#include "store/store_error.h"

namespace store::kinds {

// Every record of the kind's folder that `keep` accepts, by name then id. The
// folder must exist; the first file that cannot be read fails the list.
template <class Record, class Keep>
StoreResult<std::vector<Record>> list_named(const KindStore& kind, Keep keep) {
  auto guard = lock::read(kind);
  auto records = load_folder<Record>(kind, kind.folder(), LoadPolicy::kFolderRequired);
  if (!records)
    return records;
  std::erase_if(*records, [&](const Record& record) { return !keep(record); });
  sort_in_list_order(std::span<Record>(*records));
  return records;
}

// The record of `id`; any failure to read it is NotFound.
template <class Record>
StoreResult<Record> get_named(const KindStore& kind, std::string_view id) {
  auto path = record_file_path(kind.folder(), id);
  if (!path)
    return not_found();
  auto guard = lock::read(kind);
  auto record = read_record<Record>(kind, *path);
  if (!record)
    return not_found();
  return record;
}

// Fills an empty id (before the lock) and writes the record.
template <class Record>
StoreResult<Record> create_named(const KindStore& kind, Record record) {
  if (record.id.empty()) {
    auto id = kind.ids().new_id();
    if (!id)
      return std::unexpected(std::move(id.error()));
    record.id = std::move(*id);
  }
  auto path = record_file_path(kind.folder(), record.id);
  if (!path)
    return not_found();
  auto guard = lock::write(kind);
  if (auto written = write_record(kind, *path, record); !written)
    return std::unexpected(std::move(written.error()));
  return record;
}

// Sets the record's name; any failure to read it is NotFound, the write's
// failure is its own.
template <class Record>
StoreResult<void> rename_named(const KindStore& kind, std::string_view id, std::string name) {
  auto path = record_file_path(kind.folder(), id);
  if (!path)
    return not_found();
  auto guard = lock::write(kind);
  auto record = read_record<Record>(kind, *path);
  if (!record)
    return not_found();
  record->name = std::move(name);
  return write_record(kind, *path, *record);
}

// Removes the record's file: NotFound when missing, Io with the path otherwise.
inline StoreResult<void> remove_named(const KindStore& kind, std::string_view id) {
  auto path = record_file_path(kind.folder(), id);
  if (!path)
    return not_found();
  auto guard = lock::write(kind);
  return remove_record_file(kind, *path);
}

}  // namespace store::kinds
