#pragma once
// Locks that make one record's read-change-write a single step among the services' own callers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace service {

// The kinds whose records the services change by reading the whole record, changing fields
// and writing it back. Each kind has its own key space, so a project and a task with the same
// id do not share a lock. WikiChildren is no record: it stands for the pages directly under one
// parent (or at the top of one project), held while a new page's position among them is chosen
// and the page written (see wiki::create).
enum class RecordKind : std::uint8_t {
  Task,
  Project,
  WikiPage,
  MeetingNote,
  Topic,
  Standup,
  Thread,
  Actor,
  Deadline,
  WikiChildren,
};

// One mutual-exclusion lock per (kind, record id), made when first asked for and dropped when
// its last holder or waiter lets go, so the table holds only records being changed right now.
//
// Lock order, which keeps the services free of deadlocks: a caller holds at most ONE record lock
// at a time, and takes it before any lock of the store. Repository calls take and release the
// store's kind locks inside them and never wait for a record lock, so a rule may read other
// records (a group's or a deadline's project) while it holds one; it releases the lock before it
// changes records of another kind. The services' move lock is never taken while a record lock
// is held, nor the other way round. There are two exceptions to "one at a time". `lock_all`
// takes the locks of many records of one kind in the order of their ids, so that two callers of
// it never wait for each other in a circle, and a caller of `lock` never waits on anything while
// holding its one lock that the other holds. And a project's lock may be held while task locks
// are taken (a project's deletion detaching its tasks, a task created or moved into a project):
// a project's lock always comes first, and nothing that holds a task's lock, or a project's,
// asks for a project's lock.
// Thread-safe.
class RecordLocks {
 private:
  struct Entry {
    std::mutex mutex;
    std::size_t users = 0;  // holders and waiters; guarded by the table's mutex
  };

 public:
  // Holds one record's lock until destroyed.
  class Guard {
   public:
    Guard(Guard&& other) noexcept;
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard();

   private:
    friend class RecordLocks;
    Guard(RecordLocks* owner, Entry* entry, std::string key) noexcept;

    RecordLocks* owner_;
    Entry* entry_;
    std::string key_;
  };

  RecordLocks() = default;
  RecordLocks(const RecordLocks&) = delete;
  RecordLocks& operator=(const RecordLocks&) = delete;

  // Blocks until the lock of (kind, id) is free and returns it held.
  // REQUIRES: the calling thread holds no other record lock of this table, but for one project's
  // lock when `kind` is Task.
  [[nodiscard]] Guard lock(RecordKind kind, std::string_view id);

  // Blocks until the locks of (kind, each id of `ids`) are all held, taking them one by one in
  // byte order of the ids (each once), and returns them. REQUIRES: the calling thread holds no
  // other record lock of this table, but for one project's lock when `kind` is Task.
  [[nodiscard]] std::vector<Guard> lock_all(RecordKind kind, std::vector<std::string> ids);

  // The number of records whose lock is held or waited for (for tests).
  std::size_t active_count() const;

 private:
  void release(Entry* entry, const std::string& key) noexcept;

  mutable std::mutex table_mutex_;
  std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
};

}  // namespace service
