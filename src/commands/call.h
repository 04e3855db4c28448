#pragma once
// One command call as a body sees it, and what a body answers. A call owns nothing: the payload,
// the state and the two hosts outlive it (the dispatcher keeps them for the call's whole run).

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "desktop/pickers.h"
#include "dto/command_argument.h"
#include "platform/opener.h"

namespace commands {

struct AppState;

// What a command answers: its result written as JSON text, or the error text that the page's
// call rejects with.
using Answer = std::expected<std::string, std::string>;

// The core's end of a channel that the page created and passed as an argument. Messages reach
// the page in the order of the send() calls; end() tells the page that nothing follows.
// Implementations are safe from any thread.
class Channel {
 public:
  virtual ~Channel() = default;
  // `message_json` is one complete JSON value.
  virtual void send(std::string message_json) = 0;
  virtual void end() = 0;
};

// Turns the page's channel reference (the number under "channel") into the core's end of it.
// Safe from any thread.
class ChannelOpener {
 public:
  virtual ~ChannelOpener() = default;
  virtual std::shared_ptr<Channel> open(std::uint64_t channel_id) = 0;
};

struct Call {
  std::string_view command;
  const dto::Payload& payload;
  const AppState& state;
  // The application handle through which the pickers show their dialogs.
  commands::files::DialogHost& dialogs;
  // How outside things (folders, links, files) are opened with the desktop's programs.
  opener::Launcher& launcher;
  ChannelOpener& channels;
};

// What a call reaches outside the core; the shell gives the real ones, test tools fakes.
struct Hosts {
  std::shared_ptr<commands::files::DialogHost> dialogs;
  std::shared_ptr<opener::Launcher> launcher;
  std::shared_ptr<ChannelOpener> channels;
};

using CommandBody = Answer (*)(const Call& call);

// Where the dispatcher runs a command's calls. Most commands answer from the core at once and
// share its workers; one that waits for seconds on a service outside the machine runs on a lane
// of its own, so that however many such calls wait, no other command waits behind them.
enum class Lane : std::uint8_t { kShared, kOutside };

// One row of the command table: the name the page calls and the body that answers it. The
// argument keys and kinds are the catalogue's (dto::description::command_signatures()); the body
// reads them through commands::Arguments, which checks them against it.
struct CommandEntry {
  std::string_view name;
  CommandBody body;
  Lane lane = Lane::kShared;
};

}  // namespace commands
