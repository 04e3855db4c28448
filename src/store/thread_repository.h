#pragma once
// The repository of a topic's threads; every repository keeps the contract set out in
// store/repositories.h.

#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store_error.h"

namespace store {

// The operations through which the services reach a topic's threads.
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
