#pragma once
// The attachment store as the domain services reach it: references from content, with the
// context given as its type and turned into its word here.

#include <cstddef>
#include <expected>
#include <memory>
#include <string_view>

#include "attachments/attachment_store.h"
#include "service/attachment_references.h"
#include "service/context_type.h"

namespace attachments {

// Adds and removes references through a shared store; a store failure comes back carrying the
// store error's display text. Safe from any thread (the store serialises the changes).
class AttachmentReferences final : public service::AttachmentReferences {
 public:
  // REQUIRES: `store` is not null.
  explicit AttachmentReferences(std::shared_ptr<AttachmentStore> store)
      : store_(std::move(store)) {}

  std::expected<void, service::AttachmentReferenceError> add(std::string_view attachment_id,
                                                             service::ContextType context_type,
                                                             std::string_view context_id) override;

  std::expected<std::size_t, service::AttachmentReferenceError> remove(
      std::string_view attachment_id, service::ContextType context_type,
      std::string_view context_id) override;

 private:
  std::shared_ptr<AttachmentStore> store_;
};

}  // namespace attachments
