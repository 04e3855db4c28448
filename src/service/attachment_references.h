#pragma once
// The attachment store as content rules see it: references from content to an attachment.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "service/context_type.h"

namespace service {

// A failure of the attachment store, carried as the store's own display text.
struct AttachmentReferenceError {
  std::string message;

  const std::string& display() const noexcept { return message; }
};

// Implemented by the attachment store. Both operations may be called from any thread.
class AttachmentReferences {
 public:
  virtual ~AttachmentReferences() = default;

  // Records that the context (type, id) refers to the attachment, unless that reference is
  // already recorded.
  virtual std::expected<void, AttachmentReferenceError> add(std::string_view attachment_id,
                                                            ContextType context_type,
                                                            std::string_view context_id) = 0;

  // Drops the context's references to the attachment and returns how many references the
  // attachment has left; an attachment left without any is deleted by the store.
  virtual std::expected<std::size_t, AttachmentReferenceError> remove(
      std::string_view attachment_id, ContextType context_type, std::string_view context_id) = 0;
};

}  // namespace service
