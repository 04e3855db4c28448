/*
 * Turns the set-up hook into a window: the typed events go into the shared registry first, then
 * the configuration is looked up and the window built, so the registry exists even when a later
 * step fails.
 */
#include "shell/main_window.h"

#include <mutex>
#include <utility>

#include "shell/app_context.h"

namespace shell {

std::expected<void, std::string> setup_main_window(SetupHook hook, platform::webview::App& app) {
  std::shared_ptr<TypedEventRegistry> registry = app.state().get<TypedEventRegistry>();
  if (registry == nullptr) {
    registry = std::make_shared<TypedEventRegistry>();
    app.state().manage(registry);
  }
  {
    // Exclusive lock, held for the insertion alone and released before the window is built. Events
    // are appended, so those of a registry that already existed are kept.
    std::unique_lock lock(registry->lock);
    registry->events.insert(registry->events.end(), hook.commands.typed_events.begin(),
                            hook.commands.typed_events.end());
  }

  const platform::webview::WindowConfig* main = nullptr;
  for (const platform::webview::WindowConfig& config : app.context().windows) {
    if (config.label == kMainWindowLabel) {
      main = &config;
      break;
    }
  }
  if (main == nullptr) {
    return std::unexpected(std::string(kNoMainWindowText));
  }
  const platform::webview::WindowConfig config = *main;
  const platform::webview::Rgba colour{hook.background[0], hook.background[1], hook.background[2],
                                       255};
  auto window = app.build_window(config, colour);
  if (!window) {
    return std::unexpected(window.error());
  }
  return {};
}

}  // namespace shell
