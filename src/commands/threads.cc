/*
 * Turns each thread or message command into one call of the service layer and shapes its result
 * into the command's answer. Records are converted to DTOs and errors are reduced to their display
 * text. Renames and deletions have no value to hand back, so they share one helper for this, while
 * the others convert in place. Nothing is kept here between calls.
 */
#include "commands/threads.h"

#include <optional>
#include <utility>

#include "service/threads.h"

namespace commands::threads {
namespace {

CommandResult<void> done(const service::ServiceResult<void>& result) {
  if (!result)
    return std::unexpected(result.error().display());
  return {};
}

}  // namespace

CommandResult<std::vector<ThreadDto>> list_threads(const service::Service& services,
                                                   std::string_view topic_id) {
  auto listed = service::threads::list(services, topic_id);
  // Returning before the conversion keeps a failed listing distinct from a topic without threads,
  // which answers an empty vector.
  if (!listed)
    return std::unexpected(listed.error().display());
  std::vector<ThreadDto> answer;
  answer.reserve(listed->size());
  // The records can be moved from because the listing is local and is not read again; the
  // service's order is kept.
  for (domain::Thread& thread : *listed)
    answer.push_back(ThreadDto::from_thread(std::move(thread)));
  return answer;
}

CommandResult<ThreadDto> create_thread(const service::Service& services, std::string_view topic_id,
                                       std::string_view name) {
  auto thread = service::threads::create(services, topic_id, name);
  if (!thread)
    return std::unexpected(thread.error().display());
  return ThreadDto::from_thread(std::move(*thread));
}

CommandResult<void> rename_thread(const service::Service& services, std::string_view id,
                                  std::string_view name) {
  return done(service::threads::rename(services, id, name));
}

CommandResult<void> delete_thread(const service::Service& services, std::string_view id) {
  return done(service::threads::remove(services, id));
}

CommandResult<std::vector<MessageDto>> list_messages(const service::Service& services,
                                                     std::string_view thread_id) {
  auto listed = service::threads::list_messages(services, thread_id);
  if (!listed)
    return std::unexpected(listed.error().display());
  std::vector<MessageDto> answer;
  answer.reserve(listed->size());
  for (domain::Message& message : *listed)
    answer.push_back(MessageDto::from_message(std::move(message)));
  return answer;
}

CommandResult<MessageDto> add_message(const service::Service& services, std::string_view thread_id,
                                      std::string_view body, std::string_view author) {
  // Stays without a value for an empty author, so the service receives no author instead of an
  // empty name. There is no trimming: a single space counts as an author and is passed on.
  std::optional<std::string> by;
  if (!author.empty())
    by = std::string(author);
  auto message = service::threads::add_message(services, thread_id, body, std::move(by));
  if (!message)
    return std::unexpected(message.error().display());
  return MessageDto::from_message(std::move(*message));
}

CommandResult<void> delete_message(const service::Service& services, std::string_view id) {
  return done(service::threads::remove_message(services, id));
}

}  // namespace commands::threads
