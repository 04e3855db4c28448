#pragma once
// The domain services: the one value every application rule runs on.

#include <memory>
#include <mutex>

#include "service/attachment_references.h"
#include "service/record_locks.h"
#include "store/clock.h"
#include "store/ids.h"
#include "store/repositories.h"

namespace service {

// Holds what the rules need: the record store seen as its repositories, the clock and the id
// generator (all three shared with the application state), the attachment store's references
// once attached, and the locks of the services' own. It keeps no records: every rule reads and
// writes through the repositories.
//
// Built once at start-up and then used by every command call at once; all its operations are
// safe from any number of threads. Movable (for with_attachment_references), never copied.
class Service {
 public:
  // REQUIRES: none of the pointers is null.
  Service(std::shared_ptr<const store::Repositories> repositories,
          std::shared_ptr<const store::Clock> clock, std::shared_ptr<const store::IdGenerator> ids);
  Service(Service&&) noexcept = default;
  Service& operator=(Service&&) noexcept = default;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Returns `service` with `references` as its attachment references, releasing any set before.
  // REQUIRES: no other thread uses `service` meanwhile (it is called while building it).
  static Service with_attachment_references(Service service,
                                            std::shared_ptr<AttachmentReferences> references);

  const store::Repositories& repositories() const { return *repositories_; }
  const store::Clock& clock() const { return *clock_; }
  const store::IdGenerator& ids() const { return *ids_; }

  // The attachment references, or null until with_attachment_references set them.
  AttachmentReferences* attachment_references() const { return attachment_references_.get(); }

  // Held for the whole of a task move, and by nothing else: moves run one after another.
  std::mutex& move_lock() const { return locks_->move_lock; }

  // The per-record locks that make one record's read-change-write one step (see RecordLocks
  // for the order in which locks may be taken).
  RecordLocks& record_locks() const { return locks_->records; }

 private:
  struct Locks {
    std::mutex move_lock;
    RecordLocks records;
  };

  std::shared_ptr<const store::Repositories> repositories_;
  std::shared_ptr<const store::Clock> clock_;
  std::shared_ptr<const store::IdGenerator> ids_;
  std::shared_ptr<AttachmentReferences> attachment_references_;
  std::unique_ptr<Locks> locks_;
};

}  // namespace service
