#pragma once
// The decoded records of one kind's files, kept by the kind's store (one per
// KindStore, so one per open Store) so that reading a file that has not
// changed since it was last read or written costs one metadata query and a
// copy instead of a read and a decode.
//
// An entry answers only while its file shows the stamp it was filled under
// (fs::FileStamp): device and inode (a replacement by rename, the way this
// program and most editors and sync tools write, makes a new inode), size,
// and the modification and change times to the nanosecond (a rewrite in
// place moves them; so does putting an old modification time back, which
// moves the change time). A stamp cannot show a rewrite in place that keeps
// the size and lands within the same tick of the file system's clock as the
// change before it (Linux since 6.13 gives a change that follows a query of
// the file a finer time, which closes that gap on local file systems, but
// not everywhere). Against that, an entry filled less than `kSettleNs`
// after its file's last change is unsettled: it also keeps the bytes it was
// decoded from and answers only a read that finds the file still holding
// them (a read, but no decode), until such a read comes after that time.
// What stays unseen: a rewrite in place of the same size within one tick of a
// change on a file system whose clock ticks more coarsely than `kSettleNs`,
// or after the system clock was set back over the file's last change.
//
// Failures are never kept: the caller forgets a path whose read or decode
// failed, so a file that no longer decodes answers its error at every read.
// Entries of files removed by other means are dropped when their folder is
// next listed (`keep_only`). The memory grows with the records read: one
// decoded copy of every file of the kind that was read or written.
//
// Thread-safe: one mutex guards the entries, held only to look up or change
// them. Records are kept as shared immutable values, so a caller copies one
// after the lock is dropped; the kind's lock is what keeps the program's own
// writers from running beside its readers. (One writer, holding that lock
// exclusively, changes a kept record in place when no reader holds it:
// kinds::change_nodes_at.)

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "store/fs.h"

namespace store {

class RecordMemory {
 public:
  // How long after its file's last change an entry keeps its bytes for the
  // check above: longer than the coarsest clock tick of the file systems a
  // data folder lives on (two seconds).
  static constexpr std::int64_t kSettleNs = 2'500'000'000;

  RecordMemory() = default;
  RecordMemory(const RecordMemory&) = delete;
  RecordMemory& operator=(const RecordMemory&) = delete;

  // The record kept for `path` when its entry is settled, of type `Record`
  // and was filled under `stamp`; null otherwise.
  template <class Record>
  std::shared_ptr<const Record> find(const std::string& path, const fs::FileStamp& stamp) {
    return std::static_pointer_cast<const Record>(
        find_erased(path, stamp, typeid(Record), nullptr, 0));
  }

  // As `find`, for `bytes` just read from the file under `stamp` at the
  // moment `now_ns` (fs::file_time_now_ns): an unsettled entry answers when
  // they are the bytes it was decoded from, and settles when `now_ns` is
  // `kSettleNs` past the file's last change.
  template <class Record>
  std::shared_ptr<const Record> find_read(const std::string& path, const fs::FileStamp& stamp,
                                          std::string_view bytes, std::int64_t now_ns) {
    return std::static_pointer_cast<const Record>(
        find_erased(path, stamp, typeid(Record), &bytes, now_ns));
  }

  // Keeps `record`, decoded from `bytes` that the file at `path` held under
  // `stamp`, at the moment `now_ns`, in place of any entry of the path.
  template <class Record>
  void keep(const std::string& path, const fs::FileStamp& stamp,
            std::shared_ptr<const Record> record, std::string_view bytes, std::int64_t now_ns) {
    keep_erased(path, stamp, std::move(record), typeid(Record), bytes, now_ns);
  }

  // Drops the entry of `path`, if any.
  void forget(std::string_view path);

  // Drops the entries of the files directly in `folder` whose paths (the
  // folder joined with the name by fs::join_native) are not in `paths`.
  void keep_only(std::string_view folder, std::span<const std::string> paths);

  // Drops every entry.
  void clear();

  // The number of entries (for tests).
  std::size_t size() const;

 private:
  struct Entry {
    fs::FileStamp stamp;
    std::shared_ptr<const void> record;
    const std::type_info* type = nullptr;
    bool settled = false;
    std::string bytes;  // while unsettled
  };
  // Hashing that looks up std::string keys by std::string_view.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  using Entries = std::unordered_map<std::string, Entry, TextHash, std::equal_to<>>;

  std::shared_ptr<const void> find_erased(const std::string& path, const fs::FileStamp& stamp,
                                          const std::type_info& type, const std::string_view* bytes,
                                          std::int64_t now_ns);
  void keep_erased(const std::string& path, const fs::FileStamp& stamp,
                   std::shared_ptr<const void> record, const std::type_info& type,
                   std::string_view bytes, std::int64_t now_ns);

  mutable std::mutex mutex_;
  // By the folder part of the path, then by the name.
  std::unordered_map<std::string, Entries, TextHash, std::equal_to<>> folders_;
};

}  // namespace store
