#pragma once
// The repository of a thread's messages; every repository keeps the contract set out in
// store/repositories.h.

#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store_error.h"

namespace store {

// The operations through which the services reach a thread's messages.
class MessageRepository {
 public:
  virtual ~MessageRepository() = default;

  // The thread's messages by createdAt then id.
  virtual StoreResult<std::vector<domain::Message>> list(std::string_view thread_id) const = 0;
  virtual StoreResult<domain::Message> get(std::string_view id) const = 0;
  // Written in the project folder of its thread.
  virtual StoreResult<domain::Message> create(domain::Message message) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

}  // namespace store
