/*
 * Reads, writes, lists and removes JSON record files, keeping decoded records in each kind's
 * memory under the file stamp they were read or written with. A read looks first at writes held on
 * the current thread, then at the memory, then at the disk. Writes either go out as an atomic
 * batch or, while a HeldWrites covers the kind, wait in thread-local state until `finish` writes
 * them together. After a write or a failed read the memory is refreshed or told to forget the
 * path, so it does not go on serving an older record. Functions without a KindStore argument
 * bypass that memory.
 */
#include "store/kind_repository_support.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "json/path.h"
#include "store/codec/record_reader.h"
#include "store/codec/record_writer.h"
#include "store/fs.h"
#include "store/records.h"

namespace store::kinds {

using gocompat::filepath::Flavour;
using gocompat::filepath::is_plain_element;
using gocompat::filepath::join_slash;

namespace {

// The read entry of each record's file.
template <class Record>
struct Codec;
// Ties a record type to the `parse` of its codec namespace. The primary template stays undefined,
// so reading a type that has no line below fails at compile time.
#define ORDELIN_CODEC(Record, space)                                                 \
  template <>                                                                        \
  struct Codec<Record> {                                                             \
    static auto parse(std::string_view bytes) { return codec::space::parse(bytes); } \
  };
ORDELIN_CODEC(domain::Project, project)
ORDELIN_CODEC(domain::Actor, actor)
ORDELIN_CODEC(domain::WikiPage, wiki_page)
ORDELIN_CODEC(domain::MeetingNote, meeting_note)
ORDELIN_CODEC(domain::Standup, standup)
ORDELIN_CODEC(domain::Topic, topic)
ORDELIN_CODEC(domain::Thread, thread)
ORDELIN_CODEC(domain::Message, message)
ORDELIN_CODEC(domain::Deadline, deadline)
ORDELIN_CODEC(domain::Reminder, reminder)
ORDELIN_CODEC(domain::Task, task)
ORDELIN_CODEC(domain::Status, status)
ORDELIN_CODEC(domain::TaskGroup, task_group)
#undef ORDELIN_CODEC

}  // namespace

// One held file: its new bytes, and how to keep its record once written.
struct HeldFile {
  // The path is also the key in `index_of_path`, so lookups must spell it exactly as the writer
  // did.
  std::string path;
  std::string bytes;
  // Not owned: the kind's memory must outlive the held write. `keep` is a function pointer because
  // `finish` handles files of mixed record types and no longer knows which type each one has.
  RecordMemory* memory;
  void (*keep)(RecordMemory& memory, const std::string& path, const std::string& bytes,
               const fs::FileStamp& stamp);
};

// `files` keeps the order of first writing, and `index_of_path` maps a path to its place there.
// The two change together: entries are added in `write_encoded` and cleared in `finish`.
struct HeldWrites::State {
  std::vector<const KindStore*> kinds;  // the kinds whose writes are held
  std::vector<HeldFile> files;
  std::unordered_map<std::string, std::size_t> index_of_path;
};

namespace {

// The writes held on this thread, if any.
thread_local HeldWrites::State* held = nullptr;

// The writes held on this thread for `kind`'s store, if any.
HeldWrites::State* held_for(const KindStore& kind) {
  // Kinds are matched by address, so a kind that was not passed to the HeldWrites constructor
  // writes straight to disk even while others are held.
  if (held == nullptr ||
      std::find(held->kinds.begin(), held->kinds.end(), &kind) == held->kinds.end())
    return nullptr;
  return held;
}

const HeldFile* held_file(const std::string& path) {
  // Looks at the path alone, whatever kind it belongs to. The pointer goes into `held->files` and
  // is good only until another file is added there.
  if (held == nullptr)
    return nullptr;
  auto found = held->index_of_path.find(path);
  return found == held->index_of_path.end() ? nullptr : &held->files[found->second];
}

// The folder part and the name of a path, split at its last slash.
std::pair<std::string_view, std::string_view> split_at_last_slash(std::string_view path) {
  // "a/b.json" gives "a" and "b.json", and "b.json" gives an empty folder part. Both views point
  // into the argument, so it must outlive them.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos)
    return {std::string_view(), path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// The held record files directly in `folder` (by the folder part of their paths, as
// fs::join_native joins it), by name in byte order.
std::vector<const HeldFile*> held_in_folder(std::string_view folder) {
  std::vector<const HeldFile*> found;
  if (held == nullptr)
    return found;
  // `folder` goes through the same join as a file path would, so that its folder part can be
  // compared with those of the held paths as plain text.
  const std::string joined = fs::join_native(folder, "");
  const std::string_view folder_part = split_at_last_slash(joined).first;
  for (const HeldFile& file : held->files) {
    const auto [part, name] = split_at_last_slash(file.path);
    // Leaves out names that start with a dot or do not end in ".json", and files in subfolders,
    // whose folder part is longer.
    if (part == folder_part && !name.empty() && name.front() != '.' && name.ends_with(".json"))
      found.push_back(&file);
  }
  // `load_folder_shared` merges this list with the folder's own listing in one pass, which needs
  // name order.
  std::sort(found.begin(), found.end(), [](const HeldFile* a, const HeldFile* b) {
    return split_at_last_slash(a->path).second < split_at_last_slash(b->path).second;
  });
  return found;
}

bool exists_or_held(const std::string& path) {
  return held_file(path) != nullptr || fs::exists(path);
}

}  // namespace

// Holding does not nest. If this thread already holds writes, `state_` stays null, this object
// does nothing, and the outer holder keeps its own list of kinds.
HeldWrites::HeldWrites(std::span<const KindStore* const> kinds) {
  if (held == nullptr) {
    state_ = std::make_unique<State>();
    state_->kinds.assign(kinds.begin(), kinds.end());
    held = state_.get();
  }
}

// Without a `finish`, the held writes are dropped unwritten when the state goes. An inner object
// has no state and so leaves the outer one's holding in place.
HeldWrites::~HeldWrites() {
  if (state_ && held == state_.get())
    held = nullptr;
}

StoreResult<void> HeldWrites::finish() {
  // Success here may mean that nothing was written: an inner object leaves the files to the outer
  // holder, and a second call finds holding already ended.
  if (!state_ || held != state_.get())
    return {};
  // Holding ends before the batch is written, whatever its outcome. Later reads and writes on this
  // thread go to the memory and the disk again.
  held = nullptr;
  std::vector<fs::BatchFile> batch;
  batch.reserve(state_->files.size());
  for (const HeldFile& file : state_->files)
    batch.push_back({file.path, file.bytes});
  std::vector<std::optional<fs::FileStamp>> stamps;
  auto written = fs::write_atomic_batch(batch, {}, &stamps);
  // The memory is settled file by file before the batch's error is looked at. A file with a stamp
  // is kept under it; one without a stamp, or past the end of `stamps`, is forgotten and read
  // afresh next time.
  for (std::size_t i = 0; i < state_->files.size(); ++i) {
    const HeldFile& file = state_->files[i];
    if (i < stamps.size() && stamps[i])
      file.keep(*file.memory, file.path, file.bytes, *stamps[i]);
    else
      file.memory->forget(file.path);
  }
  state_->files.clear();
  state_->index_of_path.clear();
  if (!written)
    return std::unexpected(fs::io_error_at(std::move(written.error())));
  return {};
}

// Ids become file and folder names, so they must be a single plain path element. The Windows rules
// are applied although this code runs on POSIX calls.
bool is_plain_id(std::string_view id) {
  return is_plain_element(Flavour::Windows, id);
}

// Folder "d/tasks" with id "T1" gives "d/tasks/T1.json". An id that is not plain gives no path,
// which the create functions below answer as not found.
std::optional<std::string> record_file_path(std::string_view folder, std::string_view id) {
  if (!is_plain_id(id))
    return std::nullopt;
  std::string name(id);
  name += ".json";
  return join_slash({folder, name});
}

std::optional<std::string> project_kind_folder(std::string_view data, std::string_view project_id,
                                               std::string_view kind) {
  // Only the project id is checked; `data` and `kind` are joined as the caller gives them.
  if (!is_plain_id(project_id))
    return std::nullopt;
  return join_slash({data, project_id, kind});
}

// Reads the disk directly, past both the held writes and the memory. A missing file is not found,
// other read failures are I/O errors, and bytes that do not parse give a Decode error with the
// path.
template <class Record>
StoreResult<Record> read_record(const std::string& path) {
  auto bytes = fs::read_file(path);
  if (!bytes) {
    if (fs::is_not_found(bytes.error()))
      return not_found();
    return io_error(path, bytes.error());
  }
  auto record = Codec<Record>::parse(*bytes);
  if (!record)
    return std::unexpected(StoreError::Decode{path, std::move(record.error())});
  return std::move(*record);
}

namespace {

std::unexpected<StoreError> read_failure(const std::string& path, std::error_code error) {
  if (fs::is_not_found(error))
    return not_found();
  return io_error(path, error);
}

// The read of a file whose stamp showed no kept record (or could not be
// queried): its bytes, a kept record that they match, or a fresh decode kept
// for the next read.
template <class Record>
StoreResult<std::shared_ptr<const Record>> read_into_memory(RecordMemory& memory,
                                                            const std::string& path) {
  auto read = fs::read_file_stamped(path);
  if (!read) {
    memory.forget(path);
    return read_failure(path, read.error());
  }
  // One clock reading, taken after the file was read, serves both the lookup by bytes and the
  // keeping of a fresh decode.
  const std::int64_t now = fs::file_time_now_ns();
  if (read->stamp) {
    if (auto kept = memory.find_read<Record>(path, *read->stamp, read->bytes, now))
      return kept;
  }
  auto record = Codec<Record>::parse(read->bytes);
  // A file that no longer decodes must not leave its earlier record in the memory.
  if (!record) {
    memory.forget(path);
    return std::unexpected(StoreError::Decode{path, std::move(record.error())});
  }
  std::shared_ptr<const Record> shared = std::make_shared<Record>(std::move(*record));
  // Bytes that changed while they were read are no version to keep.
  if (read->stamp)
    memory.keep(path, *read->stamp, shared, read->bytes, now);
  else
    memory.forget(path);
  return shared;
}

// Keeps the records just written: each decoded from its bytes, so that the
// memory holds what a read of the file gives.
template <class Record>
void keep_written(RecordMemory& memory, std::span<const EncodedFile> files,
                  const std::vector<std::optional<fs::FileStamp>>& stamps) {
  const std::int64_t now = fs::file_time_now_ns();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i < stamps.size() && stamps[i]) {
      // Decoding can fail even for bytes just encoded. Such a file falls through to `forget`, as
      // does one without a stamp, while `continue` skips that step for a kept record.
      if (auto record = Codec<Record>::parse(files[i].bytes)) {
        memory.keep(files[i].path, *stamps[i],
                    std::shared_ptr<const Record>(std::make_shared<Record>(std::move(*record))),
                    files[i].bytes, now);
        continue;
      }
    }
    memory.forget(files[i].path);
  }
}

}  // namespace

// The record of a held file, decoded from its bytes.
template <class Record>
StoreResult<std::shared_ptr<const Record>> read_held(const HeldFile& file) {
  // Decoded anew on each call and not put in the memory, since no file with these bytes exists yet
  // and so there is no stamp to keep it under.
  auto record = Codec<Record>::parse(file.bytes);
  if (!record)
    return std::unexpected(StoreError::Decode{file.path, std::move(record.error())});
  return std::shared_ptr<const Record>(std::make_shared<Record>(std::move(*record)));
}

// `write_encoded` stores a pointer to this function in each HeldFile, which carries the record
// type through to `finish`.
template <class Record>
void keep_held(RecordMemory& memory, const std::string& path, const std::string& bytes,
               const fs::FileStamp& stamp) {
  if (auto record = Codec<Record>::parse(bytes))
    memory.keep(path, stamp,
                std::shared_ptr<const Record>(std::make_shared<Record>(std::move(*record))), bytes,
                fs::file_time_now_ns());
  else
    memory.forget(path);
}

// The result may be the very object that the memory holds, shared with other readers, so callers
// must treat it as fixed. `change_nodes_at` is the exception and checks the reference count first.
template <class Record>
StoreResult<std::shared_ptr<const Record>> read_shared(const KindStore& kind,
                                                       const std::string& path) {
  if (held_for(kind) != nullptr) {
    if (const HeldFile* file = held_file(path))
      return read_held<Record>(*file);
  }
  RecordMemory& memory = kind.memory();
  // A matching stamp saves reading and decoding the file. When the stamp cannot be had, the read
  // below still runs and reports the real error.
  if (auto stamp = fs::stamp_of(path)) {
    if (auto kept = memory.find<Record>(path, *stamp))
      return kept;
  }
  return read_into_memory<Record>(memory, path);
}

// Returns a copy, so the caller may change it without touching the record that the memory shares
// out.
template <class Record>
StoreResult<Record> read_record(const KindStore& kind, const std::string& path) {
  auto shared = read_shared<Record>(kind, path);
  if (!shared)
    return std::unexpected(std::move(shared.error()));
  return Record(**shared);
}

template <class Record>
StoreResult<std::string> encode_record(const std::string& path, const Record& record) {
  auto bytes = codec::to_indented_json(record);
  // Nesting that is too deep gets an error of its own, without a path; every other encoding
  // failure names the file.
  if (!bytes && bytes.error().kind == gocompat::json::JsonErrorKind::TooDeep)
    return std::unexpected(StoreError::TooDeep{});
  if (!bytes)
    return std::unexpected(StoreError::Encode{path, std::move(bytes.error())});
  return std::move(*bytes);
}

// Writes one file at once even while writes are held, and leaves the kinds' memories alone.
template <class Record>
StoreResult<void> write_record(const std::string& path, const Record& record) {
  auto bytes = encode_record(path, record);
  if (!bytes)
    return std::unexpected(std::move(bytes.error()));
  if (auto written = fs::write_atomic(path, *bytes); !written)
    return std::unexpected(fs::io_error_at(std::move(written.error())));
  return {};
}

template <class Record>
StoreResult<void> write_encoded(const KindStore& kind, std::span<const EncodedFile> files) {
  // While held, success means only that the bytes are queued; write errors come out of `finish`.
  if (HeldWrites::State* state = held_for(kind)) {
    for (const EncodedFile& file : files) {
      // A path has one entry. Writing A, B and then A again leaves two files in the order A, B,
      // with A carrying its newest bytes, because `try_emplace` keeps the first index.
      auto [at, first] = state->index_of_path.try_emplace(file.path, state->files.size());
      if (first)
        state->files.push_back({file.path, file.bytes, &kind.memory(), keep_held<Record>});
      else
        state->files[at->second].bytes = file.bytes;
    }
    return {};
  }
  std::vector<fs::BatchFile> batch;
  batch.reserve(files.size());
  for (const EncodedFile& file : files)
    batch.push_back({file.path, file.bytes});
  std::vector<std::optional<fs::FileStamp>> stamps;
  auto written = fs::write_atomic_batch(batch, {}, &stamps);
  // Done before the error check, so that after a failed batch the files without a stamp are
  // forgotten too.
  keep_written<Record>(kind.memory(), files, stamps);
  if (!written)
    return std::unexpected(fs::io_error_at(std::move(written.error())));
  return {};
}

template <class Record>
StoreResult<void> write_record(const KindStore& kind, const std::string& path,
                               const Record& record) {
  auto bytes = encode_record(path, record);
  if (!bytes)
    return std::unexpected(std::move(bytes.error()));
  // A batch of one, so single records follow the same holding and memory rules as larger batches.
  const EncodedFile file{path, std::move(*bytes)};
  return write_encoded<Record>(kind, std::span<const EncodedFile>(&file, 1));
}

namespace {

// The entries `touched` names and `updated_at`, as a read of a file holding them gives them back:
// each put through the record's encoding and decoding on its own. False when that fails.
template <class Record>
bool read_back_touched(Record& record, std::span<const std::size_t> touched,
                       const std::optional<gocompat::json::GoTime>& updated_at) {
  // A probe with just the touched nodes spares a round trip of the whole record. With `touched`
  // {4, 9}, probe nodes 0 and 1 go back to places 4 and 9. The indexes must lie within
  // `record.nodes`.
  Record probe;
  probe.nodes.reserve(touched.size());
  for (std::size_t index : touched)
    probe.nodes.push_back(record.nodes[index]);
  if (updated_at)
    probe.updated_at = *updated_at;
  auto bytes = codec::to_indented_json(probe);
  if (!bytes)
    return false;
  auto read = Codec<Record>::parse(*bytes);
  // The checks come before any assignment, so a false return leaves `record` as it was. A
  // differing node count would put nodes in the wrong places.
  if (!read || read->nodes.size() != touched.size())
    return false;
  for (std::size_t i = 0; i < touched.size(); ++i)
    record.nodes[touched[i]] = std::move(read->nodes[i]);
  if (updated_at)
    record.updated_at = read->updated_at;
  return true;
}

}  // namespace

// Applies `change` to a record's nodes and writes the result. False means that `change` declined
// and nothing was written. It may be working on the kept record itself, so it must decline only
// with the nodes unaltered.
template <class Record>
StoreResult<bool> change_nodes_at(const KindStore& kind, const std::string& path,
                                  const NodeListChange& change) {
  auto read = read_shared<Record>(kind, path);
  if (!read)
    return std::unexpected(std::move(read.error()));
  // Every holder of a kept record takes it under the kind's lock, which the caller holds
  // exclusively: when the memory's reference is the only other one, no reader can meet the
  // record while it changes. Kept records are made mutable for this.
  std::shared_ptr<const Record> kept = std::move(*read);
  // Two references are `kept` and the memory's own, so the record is edited in place. A third
  // belongs to someone still using it, and then a copy is edited instead. A record decoded from a
  // held file has just one.
  std::shared_ptr<Record> record = kept.use_count() <= 2 ? std::const_pointer_cast<Record>(kept)
                                                         : std::make_shared<Record>(*kept);
  kept.reset();
  NodeListEdit edit{record->nodes};
  if (!change(edit))
    return false;
  // The record may already differ from the file that its stamp describes. Forgetting it now means
  // that a failed encoding or write leaves no altered record to be served; the next read goes to
  // the disk.
  RecordMemory& memory = kind.memory();
  memory.forget(path);
  if (edit.updated_at)
    record->updated_at = *edit.updated_at;
  auto bytes = encode_record(path, *record);
  if (!bytes)
    return std::unexpected(std::move(bytes.error()));
  if (held_for(kind) != nullptr) {
    // Held files are kept as decoded from their bytes when they are written.
    const EncodedFile file{path, std::move(*bytes)};
    if (auto written = write_encoded<Record>(kind, std::span<const EncodedFile>(&file, 1));
        !written)
      return std::unexpected(std::move(written.error()));
    return true;
  }
  const fs::BatchFile batch{path, *bytes};
  std::vector<std::optional<fs::FileStamp>> stamps;
  auto written = fs::write_atomic_batch(std::span<const fs::BatchFile>(&batch, 1), {}, &stamps);
  // Memory should hold what a read of the file would give, and encoding can alter values. If the
  // touched parts cannot be read back, the path stays forgotten.
  if (!stamps.empty() && stamps.front() &&
      read_back_touched(*record, edit.touched, edit.updated_at))
    memory.keep(path, *stamps.front(), std::shared_ptr<const Record>(std::move(record)), *bytes,
                fs::file_time_now_ns());
  if (!written)
    return std::unexpected(fs::io_error_at(std::move(written.error())));
  return true;
}

// The id is checked before the folder is made, so a refused id leaves no folder behind. Under
// holding, the folder is made at once while the file waits for `finish`.
template <class Record>
StoreResult<void> create_in_folder(const KindStore& kind, const std::string& folder,
                                   std::string_view id, const Record& record) {
  auto path = record_file_path(folder, id);
  if (!path)
    return not_found();
  if (auto made = fs::create_dir_all(folder); !made)
    return io_error(folder, made.error());
  return write_record(kind, *path, record);
}

// The same steps without a kind: the file is written at once and no memory learns of it.
template <class Record>
StoreResult<void> create_in_folder(const std::string& folder, std::string_view id,
                                   const Record& record) {
  auto path = record_file_path(folder, id);
  if (!path)
    return not_found();
  if (auto made = fs::create_dir_all(folder); !made)
    return io_error(folder, made.error());
  return write_record(*path, record);
}

bool is_named_by_id(std::string_view path, std::string_view id) {
  const std::string_view name = split_at_last_slash(path).second;
  // The 5 is the length of ".json". Id "T1" needs a name of 7 characters, so "T10.json" with 8
  // does not match although it starts with the id.
  return name.size() == id.size() + 5 && name.starts_with(id) && name.ends_with(".json");
}

// A project stands when its project file is on disk or held on this thread, which lets records be
// added to a project created within the same held group.
bool project_stands(const std::string& project_folder) {
  return fs::project_json_exists(project_folder) ||
         held_file(join_slash({project_folder, kProjectFileName})) != nullptr;
}

StoreResult<void> enter_project_folder(const KindStore& kind, std::string_view project,
                                       const std::string& folder) {
  if (!project_stands(join_slash({kind.folder(), project})))
    return not_found();
  // Makes one folder level only, so a project folder that has vanished is not brought back: ENOENT
  // then means the project went away after the check above. A folder that already exists is fine.
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    if (errno == ENOENT)
      return not_found();
    return io_error(folder, std::error_code(errno, std::system_category()));
  }
  return {};
}

StoreResult<void> confirm_project_folder(const KindStore& kind, std::string_view project,
                                         const std::string& folder, const std::string& path,
                                         StoreResult<void> written) {
  // The project's removal takes project.json first: a project still standing now sees this
  // record when its folder is removed; one gone takes the record back with the folders it made.
  const std::string project_folder = join_slash({kind.folder(), project});
  // With the project still there, the write's own result is passed on, success or failure.
  if (project_stands(project_folder))
    return written;
  // The record goes first, then the kind's folder, then the project's, since `rmdir` takes only
  // empty folders. A folder that still holds something else stays, and those results are ignored.
  if (written)
    (void)remove_record_file(kind, path);
  (void)::rmdir(folder.c_str());
  (void)::rmdir(project_folder.c_str());
  return not_found();
}

// Reads every file from disk with no regard to held writes or memory, and returns each record with
// its path.
template <class Record>
StoreResult<std::vector<LoadedRecord<Record>>> load_folder_with_paths(const std::string& folder,
                                                                      LoadPolicy policy) {
  auto names = fs::list_json_names(folder);
  if (!names)
    return io_error(folder, names.error());
  std::vector<LoadedRecord<Record>> loaded;
  // A missing folder is an error or an empty result, as the policy decides; a folder that exists
  // but has no records gives an empty result either way.
  if (!names->has_value()) {
    if (policy == LoadPolicy::kFolderRequired)
      return io_error(folder, std::make_error_code(std::errc::no_such_file_or_directory));
    return loaded;
  }
  loaded.reserve((*names)->size());
  for (std::string& path : **names) {
    auto record = read_record<Record>(path);
    if (!record) {
      if (policy == LoadPolicy::kSkipUnreadable)
        continue;
      return std::unexpected(std::move(record.error()));
    }
    // A file whose name does not match the id inside it is passed over under every policy, without
    // an error.
    if (!is_named_by_id(path, record->id))
      continue;
    loaded.push_back({std::move(path), std::move(*record)});
  }
  return loaded;
}

template <class Record>
StoreResult<std::vector<SharedRecord<Record>>> load_folder_shared(const KindStore& kind,
                                                                  const std::string& folder,
                                                                  LoadPolicy policy) {
  RecordMemory& memory = kind.memory();
  auto listed = kind.listings().list(folder);
  if (!listed)
    return io_error(folder, listed.error());
  std::vector<SharedRecord<Record>> loaded;
  if (!listed->has_value()) {
    // No folder means no files, so all the records kept for it are dropped.
    memory.keep_only(folder, {});
    if (policy == LoadPolicy::kFolderRequired)
      return io_error(folder, std::make_error_code(std::errc::no_such_file_or_directory));
    return loaded;
  }
  std::vector<std::string> paths;
  paths.reserve((*listed)->size());
  for (const fs::StampedPath& one : **listed)
    paths.push_back(one.path);
  // Drops kept records whose files have left the folder. It runs before held files are taken out
  // of the listing, so their paths still count as present.
  memory.keep_only(folder, paths);
  // Files held on this thread stand in for what the folder holds of them.
  const std::vector<const HeldFile*> held_here =
      held_for(kind) != nullptr ? held_in_folder(folder) : std::vector<const HeldFile*>();
  if (!held_here.empty())
    std::erase_if(**listed, [](const fs::StampedPath& one) { return held_file(one.path); });

  loaded.reserve(paths.size() + held_here.size());
  std::vector<std::shared_ptr<const Record>> records =
      read_all_listed<Record>(kind, std::span<const fs::StampedPath>(**listed));
  for (std::size_t i = 0; i < (*listed)->size(); ++i) {
    fs::StampedPath& one = (**listed)[i];
    std::shared_ptr<const Record> record = std::move(records[i]);
    // The bulk read leaves null for a failed file and does not say why. Reading it once more here
    // yields the error, and the policy then decides whether to skip the file or stop.
    if (!record) {
      // A file whose query failed is read all the same, so that it answers
      // the read's own error (or its record, when it came back meanwhile).
      auto read = read_into_memory<Record>(memory, one.path);
      if (!read) {
        if (policy == LoadPolicy::kSkipUnreadable)
          continue;
        return std::unexpected(std::move(read.error()));
      }
      record = std::move(*read);
    }
    if (!is_named_by_id(one.path, record->id))
      continue;
    loaded.push_back({std::move(one.path), std::move(record)});
  }
  // Merges two runs in name order: loaded "a", "c" and held "b", "d" come out as "a", "b", "c",
  // "d". This relies on the listing being in the same byte order.
  if (!held_here.empty()) {
    std::vector<SharedRecord<Record>> merged;
    merged.reserve(loaded.size() + held_here.size());
    const auto name_of = [](const std::string& path) { return split_at_last_slash(path).second; };
    std::size_t next_held = 0;
    // Takes the next held file, with its path joined anew from the folder asked for. A held file
    // that does not decode ends the load whatever the policy.
    const auto take_held = [&]() -> StoreResult<void> {
      const HeldFile& file = *held_here[next_held++];
      auto record = read_held<Record>(file);
      if (!record)
        return std::unexpected(std::move(record.error()));
      merged.push_back({fs::join_native(folder, name_of(file.path)), std::move(*record)});
      return {};
    };
    for (SharedRecord<Record>& one : loaded) {
      // No tie can arise, because the files also held were removed from the listing above.
      while (next_held < held_here.size() &&
             name_of(held_here[next_held]->path) < name_of(one.path))
        if (auto taken = take_held(); !taken)
          return std::unexpected(std::move(taken.error()));
      merged.push_back(std::move(one));
    }
    while (next_held < held_here.size())
      if (auto taken = take_held(); !taken)
        return std::unexpected(std::move(taken.error()));
    return merged;
  }
  return loaded;
}

// Trusts the stamp taken with the listing instead of querying the file again. Held writes are not
// consulted, so the caller must deal with those.
template <class Record>
StoreResult<std::shared_ptr<const Record>> read_listed(const KindStore& kind,
                                                       const fs::StampedPath& file) {
  if (file.stamp) {
    if (auto kept = kind.memory().find<Record>(file.path, *file.stamp))
      return kept;
  }
  return read_into_memory<Record>(kind.memory(), file.path);
}

namespace {

// The processors this thread may run on, at least one.
std::size_t usable_processors() {
  // Asks for the thread's affinity mask, which can be smaller than the machine. If the query
  // fails, one processor is assumed.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0)
    return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<std::size_t>(count) : 1;
}

// Below this many files to read, threads cost more than they save.
constexpr std::size_t kFilesPerReader = 64;
// A folder's first reading shares the machine with the window and the rest of the program.
constexpr std::size_t kMostReaders = 4;

}  // namespace

// The result lines up with `files` index by index, with null where a read failed. Records the
// memory can serve are filled in first, so only the rest count towards starting threads.
template <class Record>
std::vector<std::shared_ptr<const Record>> read_all_listed(const KindStore& kind,
                                                           std::span<const fs::StampedPath> files) {
  RecordMemory& memory = kind.memory();
  std::vector<std::shared_ptr<const Record>> records(files.size());
  std::vector<std::size_t> unkept;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].stamp)
      records[i] = memory.find<Record>(files[i].path, *files[i].stamp);
    if (!records[i])
      unkept.push_back(i);
  }
  // 127 files to read give 1 and stay on this thread, 128 give 2 readers, and 1000 give 15, cut to
  // 4. Processors are counted only when more than one reader is wanted.
  const std::size_t wanted = std::min(kMostReaders, unkept.size() / kFilesPerReader);
  const std::size_t readers = wanted > 1 ? std::min(usable_processors(), wanted) : 1;
  std::atomic<std::size_t> next{0};
  // The atomic counter hands each index to one thread, so no two write the same element of
  // `records`. The memory is called from several threads at once. `held` is thread-local and empty
  // in the helpers, but `read_into_memory` does not use it.
  const auto read_some = [&] {
    for (std::size_t k = next++; k < unkept.size(); k = next++) {
      auto read = read_into_memory<Record>(memory, files[unkept[k]].path);
      if (read)
        records[unkept[k]] = std::move(*read);
    }
  };
  std::vector<std::thread> helpers;
  // Starts at 1 because the calling thread is itself a reader.
  for (std::size_t r = 1; r < readers; ++r) {
    // An exception leaving here while earlier helpers are still joinable would end the program, so
    // a failed start is caught.
    try {
      helpers.emplace_back(read_some);
    } catch (const std::system_error&) {
      break;  // no thread to be had: this one reads the rest
    }
  }
  read_some();
  // The helpers use this function's locals by reference and must finish before it returns.
  for (std::thread& helper : helpers)
    helper.join();
  return records;
}

// True only on the thread that opened the HeldWrites, and only for the kinds given to it.
bool holds_writes(const KindStore& kind) {
  return held_for(kind) != nullptr;
}

StoreResult<std::vector<std::string>> project_folder_names(const std::string& data) {
  auto entries = fs::read_dir_sorted(data);
  if (!entries)
    return io_error(data, entries.error());
  std::vector<std::string> names;
  for (const fs::FolderEntry& entry : *entries) {
    // Names come from the disk listing, so a project whose file is merely held is found only if
    // its folder already exists. Folders without a project file are left out.
    if (!entry.is_folder)
      continue;
    if (project_stands(join_slash({data, entry.name})))
      names.push_back(entry.name);
  }
  return names;
}

// An error means that the projects could not be listed; an empty optional means that no project
// has the record or the id is not plain. The first project in listing order wins.
StoreResult<std::optional<std::string>> find_project_of(const std::string& data,
                                                        std::string_view kind,
                                                        std::string_view id) {
  if (!is_plain_id(id))
    return std::optional<std::string>();
  auto projects = project_folder_names(data);
  if (!projects)
    return std::unexpected(std::move(projects.error()));
  std::string name(id);
  name += ".json";
  for (std::string& project : *projects) {
    if (exists_or_held(join_slash({data, project, kind, name})))
      return std::optional<std::string>(std::move(project));
  }
  return std::optional<std::string>();
}

// Turns the empty answer into not found. The id needs no check of its own here, since
// `find_project_of` gives no project for one that is not plain.
StoreResult<std::string> find_record_path(const std::string& data, std::string_view kind,
                                          std::string_view id) {
  auto project = find_project_of(data, kind, id);
  if (!project)
    return std::unexpected(std::move(project.error()));
  if (!project->has_value())
    return not_found();
  std::string name(id);
  name += ".json";
  return join_slash({data, **project, kind, name});
}

StoreResult<std::string> RecordPathFinder::path_of(std::string_view id) {
  if (!is_plain_id(id))
    return not_found();
  // Projects are listed on the first lookup and folders when first reached. Later lookups on the
  // same finder reuse both, which spares listing everything again for each id.
  if (!projects_) {
    auto names = project_folder_names(data_);
    if (!names)
      return std::unexpected(std::move(names.error()));
    projects_.emplace();
    projects_->reserve(names->size());
    for (std::string& name : *names)
      projects_->push_back({.name = std::move(name), .listed = false, .names = std::nullopt});
  }
  std::string name(id);
  name += ".json";
  for (Project& project : *projects_) {
    if (!project.listed) {
      // Set before the attempt, so a folder that failed to list is not tried again. Its `names`
      // then stays empty, meaning unknown, and each lookup there asks the disk instead.
      project.listed = true;
      if (auto entries = fs::read_dir_sorted(join_slash({data_, project.name, kind_}))) {
        project.names.emplace();
        for (fs::FolderEntry& entry : *entries)
          project.names->insert(std::move(entry.name));
      } else if (fs::is_not_found(entries.error())) {
        project.names.emplace();  // no folder of the kind: none of its files exists
      }
    }
    // Only a held write can add a file that the listing did not show.
    const bool listed = !project.names || project.names->contains(name);
    if (!listed && held == nullptr)
      continue;
    std::string path = join_slash({data_, project.name, kind_, name});
    // The listing may be older than the folder, so a listed file must still exist to count. A held
    // file counts without being on disk.
    if ((listed && fs::exists(path)) || held_file(path) != nullptr)
      return path;
  }
  return not_found();
}

// A file already gone is reported as not found rather than as an I/O error, so callers can tell
// the two apart.
StoreResult<void> remove_record_file(const std::string& path) {
  auto removed = fs::remove_file(path);
  if (removed)
    return {};
  if (fs::is_not_found(removed.error()))
    return not_found();
  return io_error(path, removed.error());
}

StoreResult<void> remove_record_file(const KindStore& kind, const std::string& path) {
  auto removed = remove_record_file(path);
  // Forgotten even when the removal failed; the cost is at most one more read.
  kind.memory().forget(path);
  return removed;
}

// The templates are defined in this source file, so other files can link only to the
// instantiations made here. A record type used elsewhere needs a line below as well as its codec
// line above.
#define ORDELIN_RECORD_FILES(Record)                                                               \
  template StoreResult<Record> read_record<Record>(const std::string&);                            \
  template StoreResult<void> write_record<Record>(const std::string&, const Record&);              \
  template StoreResult<std::string> encode_record<Record>(const std::string&, const Record&);      \
  template StoreResult<void> create_in_folder<Record>(const std::string&, std::string_view,        \
                                                      const Record&);                              \
  template StoreResult<std::vector<LoadedRecord<Record>>> load_folder_with_paths<Record>(          \
      const std::string&, LoadPolicy);                                                             \
  template StoreResult<Record> read_record<Record>(const KindStore&, const std::string&);          \
  template StoreResult<std::shared_ptr<const Record>> read_shared<Record>(const KindStore&,        \
                                                                          const std::string&);     \
  template StoreResult<void> write_record<Record>(const KindStore&, const std::string&,            \
                                                  const Record&);                                  \
  template StoreResult<void> write_encoded<Record>(const KindStore&,                               \
                                                   std::span<const EncodedFile>);                  \
  template StoreResult<void> create_in_folder<Record>(const KindStore&, const std::string&,        \
                                                      std::string_view, const Record&);            \
  template StoreResult<std::vector<SharedRecord<Record>>> load_folder_shared<Record>(              \
      const KindStore&, const std::string&, LoadPolicy);                                           \
  template StoreResult<std::shared_ptr<const Record>> read_listed<Record>(const KindStore&,        \
                                                                          const fs::StampedPath&); \
  template std::vector<std::shared_ptr<const Record>> read_all_listed<Record>(                     \
      const KindStore&, std::span<const fs::StampedPath>);

ORDELIN_RECORD_FILES(domain::Project)
ORDELIN_RECORD_FILES(domain::Actor)
ORDELIN_RECORD_FILES(domain::WikiPage)
ORDELIN_RECORD_FILES(domain::MeetingNote)
ORDELIN_RECORD_FILES(domain::Standup)
ORDELIN_RECORD_FILES(domain::Topic)
ORDELIN_RECORD_FILES(domain::Thread)
ORDELIN_RECORD_FILES(domain::Message)
ORDELIN_RECORD_FILES(domain::Deadline)
ORDELIN_RECORD_FILES(domain::Reminder)
ORDELIN_RECORD_FILES(domain::Task)
ORDELIN_RECORD_FILES(domain::Status)
ORDELIN_RECORD_FILES(domain::TaskGroup)

#undef ORDELIN_RECORD_FILES

template StoreResult<bool> change_nodes_at<domain::WikiPage>(const KindStore&, const std::string&,
                                                             const NodeListChange&);
// Kept apart from the macro because `change_nodes_at` needs a record with `nodes` and
// `updated_at`, which it edits directly.
template StoreResult<bool> change_nodes_at<domain::MeetingNote>(const KindStore&,
                                                                const std::string&,
                                                                const NodeListChange&);

}  // namespace store::kinds
