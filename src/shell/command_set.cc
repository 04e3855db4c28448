/*
 * Connects the page's calls and channels to the command dispatcher. An incoming call has its
 * payload parsed first, then goes to the dispatcher with a callback that carries the answer back
 * to the page. Channels run the other way: a command opens one by its number and sends messages
 * through a thin adapter over the web view's own channel.
 */
#include "shell/command_set.h"

#include <utility>

#include "dto/command_argument.h"
#include "json/error.h"

namespace shell {

namespace {

// Lets commands send through their own Channel interface without knowing the web view's type.
class PageChannelEnd final : public commands::Channel {
 public:
  PageChannelEnd(std::shared_ptr<platform::webview::PageScripts> scripts, std::uint64_t id)
      : channel_(std::move(scripts), id) {}
  void send(std::string message_json) override { channel_.send(message_json); }
  void end() override { channel_.end(); }

 private:
  platform::webview::PageChannel channel_;
};

}  // namespace

CommandSet build_command_set(std::shared_ptr<const commands::AppState> state,
                             commands::Hosts hosts) {
  CommandSet set;
  set.handler = std::make_shared<commands::Dispatcher>(std::move(state), std::move(hosts));
  // The registry lives on the heap, so its address stays the same when the set is moved.
  set.registry = std::make_unique<dto::description::DescriptionRegistry>();
  set.descriptions = dto::description::collect_command_types(*set.registry);
  return set;
}

PageChannelOpener::PageChannelOpener(std::shared_ptr<platform::webview::PageScripts> scripts)
    : scripts_(std::move(scripts)) {}

std::shared_ptr<commands::Channel> PageChannelOpener::open(std::uint64_t channel_id) {
  return std::make_shared<PageChannelEnd>(scripts_, channel_id);
}

platform::webview::InvokeHandler dispatch_invoke(std::shared_ptr<commands::Dispatcher> handler) {
  // The closure shares ownership of the dispatcher, keeping it alive for as long as the window
  // holds the handler.
  return [handler = std::move(handler)](platform::webview::Invocation call) {
    auto payload = dto::Payload::parse(std::move(call.payload_json));
    if (!payload) {
      call.reply.answer(std::unexpected(gocompat::json::to_string(payload.error())));
      return;
    }
    // The callback takes its own copy of the reply, because the answer can arrive from a worker
    // after this function has returned and `call` is gone.
    platform::webview::Reply reply = call.reply;
    const bool known =
        handler->dispatch(call.command, std::move(*payload),
                          [reply](commands::Answer answer) { reply.answer(std::move(answer)); });
    if (!known) {
      call.reply.answer(std::unexpected(commands::command_not_found_text(call.command)));
    }
  };
}

}  // namespace shell
