/*
 * Hands out one mutex per record from a table that grows and shrinks on demand. `lock` counts
 * itself into an entry under the table's mutex, then waits on the entry's own mutex with the table
 * free for others; the guard it returns calls `release` when destroyed, which undoes both steps
 * and erases the entry once its count is zero.
 */
#include "service/record_locks.h"

#include <algorithm>
#include <utility>

namespace service {

RecordLocks::Guard::Guard(RecordLocks* owner, Entry* entry, std::string key) noexcept
    : owner_(owner), entry_(entry), key_(std::move(key)) {}

RecordLocks::Guard::Guard(Guard&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)),
      entry_(std::exchange(other.entry_, nullptr)),
      key_(std::move(other.key_)) {}

RecordLocks::Guard::~Guard() {
  // A moved-from guard has a null owner, so each lock is released once.
  if (owner_ != nullptr)
    owner_->release(entry_, key_);
}

RecordLocks::Guard RecordLocks::lock(RecordKind kind, std::string_view id) {
  std::string key;
  key.reserve(id.size() + 1);
  // Task "x" becomes "0x" and Project "x" becomes "1x".
  key.push_back(static_cast<char>('0' + static_cast<int>(kind)));
  key.append(id);
  Entry* entry;
  {
    std::lock_guard table(table_mutex_);
    std::unique_ptr<Entry>& slot = entries_[key];
    if (!slot)
      slot = std::make_unique<Entry>();
    entry = slot.get();
    ++entry->users;
  }
  // The entry cannot vanish while we wait: our count keeps it in the table.
  entry->mutex.lock();
  return Guard(this, entry, std::move(key));
}

std::vector<RecordLocks::Guard> RecordLocks::lock_all(RecordKind kind,
                                                      std::vector<std::string> ids) {
  std::ranges::sort(ids);
  const auto repeats = std::ranges::unique(ids);
  ids.erase(repeats.begin(), repeats.end());
  std::vector<Guard> guards;
  guards.reserve(ids.size());
  for (const std::string& id : ids)
    guards.push_back(lock(kind, id));
  return guards;
}

void RecordLocks::release(Entry* entry, const std::string& key) noexcept {
  // Our count still keeps the entry alive here; after the decrement another thread may erase it.
  entry->mutex.unlock();
  std::lock_guard table(table_mutex_);
  if (--entry->users == 0)
    entries_.erase(key);
}

std::size_t RecordLocks::active_count() const {
  std::lock_guard table(table_mutex_);
  return entries_.size();
}

}  // namespace service
