#pragma once
// The bodies of the thread and message commands: named threads inside a topic and the messages
// written into them. Messages are written and deleted, never edited; an author of length zero
// means none. Safe from any thread.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_result.h"
#include "dto/topic_records.h"
#include "service/service.h"

namespace commands::threads {

using dto::topics::MessageDto;
using dto::topics::ThreadDto;

// The topic's threads, oldest first.
CommandResult<std::vector<ThreadDto>> list_threads(const service::Service& services,
                                                   std::string_view topic_id);

// A thread with the name exactly as given (neither trimmed nor required).
CommandResult<ThreadDto> create_thread(const service::Service& services, std::string_view topic_id,
                                       std::string_view name);

CommandResult<void> rename_thread(const service::Service& services, std::string_view id,
                                  std::string_view name);

// Deletes the thread's record only; its messages stay.
CommandResult<void> delete_thread(const service::Service& services, std::string_view id);

// The thread's messages, oldest first.
CommandResult<std::vector<MessageDto>> list_messages(const service::Service& services,
                                                     std::string_view thread_id);

// Stores the message (the body unchanged; "" as author means none) and then registers the
// attachments its body embeds.
CommandResult<MessageDto> add_message(const service::Service& services, std::string_view thread_id,
                                      std::string_view body, std::string_view author);

CommandResult<void> delete_message(const service::Service& services, std::string_view id);

}  // namespace commands::threads
