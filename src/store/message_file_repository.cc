/*
 * Stores messages through the shared per-project steps, using the owning thread to find the
 * project folder for list and create, while get and remove need only the message id.
 */
#include "store/message_file_repository.h"

#include <string>
#include <utility>

#include "store/per_project_file_repository.h"

namespace store {
namespace {

constexpr std::string_view kFolder = "messages";

}  // namespace

StoreResult<std::vector<domain::Message>> MessageFileRepository::list(
    std::string_view thread_id) const {
  // The explicit return type makes the callback return a reference; a deduced one would copy the
  // id.
  return kinds::list_by_owner<domain::Message>(
      kind_, kFolder, "threads", thread_id,
      [](const domain::Message& message) -> const std::string& { return message.thread_id; });
}

StoreResult<domain::Message> MessageFileRepository::get(std::string_view id) const {
  return kinds::get_by_id<domain::Message>(kind_, kFolder, id);
}

StoreResult<domain::Message> MessageFileRepository::create(domain::Message message) const {
  // Copied first because the message is moved from in the same call.
  const std::string thread_id = message.thread_id;
  return kinds::create_beside_owner(kind_, kFolder, "threads", "thread", thread_id,
                                    std::move(message));
}

StoreResult<void> MessageFileRepository::remove(std::string_view id) const {
  return kinds::remove_by_id(kind_, kFolder, id);
}

}  // namespace store
