#pragma once
// A topic's threads: "{id}.json" in the "threads" folder of the project whose
// folder holds the topic. Threads of all topics of a project share that
// folder; a thread names its topic by topicId. A thread file that cannot be
// read or decoded is left out of lists.
//
// Reads hold the threads lock shared, changes hold it exclusively; the look
// into the "topics" folders takes no topics lock. Ids that are not plain path
// elements give NotFound with no file-system call. Safe from any number of
// threads.

#include <string>
#include <string_view>
#include <vector>

#include "store/kind_store.h"
#include "store/records.h"
#include "store/store_error.h"
#include "store/thread_repository.h"

namespace store {

class ThreadFileRepository final : public ThreadRepository {
 public:
  // REQUIRES: `kind` (folder: the data folder; with a clock) outlives this.
  explicit ThreadFileRepository(const KindStore& kind) : kind_(kind) {}
  ThreadFileRepository(const ThreadFileRepository&) = delete;
  ThreadFileRepository& operator=(const ThreadFileRepository&) = delete;

  // The topic's threads by createdAt then id; empty when no project holds the
  // topic. Io with the path when the data folder or the threads folder
  // cannot be listed.
  StoreResult<std::vector<domain::Thread>> list(std::string_view topic_id) const override;
  // Fills an empty id, stamps createdAt and writes into the threads folder of
  // the topic's project. Other "topic {} not found in any project" (the id
  // quoted) when no project holds the topic; nothing written then.
  StoreResult<domain::Thread> create(domain::Thread thread) const override;
  // Sets the name of the thread found by id; no time changes.
  StoreResult<void> rename(std::string_view id, std::string name) const override;
  // Removes only the thread's file (its messages stay): NotFound when no
  // project holds it or the file is gone, Io with the path otherwise.
  StoreResult<void> remove(std::string_view id) const override;

 private:
  const KindStore& kind_;
};

}  // namespace store
