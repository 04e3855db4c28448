#pragma once
// The operations through which the services reach a topic's threads.
// Every operation returns its result or a StoreError; reads take the kind's
// lock shared and changes take it exclusively, for that one operation only.
// Ids and project ids that are not one plain path element name nothing on
// disk: the answer is StoreError::NotFound and no file is touched.
// Implementations are safe to call from any number of threads at once.

#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store_error.h"

namespace store {

class ThreadRepository {
 public:
  virtual ~ThreadRepository() = default;

  // The topic's threads by createdAt then id.
  virtual StoreResult<std::vector<domain::Thread>> list(std::string_view topic_id) const = 0;
  // Written in the project folder of its topic.
  virtual StoreResult<domain::Thread> create(domain::Thread thread) const = 0;
  virtual StoreResult<void> rename(std::string_view id, std::string name) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

}  // namespace store
