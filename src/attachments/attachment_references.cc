/*
 * Passes reference changes on to the shared store, giving the context type as the word the store
 * records and reducing a store error to its display text, so a caller cannot tell error kinds
 * apart except by that text.
 */
#include "attachments/attachment_references.h"

namespace attachments {

std::expected<void, service::AttachmentReferenceError> AttachmentReferences::add(
    std::string_view attachment_id, service::ContextType context_type,
    std::string_view context_id) {
  auto added =
      store_->add_reference(attachment_id, service::context_type::word(context_type), context_id);
  if (!added)
    return std::unexpected(service::AttachmentReferenceError{added.error().display()});
  return {};
}

std::expected<std::size_t, service::AttachmentReferenceError> AttachmentReferences::remove(
    std::string_view attachment_id, service::ContextType context_type,
    std::string_view context_id) {
  auto left = store_->remove_reference(attachment_id, service::context_type::word(context_type),
                                       context_id);
  if (!left)
    return std::unexpected(service::AttachmentReferenceError{left.error().display()});
  // Zero means the store has deleted the attachment's files as well.
  return *left;
}

}  // namespace attachments
