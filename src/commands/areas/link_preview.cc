// The preview of a pasted Jira issue or Confluence page link. Its calls wait on the cloud
// service for up to the request's time limit, so they run on the outside lane.
#include "commands/link_preview.h"
#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

Answer fetch_link_preview(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(url, args.text("url"));
  auto preview = link_preview::fetch_link_preview(call.state.settings_location,
                                                  call.state.preview_transport, url);
  if (!preview)
    return std::unexpected(std::move(preview.error()));
  return preview->to_json();
}

constexpr CommandEntry kRows[] = {
    {"fetch_link_preview", fetch_link_preview, Lane::kOutside},
};

}  // namespace

std::span<const CommandEntry> link_preview_commands() {
  return kRows;
}

}  // namespace commands::areas
