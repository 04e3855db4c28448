#pragma once
// What start-up hands to the window: the dispatcher that answers the page's calls, the command
// descriptions made from the same table, and the typed events the commands declare (none).

#include <memory>
#include <string>
#include <vector>

#include "commands/call.h"
#include "commands/dispatcher.h"
#include "commands/state.h"
#include "dto/command_descriptions.h"
#include "dto/registry.h"
#include "platform/webview.h"

namespace shell {

struct CommandSet {
  std::shared_ptr<commands::Dispatcher> handler;
  std::unique_ptr<dto::description::DescriptionRegistry> registry;
  std::vector<dto::description::CommandDescription> descriptions;
  std::vector<std::string> typed_events;
};

// Builds the dispatcher over `state` and `hosts` and describes every command once, in
// registration order. Never fails. REQUIRES: `state` and every host are not null.
CommandSet build_command_set(std::shared_ptr<const commands::AppState> state,
                             commands::Hosts hosts);

// The page's channels as the commands see them: channel n of the page is a PageChannel over the
// window's script queue. Safe from any thread.
class PageChannelOpener final : public commands::ChannelOpener {
 public:
  explicit PageChannelOpener(std::shared_ptr<platform::webview::PageScripts> scripts);
  std::shared_ptr<commands::Channel> open(std::uint64_t channel_id) override;

 private:
  std::shared_ptr<platform::webview::PageScripts> scripts_;
};

// The invoke handler of the window: the payload is parsed and the call dispatched; a name that
// is no command answers "Command {name} not found", and a payload that is not JSON answers the
// reader's error text. The answer comes back from the worker that ran the command.
platform::webview::InvokeHandler dispatch_invoke(std::shared_ptr<commands::Dispatcher> handler);

}  // namespace shell
