/*
 * Binds the named-record helpers to this repository's KindStore; reading, writing and error
 * mapping happen in those helpers.
 */
#include "store/status_file_repository.h"

#include <utility>

#include "store/named_record_file_repository.h"

namespace store {

StoreResult<std::vector<domain::Status>> StatusFileRepository::list() const {
  return kinds::list_named<domain::Status>(kind_, [](const domain::Status&) { return true; });
}

StoreResult<domain::Status> StatusFileRepository::create(domain::Status status) const {
  return kinds::create_named(kind_, std::move(status));
}

StoreResult<void> StatusFileRepository::rename(std::string_view id, std::string name) const {
  // The record type is spelled out because no argument carries it; create_named can deduce it from
  // the status.
  return kinds::rename_named<domain::Status>(kind_, id, std::move(name));
}

StoreResult<void> StatusFileRepository::remove(std::string_view id) const {
  return kinds::remove_named(kind_, id);
}

}  // namespace store
