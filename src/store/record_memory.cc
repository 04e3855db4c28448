/*
 * Keeps decoded records in a map from folder part to name to entry. The header's templates erase
 * the record type before they call in here and cast it back on the way out. A lookup compares
 * stamp and type first and turns to the bytes only for an unsettled entry; filling an entry
 * decides whether it needs its bytes at all. Functions that touch the map take the mutex, and a
 * folder goes with its last entry.
 */
#include "store/record_memory.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace store {
namespace {

// The folder part and the name of a path, split at its last slash.
std::pair<std::string_view, std::string_view> split_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // Without a slash the folder part is empty. Both views point into the caller's text, which must
  // outlive them.
  if (slash == std::string_view::npos)
    return {std::string_view(), path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

bool settled_at(const fs::FileStamp& stamp, std::int64_t now_ns) {
  // A modification time set into the future keeps the entry checking its bytes.
  const std::int64_t last_change = std::max(stamp.modified_ns, stamp.changed_ns);
  // Exactly kSettleNs is enough: a last change at 10 s settles from 12.5 s on.
  return now_ns - last_change >= RecordMemory::kSettleNs;
}

}  // namespace

std::shared_ptr<const void> RecordMemory::find_erased(const std::string& path,
                                                      const fs::FileStamp& stamp,
                                                      const std::type_info& type,
                                                      const std::string_view* bytes,
                                                      std::int64_t now_ns) {
  const auto [folder_part, name] = split_path(path);
  std::lock_guard guard(mutex_);
  auto folder = folders_.find(folder_part);
  if (folder == folders_.end())
    return nullptr;
  auto found = folder->second.find(name);
  if (found == folder->second.end())
    return nullptr;
  Entry& entry = found->second;
  // The type check is what makes the static cast in the header's templates valid.
  if (entry.stamp != stamp || *entry.type != type)
    return nullptr;
  if (entry.settled)
    return entry.record;
  if (bytes == nullptr || entry.bytes != *bytes)
    return nullptr;
  // Reached only after the bytes matched, so elapsed time alone never settles an entry.
  if (settled_at(stamp, now_ns)) {
    entry.settled = true;
    // Swapping with an empty string gives the buffer back; clear() may keep its capacity.
    std::string().swap(entry.bytes);
  }
  return entry.record;
}

void RecordMemory::keep_erased(const std::string& path, const fs::FileStamp& stamp,
                               std::shared_ptr<const void> record, const std::type_info& type,
                               std::string_view bytes, std::int64_t now_ns) {
  // Built before the lock is taken, so copying the bytes does not hold up other threads.
  Entry entry{stamp, std::move(record), &type, settled_at(stamp, now_ns), {}};
  if (!entry.settled)
    entry.bytes = std::string(bytes);
  const auto [folder_part, name] = split_path(path);
  std::lock_guard guard(mutex_);
  auto folder = folders_.find(folder_part);
  if (folder == folders_.end())
    folder = folders_.emplace(std::string(folder_part), Entries()).first;
  folder->second.insert_or_assign(std::string(name), std::move(entry));
}

void RecordMemory::forget(std::string_view path) {
  const auto [folder_part, name] = split_path(path);
  std::lock_guard guard(mutex_);
  auto folder = folders_.find(folder_part);
  if (folder == folders_.end())
    return;
  if (auto found = folder->second.find(name); found != folder->second.end())
    folder->second.erase(found);
  if (folder->second.empty())
    folders_.erase(folder);
}

void RecordMemory::keep_only(std::string_view folder, std::span<const std::string> paths) {
  // The folder part that fs::join_native(folder, name) splits back into.
  const std::string joined = fs::join_native(folder, "");
  // A view into `joined`, which has to live as long as it.
  const std::string_view folder_part = split_path(joined).first;
  std::lock_guard guard(mutex_);
  auto found = folders_.find(folder_part);
  if (found == folders_.end())
    return;
  Entries& entries = found->second;
  if (paths.empty()) {
    folders_.erase(found);
    return;
  }
  // Holds views into `paths` and compares names alone; the folder parts of `paths` are not
  // checked.
  std::unordered_set<std::string_view> listed;
  listed.reserve(paths.size());
  for (const std::string& path : paths)
    listed.insert(split_path(path).second);
  std::erase_if(entries, [&](const auto& entry) { return !listed.contains(entry.first); });
  if (entries.empty())
    folders_.erase(found);
}

void RecordMemory::clear() {
  std::lock_guard guard(mutex_);
  folders_.clear();
}

std::size_t RecordMemory::size() const {
  std::lock_guard guard(mutex_);
  std::size_t count = 0;
  for (const auto& [folder, entries] : folders_)
    count += entries.size();
  return count;
}

}  // namespace store
