#pragma once
// The operations through which the services reach a thread's messages.
// Every operation returns its result or a StoreError; reads take the kind's
// lock shared and changes take it exclusively, for that one operation only.
// Ids and project ids that are not one plain path element name nothing on
// disk: the answer is StoreError::NotFound and no file is touched.
// Implementations are safe to call from any number of threads at once.

#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store_error.h"

namespace store {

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
