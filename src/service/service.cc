/*
 * Builds a service from its shared collaborators and its own locks, which live on the heap so that
 * the service can move although a mutex cannot, and attaches attachment references to a service
 * passed through by value.
 */
#include "service/service.h"

#include <utility>

namespace service {

Service::Service(std::shared_ptr<const store::Repositories> repositories,
                 std::shared_ptr<const store::Clock> clock,
                 std::shared_ptr<const store::IdGenerator> ids)
    : repositories_(std::move(repositories)),
      clock_(std::move(clock)),
      ids_(std::move(ids)),
      locks_(std::make_unique<Locks>()) {}

Service Service::with_attachment_references(Service service,
                                            std::shared_ptr<AttachmentReferences> references) {
  service.attachment_references_ = std::move(references);
  return service;
}

}  // namespace service
