#include "store/kind_repository_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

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

// What identifies one version of a file: a rewrite in place changes its size,
// modification or change time, a replacement by rename its inode.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

FileStamp stamp_of(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// A file changed this close to the moment its entry was filled may change
// again within the same timestamp tick without its stamp showing it (file
// systems keep times as coarse as two seconds). Such an entry is checked
// against the file's bytes until a fill happens this long after the change.
constexpr long kRacySeconds = 2;

timespec now_real() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// True when `changed` lies at least kRacySeconds before `filled`.
bool settled(const timespec& changed, const timespec& filled) {
  if (filled.tv_sec - changed.tv_sec != kRacySeconds)
    return filled.tv_sec - changed.tv_sec > kRacySeconds;
  return filled.tv_nsec >= changed.tv_nsec;
}

// The decoded records of one kind's files, by path. An entry answers a read
// only while the file's stamp is the one it was filled under; a racy entry
// also keeps the bytes it was decoded from and answers only when the file
// still holds them. Failures to read or decode are never kept, so a file that
// no longer decodes answers its error at every read. The cache is shared by
// every store of the process (a path's entry is checked against the file, so
// two stores over one folder cannot see each other's stale records) and
// guarded by its own mutex, because readers of a kind run together under the
// kind's shared lock; records are handed out as shared immutable values and
// copied outside the mutex.
template <class Record>
class RecordCache {
 public:
  struct Entry {
    FileStamp stamp;
    timespec filled{};
    std::shared_ptr<const Record> record;
    std::string bytes;  // kept while racy
  };

  static RecordCache& instance() {
    static RecordCache cache;
    return cache;
  }

  // The entry for `path` when its stamp is `stamp`, or an empty entry.
  std::optional<Entry> find(const std::string& path, const FileStamp& stamp) {
    std::lock_guard guard(mutex_);
    auto found = entries_.find(path);
    if (found == entries_.end() || !(found->second.stamp == stamp))
      return std::nullopt;
    return found->second;
  }

  void put(const std::string& path, const FileStamp& stamp, std::shared_ptr<const Record> record,
           std::string bytes) {
    Entry entry{stamp, now_real(), std::move(record), {}};
    if (!settled(stamp.changed, entry.filled))
      entry.bytes = std::move(bytes);
    std::lock_guard guard(mutex_);
    entries_.insert_or_assign(path, std::move(entry));
  }

  void drop(const std::string& path) {
    std::lock_guard guard(mutex_);
    entries_.erase(path);
  }

  // Drops the entries of files directly in `folder` whose paths are not in
  // `present` (sorted).
  void keep_only(const std::string& folder, const std::vector<std::string>& present) {
    const std::string prefix = folder + "/";
    std::lock_guard guard(mutex_);
    for (auto it = entries_.lower_bound(prefix);
         it != entries_.end() && it->first.starts_with(prefix);) {
      const bool direct = it->first.find('/', prefix.size()) == std::string::npos;
      if (direct && !std::binary_search(present.begin(), present.end(), it->first))
        it = entries_.erase(it);
      else
        ++it;
    }
  }

  std::size_t size() {
    std::lock_guard guard(mutex_);
    return entries_.size();
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
};

// Reads the rest of the open regular file `fd` whole.
std::expected<std::string, std::error_code> read_all(int fd, off_t size_hint) {
  std::string contents(static_cast<std::size_t>(std::max<off_t>(size_hint, 0)) + 1, '\0');
  std::size_t length = 0;
  for (;;) {
    if (length == contents.size())
      contents.resize(contents.size() * 2);
    const ssize_t n = ::read(fd, contents.data() + length, contents.size() - length);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(std::error_code(errno, std::system_category()));
    }
    if (n == 0)
      break;
    length += static_cast<std::size_t>(n);
  }
  contents.resize(length);
  return contents;
}

std::unexpected<StoreError> read_failure(const std::string& path, std::error_code error) {
  if (fs::is_not_found(error))
    return not_found();
  return io_error(path, error);
}

// Drops the entry of `path` from every kind's cache.
void forget_record_file(const std::string& path) {
  RecordCache<domain::Project>::instance().drop(path);
  RecordCache<domain::Actor>::instance().drop(path);
  RecordCache<domain::WikiPage>::instance().drop(path);
  RecordCache<domain::MeetingNote>::instance().drop(path);
  RecordCache<domain::Standup>::instance().drop(path);
  RecordCache<domain::Topic>::instance().drop(path);
  RecordCache<domain::Thread>::instance().drop(path);
  RecordCache<domain::Message>::instance().drop(path);
  RecordCache<domain::Deadline>::instance().drop(path);
  RecordCache<domain::Reminder>::instance().drop(path);
  RecordCache<domain::Task>::instance().drop(path);
  RecordCache<domain::Status>::instance().drop(path);
  RecordCache<domain::TaskGroup>::instance().drop(path);
}

}  // namespace

bool is_plain_id(std::string_view id) {
  return is_plain_element(Flavour::Windows, id);
}

std::optional<std::string> record_file_path(std::string_view folder, std::string_view id) {
  if (!is_plain_id(id))
    return std::nullopt;
  std::string name(id);
  name += ".json";
  return join_slash({folder, name});
}

std::optional<std::string> project_kind_folder(std::string_view data, std::string_view project_id,
                                               std::string_view kind) {
  if (!is_plain_id(project_id))
    return std::nullopt;
  return join_slash({data, project_id, kind});
}

template <class Record>
StoreResult<Record> read_record(const std::string& path) {
  auto& cache = RecordCache<Record>::instance();
  // A settled entry whose file still carries its stamp answers from one stat.
  if (struct stat st; ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (auto entry = cache.find(path, stamp_of(st)); entry && entry->bytes.empty())
      return Record(*entry->record);
  }
  auto opened = fs::open_regular_file(path);
  if (!opened) {
    cache.drop(path);
    return read_failure(path, opened.error());
  }
  struct stat before {};
  const bool stamped = ::fstat(*opened, &before) == 0;
  auto bytes = read_all(*opened, stamped ? before.st_size : 0);
  struct stat after {};
  const bool unchanged =
      stamped && ::fstat(*opened, &after) == 0 && stamp_of(before) == stamp_of(after);
  ::close(*opened);
  if (!bytes) {
    cache.drop(path);
    return read_failure(path, bytes.error());
  }
  if (unchanged) {
    // A racy entry answers when the file still holds the bytes it came from.
    if (auto entry = cache.find(path, stamp_of(before)); entry && entry->bytes == *bytes) {
      cache.put(path, stamp_of(before), entry->record, std::move(*bytes));
      return Record(*entry->record);
    }
  }
  auto record = Codec<Record>::parse(*bytes);
  if (!record) {
    cache.drop(path);
    return std::unexpected(StoreError::Decode{path, std::move(record.error())});
  }
  if (!unchanged) {
    cache.drop(path);
    return std::move(*record);
  }
  auto shared = std::make_shared<const Record>(std::move(*record));
  cache.put(path, stamp_of(before), shared, std::move(*bytes));
  return Record(*shared);
}

template <class Record>
StoreResult<std::string> encode_record(const std::string& path, const Record& record) {
  auto bytes = codec::to_indented_json(record);
  if (!bytes && bytes.error().kind == gocompat::json::JsonErrorKind::TooDeep)
    return std::unexpected(StoreError::TooDeep{});
  if (!bytes)
    return std::unexpected(StoreError::Encode{path, std::move(bytes.error())});
  return std::move(*bytes);
}

template <class Record>
StoreResult<void> write_record(const std::string& path, const Record& record) {
  auto bytes = encode_record(path, record);
  if (!bytes)
    return std::unexpected(std::move(bytes.error()));
  auto& cache = RecordCache<Record>::instance();
  if (auto written = fs::write_atomic(path, *bytes); !written) {
    cache.drop(path);
    return std::unexpected(fs::io_error_at(std::move(written.error())));
  }
  // The new file is a new inode; its entry holds the bytes just written, so
  // it answers only while the file still holds them.
  if (struct stat st; ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                      static_cast<std::size_t>(st.st_size) == bytes->size())
    cache.put(path, stamp_of(st), std::make_shared<const Record>(record), std::move(*bytes));
  else
    cache.drop(path);
  return {};
}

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

template <class Record>
StoreResult<std::vector<LoadedRecord<Record>>> load_folder_with_paths(const std::string& folder,
                                                                      LoadPolicy policy) {
  auto names = fs::list_json_names(folder);
  if (!names)
    return io_error(folder, names.error());
  std::vector<LoadedRecord<Record>> loaded;
  if (!names->has_value()) {
    if (policy == LoadPolicy::kFolderRequired)
      return io_error(folder, std::make_error_code(std::errc::no_such_file_or_directory));
    return loaded;
  }
  RecordCache<Record>::instance().keep_only(folder, **names);
  loaded.reserve((*names)->size());
  for (std::string& path : **names) {
    auto record = read_record<Record>(path);
    if (!record) {
      if (policy == LoadPolicy::kSkipUnreadable)
        continue;
      return std::unexpected(std::move(record.error()));
    }
    loaded.push_back({std::move(path), std::move(*record)});
  }
  return loaded;
}

StoreResult<std::vector<std::string>> project_folder_names(const std::string& data) {
  auto entries = fs::read_dir_sorted(data);
  if (!entries)
    return io_error(data, entries.error());
  std::vector<std::string> names;
  for (const fs::FolderEntry& entry : *entries) {
    if (entry.is_folder && fs::project_json_exists(join_slash({data, entry.name})))
      names.push_back(entry.name);
  }
  return names;
}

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
    if (fs::exists(join_slash({data, project, kind, name})))
      return std::optional<std::string>(std::move(project));
  }
  return std::optional<std::string>();
}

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

StoreResult<void> remove_record_file(const std::string& path) {
  forget_record_file(path);
  auto removed = fs::remove_file(path);
  if (removed)
    return {};
  if (fs::is_not_found(removed.error()))
    return not_found();
  return io_error(path, removed.error());
}

template <class Record>
std::size_t cached_record_count() {
  return RecordCache<Record>::instance().size();
}

#define ORDELIN_RECORD_FILES(Record)                                                          \
  template std::size_t cached_record_count<Record>();                                         \
  template StoreResult<Record> read_record<Record>(const std::string&);                       \
  template StoreResult<void> write_record<Record>(const std::string&, const Record&);         \
  template StoreResult<std::string> encode_record<Record>(const std::string&, const Record&); \
  template StoreResult<void> create_in_folder<Record>(const std::string&, std::string_view,   \
                                                      const Record&);                         \
  template StoreResult<std::vector<LoadedRecord<Record>>> load_folder_with_paths<Record>(     \
      const std::string&, LoadPolicy);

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

}  // namespace store::kinds
