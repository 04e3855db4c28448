#pragma once
// The one place where the main window is made: the setup hook that the framework calls once its
// event loop is ready.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/webview.h"
#include "shell/command_set.h"

namespace shell {

// The typed events of the command set, kept in the application's managed state.
struct TypedEventRegistry {
  std::shared_mutex lock;
  std::vector<std::string> events;
};

// What the hook captures: the whole command set and the start-up colour.
struct SetupHook {
  CommandSet commands;
  std::array<std::uint8_t, 3> background{};
};

// "the application's configuration has no window labelled main"
inline constexpr char kNoMainWindowText[] =
    "the application's configuration has no window labelled main";

// Enters the command set's typed events into the registry (made when missing), builds the first
// window configuration labelled exactly "main" with the colour behind both the window and its
// web view, and lets go of the handle. Fails with kNoMainWindowText, or with the framework's
// text when the window cannot be built. Consumes `hook`; main thread only.
std::expected<void, std::string> setup_main_window(SetupHook hook, platform::webview::App& app);

}  // namespace shell
