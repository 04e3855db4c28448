#include "service/threads.h"

#include "service/attachment_refs_of_content.h"
#include "service/white_space.h"

namespace service::threads {

ServiceResult<std::vector<domain::Thread>> list(const Service& service, std::string_view topic_id) {
  return from_store(service.repositories().threads().list(topic_id));
}

ServiceResult<domain::Thread> create(const Service& service, std::string_view topic_id,
                                     std::string_view name) {
  auto id = service.ids().new_id();
  if (!id)
    return store_failure(std::move(id.error()));
  domain::Thread thread;
  thread.id = std::move(*id);
  thread.topic_id = std::string(topic_id);
  thread.name = std::string(name);
  // Held from the store's look for the topic to the thread's write: a delete of the topic waits
  // for it, so a thread is never written beside a topic that is already gone.
  RecordLocks::Guard owner = service.record_locks().lock(RecordKind::Topic, topic_id);
  return from_store(service.repositories().threads().create(std::move(thread)));
}

ServiceResult<void> rename(const Service& service, std::string_view id, std::string_view name) {
  std::string_view trimmed = trim_white_space(name);
  if (trimmed.empty())
    return invalid("name cannot be empty");
  RecordLocks::Guard guard = service.record_locks().lock(RecordKind::Thread, id);
  return from_store(service.repositories().threads().rename(id, std::string(trimmed)));
}

ServiceResult<void> remove(const Service& service, std::string_view id) {
  RecordLocks::Guard guard = service.record_locks().lock(RecordKind::Thread, id);
  return from_store(service.repositories().threads().remove(id));
}

ServiceResult<std::vector<domain::Message>> list_messages(const Service& service,
                                                          std::string_view thread_id) {
  return from_store(service.repositories().messages().list(thread_id));
}

ServiceResult<domain::Message> add_message(const Service& service, std::string_view thread_id,
                                           std::string_view body,
                                           std::optional<std::string> author) {
  auto id = service.ids().new_id();
  if (!id)
    return store_failure(std::move(id.error()));
  domain::Message message;
  message.id = std::move(*id);
  message.thread_id = std::string(thread_id);
  message.body = std::string(body);
  message.author = std::move(author);
  // As for a thread under its topic: the thread cannot be deleted between the look and the write.
  auto created = [&] {
    RecordLocks::Guard owner = service.record_locks().lock(RecordKind::Thread, thread_id);
    return service.repositories().messages().create(std::move(message));
  }();
  if (!created)
    return store_failure(std::move(created.error()));
  if (AttachmentReferences* references = service.attachment_references()) {
    std::vector<std::string> ids = message_embed_ids(created->body);
    add_embed_refs(*references, ids, ContextType::Topic, created->id);
  }
  return std::move(*created);
}

ServiceResult<void> remove_message(const Service& service, std::string_view id) {
  AttachmentReferences* references = service.attachment_references();
  std::vector<std::string> embedded;
  if (references != nullptr) {
    if (auto message = service.repositories().messages().get(id))
      embedded = message_embed_ids(message->body);
  }
  auto removed = service.repositories().messages().remove(id);
  if (!removed)
    return store_failure(std::move(removed.error()));
  // Only a message that is gone may let go of its attachments, whose files may go with them.
  if (references != nullptr)
    remove_embed_refs(*references, embedded, ContextType::Topic, id);
  return {};
}

}  // namespace service::threads
