/*
 * Stores threads through the per-project helpers, which find the project folder from the topic
 * when listing or creating, and from the thread's own id when renaming or removing. The class
 * keeps no state beyond its KindStore reference.
 */
#include "store/thread_file_repository.h"

#include <utility>

#include "store/per_project_file_repository.h"

namespace store {
namespace {

constexpr std::string_view kFolder = "threads";

}  // namespace

StoreResult<std::vector<domain::Thread>> ThreadFileRepository::list(
    std::string_view topic_id) const {
  return kinds::list_by_owner<domain::Thread>(
      kind_, kFolder, "topics", topic_id,
      [](const domain::Thread& thread) -> const std::string& { return thread.topic_id; });
}

StoreResult<domain::Thread> ThreadFileRepository::create(domain::Thread thread) const {
  // Copied first because the thread is moved in the same call, and a view into its topic_id could
  // be left dangling.
  const std::string topic_id = thread.topic_id;
  return kinds::create_beside_owner(kind_, kFolder, "topics", "topic", topic_id, std::move(thread));
}

StoreResult<void> ThreadFileRepository::rename(std::string_view id, std::string name) const {
  auto written =
      kinds::change_by_id<domain::Thread>(kind_, kFolder, id, [&](domain::Thread& thread) {
        // Moves the captured name out, so this change is good for one run only.
        thread.name = std::move(name);
        return StoreResult<void>();
      });
  if (!written)
    return std::unexpected(std::move(written.error()));
  return {};
}

StoreResult<void> ThreadFileRepository::remove(std::string_view id) const {
  return kinds::remove_by_id(kind_, kFolder, id);
}

}  // namespace store
