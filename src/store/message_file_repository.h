#pragma once
// A thread's messages: "{id}.json" in the "messages" folder of the project
// whose folder holds the thread. Messages are never rewritten. A message file
// that cannot be read or decoded is left out of lists.
//
// Reads hold the messages lock shared, changes hold it exclusively; the look
// into the "threads" folders takes no threads lock. Ids that are not plain
// path elements give NotFound with no file-system call. Safe from any number
// of threads.

#include <string_view>
#include <vector>

#include "store/kind_store.h"
#include "store/message_repository.h"
#include "store/records.h"
#include "store/store_error.h"

namespace store {

class MessageFileRepository final : public MessageRepository {
 public:
  // REQUIRES: `kind` (folder: the data folder; with a clock) outlives this.
  explicit MessageFileRepository(const KindStore& kind) : kind_(kind) {}
  MessageFileRepository(const MessageFileRepository&) = delete;
  MessageFileRepository& operator=(const MessageFileRepository&) = delete;

  // The thread's messages by createdAt then id; empty when no project holds
  // the thread. Io with the path when the data folder or the messages folder
  // cannot be listed.
  StoreResult<std::vector<domain::Message>> list(std::string_view thread_id) const override;
  // NotFound when no project holds it; Io or Decode with the file's path.
  StoreResult<domain::Message> get(std::string_view id) const override;
  // Fills an empty id, stamps createdAt and writes into the messages folder
  // of the thread's project. Other "thread {} not found in any project" (the
  // id quoted) when no project holds the thread; nothing written then.
  StoreResult<domain::Message> create(domain::Message message) const override;
  // NotFound when no project holds it or the file is gone; Io with the path
  // for any other removal failure.
  StoreResult<void> remove(std::string_view id) const override;

 private:
  const KindStore& kind_;
};

}  // namespace store
