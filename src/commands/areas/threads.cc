// The thread and message commands.
#include "commands/threads.h"

#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::threads;

// Threads are listed under one topic, whose id is required.
Answer list_threads(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(topic_id, args.text("topicId"));
  return answer(body::list_threads(call.state.services, topic_id));
}

// The topic comes first, then the name; the new thread's id is not taken from the payload.
Answer create_thread(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(topic_id, args.text("topicId"));
  ORDELIN_ARG(name, args.text("name"));
  return answer(body::create_thread(call.state.services, topic_id, name));
}

// The thread id is enough here, so a rename cannot move the thread to another topic.
Answer rename_thread(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(name, args.text("name"));
  return answer(body::rename_thread(call.state.services, id, name));
}

// The handler itself does not list or delete the thread's messages; it hands the body one id.
Answer delete_thread(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::delete_thread(call.state.services, id));
}

// Uses the thread id under the key "threadId", while rename and delete take it as "id". A caller
// cannot send one payload to both.
Answer list_messages(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(thread_id, args.text("threadId"));
  return answer(body::list_messages(call.state.services, thread_id));
}

// The payload key is "body", but the local is named message_body to keep it apart from the
// namespace alias body used in the call. The author is an ordinary text argument, so it is
// whatever the caller sends.
Answer add_message(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(thread_id, args.text("threadId"));
  ORDELIN_ARG(message_body, args.text("body"));
  ORDELIN_ARG(author, args.text("author"));
  return answer(body::add_message(call.state.services, thread_id, message_body, author));
}

// The message id alone is enough, with no thread id beside it.
Answer delete_message(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::delete_message(call.state.services, id));
}

// Thread and message commands share one table, so both are registered by a single call.
constexpr CommandEntry kRows[] = {
    {"list_threads", list_threads},     {"create_thread", create_thread},
    {"rename_thread", rename_thread},   {"delete_thread", delete_thread},
    {"list_messages", list_messages},   {"add_message", add_message},
    {"delete_message", delete_message},
};

}  // namespace

// No entry is built at run time, since the rows are constant expressions.
std::span<const CommandEntry> threads_commands() {
  return kRows;
}

}  // namespace commands::areas
