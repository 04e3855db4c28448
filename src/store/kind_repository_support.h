#pragma once
// The steps that the per-kind repositories share: checking ids before they
// become path elements, reading and writing one record file, loading a kind
// folder under one of three policies, finding the project that holds a
// per-project record, and removing one record file so that every failure is
// reported. None of them takes a lock: the repository that calls them holds
// its kind's lock. All are safe to call from any thread.
//
// The steps that take a KindStore go through the kind's record memory
// (store/record_memory.h): a file that still shows the stamp of its kept
// record answers from memory after one metadata query; a read or a write
// keeps the record as decoded from the file's bytes; a failed read, decode or
// write forgets it. Their results and errors are those of the same steps
// without a KindStore, which read and write the files alone.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "store/fs.h"
#include "store/kind_store.h"
#include "store/node_repository.h"
#include "store/store_error.h"

namespace store::kinds {

// True when `id` may become one path element: not empty, not "." or "..",
// no slash, backslash, colon or control character (NUL included). Every id
// and project id is checked with it before any path is built from it.
bool is_plain_id(std::string_view id);

// `folder` joined with "{id}.json", or nothing when `id` is not plain.
std::optional<std::string> record_file_path(std::string_view folder, std::string_view id);

// The kind folder `kind` of the project `project_id` inside `data`, or
// nothing when the project id is not plain.
std::optional<std::string> project_kind_folder(std::string_view data, std::string_view project_id,
                                               std::string_view kind);

// Reads and decodes the record file at `path`: NotFound when it or a folder
// above it is missing, Io with the path for another read failure, Decode with
// the path when the text is not a valid record.
template <class Record>
StoreResult<Record> read_record(const std::string& path);
template <class Record>
StoreResult<Record> read_record(const KindStore& kind, const std::string& path);

// `read_record` through the memory, the record shared with it (no copy).
template <class Record>
StoreResult<std::shared_ptr<const Record>> read_shared(const KindStore& kind,
                                                       const std::string& path);

// Encodes `record` and replaces the file at `path` atomically: TooDeep when
// it nests deeper than the reader takes and Encode with the path when it
// cannot be encoded (nothing written either way), Io with the failing path
// when the replacement fails (the old file stays whole).
template <class Record>
StoreResult<void> write_record(const std::string& path, const Record& record);
template <class Record>
StoreResult<void> write_record(const KindStore& kind, const std::string& path,
                               const Record& record);

// Runs `change` over the nodes of the record file at `path` and, when it answers true, gives
// the record `edit.updated_at` (when set) and writes it as `write_record` does; the answer and
// errors as NodeRepository::change_nodes gives them for a record that exists. The record
// changed is the one the memory keeps, where it is, when nothing but the memory holds it (else a
// copy), and the memory keeps it afterwards as a read of the new file gives it: only the entries
// the change names and the new updatedAt are taken through the file's encoding and back, the
// rest being as decoded from the file already. REQUIRES: the caller holds the kind's lock
// exclusively. Made for the kinds whose records own a node list and an updatedAt.
template <class Record>
StoreResult<bool> change_nodes_at(const KindStore& kind, const std::string& path,
                                  const NodeListChange& change);

// A record file's path and its new bytes, as `encode_record` gave them.
struct EncodedFile {
  std::string path;
  std::string bytes;
};

// Replaces every file of `files` in one fs::write_atomic_batch: Io with the
// failing path (see there what a failure part-way leaves: every file whole,
// old or new). Each record is kept as decoded from its bytes. REQUIRES: the
// paths are distinct.
template <class Record>
StoreResult<void> write_encoded(const KindStore& kind, std::span<const EncodedFile> files);

// The bytes `write_record` would write, or TooDeep, or Encode with `path`.
template <class Record>
StoreResult<std::string> encode_record(const std::string& path, const Record& record);

// Creates `folder` with its parents (Io with the folder path on failure, and
// nothing written), then `write_record` of "{id}.json" in it. REQUIRES: `id`
// is plain.
template <class Record>
StoreResult<void> create_in_folder(const std::string& folder, std::string_view id,
                                   const Record& record);
template <class Record>
StoreResult<void> create_in_folder(const KindStore& kind, const std::string& folder,
                                   std::string_view id, const Record& record);
// True when the record file at `path` is named by the record's id ("{id}.json"). A copy that a
// file-sync tool leaves beside a record ("{id}.sync-conflict-….json", "{id} (conflicted
// copy).json") holds the same id and is no second record: the lists pass over it.
bool is_named_by_id(std::string_view path, std::string_view id);

// True when the project folder `project_folder` holds project.json, on disk or among the writes
// held on this thread: the one test of whether a project stands.
bool project_stands(const std::string& project_folder);

// The steps of `create_in_project_folder`, around the write: NotFound unless the project's
// folder holds project.json, then the kind folder made when missing (the project folder never);
// after the write, NotFound with the record and the folders it made taken back when the project
// is gone meanwhile, else the write's own result.
StoreResult<void> enter_project_folder(const KindStore& kind, std::string_view project,
                                       const std::string& folder);
StoreResult<void> confirm_project_folder(const KindStore& kind, std::string_view project,
                                         const std::string& folder, const std::string& path,
                                         StoreResult<void> written);

// `create_in_folder` for the kind folder `folder` of the project `project` (a folder name of
// the data folder): NotFound, with nothing left behind, unless the project's folder holds
// project.json both before the record is written and after, so that a create racing the
// project's removal leaves no folder the store cannot see.
template <class Record>
StoreResult<void> create_in_project_folder(const KindStore& kind, std::string_view project,
                                           const std::string& folder, std::string_view id,
                                           const Record& record) {
  auto path = record_file_path(folder, id);
  if (!path)
    return not_found();
  if (auto entered = enter_project_folder(kind, project, folder); !entered)
    return entered;
  return confirm_project_folder(kind, project, folder, *path, write_record(kind, *path, record));
}

// What a kind folder's loading does with a missing folder and with a record
// file that cannot be read or decoded. A folder that exists but cannot be
// listed fails every policy with Io carrying the folder path.
enum class LoadPolicy {
  // Missing folder: Io (not found) with the folder path; a bad file fails the
  // load with its error. Tasks, statuses and task groups.
  kFolderRequired,
  // Missing folder: empty; a bad file fails the load. Per-project kinds.
  kFolderOptional,
  // Missing folder: empty; a bad file is left out. Reminders, threads and
  // messages.
  kSkipUnreadable,
};

// One loaded record and the file it was read from.
template <class Record>
struct LoadedRecord {
  std::string path;
  Record record;
};

// Every record file of `folder` (names not beginning with "." and ending in
// ".json"), read in byte order of their names, under `policy`.
template <class Record>
StoreResult<std::vector<LoadedRecord<Record>>> load_folder_with_paths(const std::string& folder,
                                                                      LoadPolicy policy);

// One record of a loading through the memory, shared with it, and its file.
template <class Record>
struct SharedRecord {
  std::string path;
  std::shared_ptr<const Record> record;
};

// `load_folder_with_paths` through the kind's memory: each file's stamp is
// queried in the listing, and only files without a kept record of that stamp
// are read and decoded. The memory forgets the files no longer in the folder.
template <class Record>
StoreResult<std::vector<SharedRecord<Record>>> load_folder_shared(const KindStore& kind,
                                                                  const std::string& folder,
                                                                  LoadPolicy policy);

// One file of a listing (WatchedListings) read as `load_folder_shared` reads each: the record
// kept for its stamp, else read and decoded into the memory; the error as `read_record`'s.
template <class Record>
StoreResult<std::shared_ptr<const Record>> read_listed(const KindStore& kind,
                                                       const fs::StampedPath& file);

// `read_listed` of every file of `files`, one result per file in their order: the record, or
// null where the read or decode failed (the caller reads that file again with `read_listed` for
// its error, in its turn). A listing with many files the memory does not hold is read and decoded
// on a few threads at once (a first reading of a folder after a start is mostly waiting for
// pages and system calls); the files' records are those one read after another gives, each kept.
template <class Record>
std::vector<std::shared_ptr<const Record>> read_all_listed(const KindStore& kind,
                                                           std::span<const fs::StampedPath> files);

// True while the calling thread holds its record writes back (the batch described below), so
// that what the folders hold is not yet what this thread reads.
bool holds_writes(const KindStore& kind);

// Brings `index`, kept over the record files of `folder`, up to date with the folder's listing
// and the kind's memory with it: a whole listing clears the index (the memory keeps only the
// listed files), the files gone are removed and forgotten, and the files new or changed since
// `index.version` are read through the memory and put, in name order as a loading reads them, so
// that of two files that fail the first answers. False, the index cleared, when there is no
// folder. On an error the index is cleared, so that the next call takes the folder whole again
// and meets the same error.
//
// `Index` has a `std::uint64_t version` member (0 before anything was taken), `clear()`, which
// sets it to 0, `put(path, std::shared_ptr<const Record>)` and `remove(path)`. The caller holds
// the kind's lock, reads as no thread holding writes back (`holds_writes`), and keeps other
// threads off `index`.
template <class Record, class Index>
StoreResult<bool> follow_listing(const KindStore& kind, const std::string& folder, Index& index) {
  auto changes = kind.listings().changes_since(folder, index.version);
  if (!changes) {
    index.clear();
    return io_error(folder, changes.error());
  }
  if (!changes->has_value()) {
    index.clear();
    kind.memory().keep_only(folder, {});
    return false;
  }
  WatchedListings::Changes& listed = **changes;
  if (listed.whole) {
    index.clear();
    std::vector<std::string> paths;
    paths.reserve(listed.files.size());
    for (const fs::StampedPath& one : listed.files)
      paths.push_back(one.path);
    kind.memory().keep_only(folder, paths);
  }
  for (const std::string& path : listed.gone) {
    index.remove(path);
    kind.memory().forget(path);
  }
  std::ranges::sort(listed.files, {}, &fs::StampedPath::path);
  std::vector<std::shared_ptr<const Record>> records =
      read_all_listed<Record>(kind, std::span<const fs::StampedPath>(listed.files));
  for (std::size_t i = 0; i < listed.files.size(); ++i) {
    const fs::StampedPath& one = listed.files[i];
    std::shared_ptr<const Record> record = std::move(records[i]);
    if (!record) {
      auto read = read_listed<Record>(kind, one);
      if (!read) {
        index.clear();
        return std::unexpected(std::move(read.error()));
      }
      record = std::move(*read);
    }
    if (!is_named_by_id(one.path, record->id)) {
      index.remove(one.path);
      continue;
    }
    index.put(one.path, std::move(record));
  }
  index.version = listed.version;
  return true;
}

// As `load_folder_shared`, each record copied out.
template <class Record>
StoreResult<std::vector<LoadedRecord<Record>>> load_folder_with_paths(const KindStore& kind,
                                                                      const std::string& folder,
                                                                      LoadPolicy policy) {
  auto shared = load_folder_shared<Record>(kind, folder, policy);
  if (!shared)
    return std::unexpected(std::move(shared.error()));
  std::vector<LoadedRecord<Record>> loaded;
  loaded.reserve(shared->size());
  for (SharedRecord<Record>& one : *shared)
    loaded.push_back({std::move(one.path), *one.record});
  return loaded;
}

// As `load_folder_with_paths`, the records alone.
template <class Record>
StoreResult<std::vector<Record>> load_folder(const std::string& folder, LoadPolicy policy) {
  auto loaded = load_folder_with_paths<Record>(folder, policy);
  if (!loaded)
    return std::unexpected(std::move(loaded.error()));
  std::vector<Record> records;
  records.reserve(loaded->size());
  for (auto& one : *loaded)
    records.push_back(std::move(one.record));
  return records;
}
template <class Record>
StoreResult<std::vector<Record>> load_folder(const KindStore& kind, const std::string& folder,
                                             LoadPolicy policy) {
  auto shared = load_folder_shared<Record>(kind, folder, policy);
  if (!shared)
    return std::unexpected(std::move(shared.error()));
  std::vector<Record> records;
  records.reserve(shared->size());
  for (const SharedRecord<Record>& one : *shared)
    records.push_back(*one.record);
  return records;
}

// The names of the project folders of `data` in byte order: sub-folders that
// hold "project.json". A leftover folder without one (a backup copy, a half
// removed project) is no project. Io with the data folder's path when it
// cannot be listed.
StoreResult<std::vector<std::string>> project_folder_names(const std::string& data);

// The name of the first project folder (byte order) whose `kind` folder holds
// "{id}.json"; nothing when none does or the id is not plain (no file-system
// call then). Io with the data folder's path when it cannot be listed.
StoreResult<std::optional<std::string>> find_project_of(const std::string& data,
                                                        std::string_view kind, std::string_view id);

// The path of that record file; NotFound when no project holds it.
StoreResult<std::string> find_record_path(const std::string& data, std::string_view kind,
                                          std::string_view id);

// `find_record_path` for one id after another, as one step: the project
// folders are listed at the first id and each project's `kind` folder at most
// once, so a record found in the n-th project costs lookups in memory and one
// query of its file, not a query per project. Each answer is the one
// `find_record_path` gives while nothing changes in between (a file found in
// a listing is queried before it counts, and a folder that cannot be listed
// is queried file by file). Not for use across changes to the folders: made
// for the ids of one read, under the kind's lock. Not thread-safe.
class RecordPathFinder {
 public:
  RecordPathFinder(std::string data, std::string_view kind) : data_(std::move(data)), kind_(kind) {}

  StoreResult<std::string> path_of(std::string_view id);

 private:
  // One project folder and the names in its kind folder, listed when first needed (absent when
  // it could not be listed).
  struct Project {
    std::string name;
    bool listed = false;
    std::optional<std::unordered_set<std::string>> names;
  };

  std::string data_;
  std::string kind_;
  std::optional<std::vector<Project>> projects_;
};

// The record writes of one thread held back and made together
// (Store::write_in_one_batch). While one is open on a thread, the writes of
// that thread through one of its KindStores (`write_record`, `write_encoded`,
// `create_in_folder`) keep the files' new bytes in it instead of writing
// them, and the reads and searches of these steps on that thread see them
// (`read_record` and `read_shared` through a KindStore, the loadings through
// one, `project_folder_names`, `find_project_of`, `find_record_path`);
// folders are made at once. `finish` replaces every held file in one
// fs::write_atomic_batch, in the order each was first written (a later write
// of a file changes its bytes, not its place), so a failure part-way leaves
// the files before the failing one replaced and those after it as they were,
// as one write after another would, and each file whole. Writes of other
// threads meanwhile are not held, and one of them to a held file is
// overwritten at the end. Not copyable; opened and finished on one thread.
// One opened while another is open on the thread joins it: its `finish` does
// nothing, the outer one writes.
class HeldWrites {
 public:
  // Holds the writes through `kinds` (one store's kind stores).
  explicit HeldWrites(std::span<const KindStore* const> kinds);
  HeldWrites(const HeldWrites&) = delete;
  HeldWrites& operator=(const HeldWrites&) = delete;
  // Closes; what `finish` did not write is dropped.
  ~HeldWrites();

  // Writes every held file, then closes: Io with the failing path (see
  // fs::write_atomic_batch). Call it once.
  StoreResult<void> finish();

  struct State;

 private:
  std::unique_ptr<State> state_;  // null when joined to an outer one
};

// Removes the record file at `path`: NotFound when it does not exist, Io with
// the path for any other failure. Never reports success unless it is gone.
StoreResult<void> remove_record_file(const std::string& path);
// The same, forgetting the file's kept record.
StoreResult<void> remove_record_file(const KindStore& kind, const std::string& path);

}  // namespace store::kinds
