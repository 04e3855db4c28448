#pragma once
// The threads of a topic and the messages of a thread. A message's attachment references (context
// type topic, context id the message's own id) follow the message: added once it was stored,
// removed once it was deleted. A rename holds the thread's record lock. A new thread holds its
// topic's record lock, and a new message its thread's, from the store's look for the owner to the
// record's write; deletes of topics and threads hold the same lock, so a record is either written
// while its owner lives or refused as not found. Safe from any number of threads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/service.h"
#include "service/service_error.h"
#include "store/records.h"

namespace service::threads {

// The topic's threads, oldest first; a topic no project holds is the store's error.
ServiceResult<std::vector<domain::Thread>> list(const Service& service, std::string_view topic_id);

// A thread with a new id and the name exactly as given (neither trimmed nor required).
ServiceResult<domain::Thread> create(const Service& service, std::string_view topic_id,
                                     std::string_view name);

// Sets the trimmed name; "name cannot be empty" before any store access.
ServiceResult<void> rename(const Service& service, std::string_view id, std::string_view name);

// Deletes the thread; its messages stay.
ServiceResult<void> remove(const Service& service, std::string_view id);

// The thread's messages, oldest first.
ServiceResult<std::vector<domain::Message>> list_messages(const Service& service,
                                                          std::string_view thread_id);

// Stores the message (body and author unchanged) and then adds a reference for each attachment
// its body embeds.
ServiceResult<domain::Message> add_message(const Service& service, std::string_view thread_id,
                                           std::string_view body,
                                           std::optional<std::string> author);

// Deletes the message and, only when that succeeded, removes the references of the attachments
// its body embedded (read before the delete; a failed read touches no reference).
ServiceResult<void> remove_message(const Service& service, std::string_view id);

}  // namespace service::threads
