#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "commands/startup_state.h"
#include "desktop/gtk_dialog_host.h"
#include "platform/allocator.h"
#include "platform/opener.h"
#include "platform/single_instance.h"
#include "platform/webview.h"
#include "shell/app_context.h"
#include "shell/close_flush.h"
#include "shell/command_set.h"
#include "shell/embedded_assets.h"
#include "shell/main_window.h"
#include "shell/startup_colour.h"
#include "store/fs.h"

namespace shell {

namespace {

// The native dialogs, made modal to the window once it exists.
class DialogPlugin final : public platform::webview::Plugin {
 public:
  explicit DialogPlugin(std::shared_ptr<commands::files::GtkDialogHost> host)
      : host_(std::move(host)) {}
  void window_created(GtkWindow* window) override { host_->set_parent(window); }

 private:
  std::shared_ptr<commands::files::GtkDialogHost> host_;
};

// A later start over the same data folder brings the window forward.
class InstancePlugin final : public platform::webview::Plugin {
 public:
  explicit InstancePlugin(std::shared_ptr<platform::InstanceClaim> claim)
      : claim_(std::move(claim)) {}
  void window_created(GtkWindow* window) override { claim_->bring_forward_on_request(window); }

 private:
  std::shared_ptr<platform::InstanceClaim> claim_;
};

[[noreturn]] void end_with(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

// Claims the data folder for this program before anything in it is opened: two programs over
// one folder would each miss the other's changes, and opening the data clears the temporaries
// of unfinished writes, which would be another program's writes in progress. Null when the
// folder cannot be made (opening the data then tells why). Ends the process with status 0 when
// the folder's program was asked to bring its window forward.
std::expected<std::shared_ptr<platform::InstanceClaim>, std::string> claim_data_folder(
    const std::string& data_dir) {
  if (!store::fs::create_dir_all(data_dir)) {
    return nullptr;
  }
  auto claim = platform::InstanceClaim::take(kIdentifier, data_dir);
  if (!claim) {
    if (claim.error() == platform::InstanceRefusal::forwarded) {
      end_with(0);
    }
    return std::unexpected("it is already running over the data folder " + data_dir);
  }
  if (const std::optional<std::error_code>& failure = (*claim)->lock_failure()) {
    std::fprintf(stderr, "the data folder %s cannot be locked against a second start: %s\n",
                 data_dir.c_str(), failure->message().c_str());
  }
  return std::shared_ptr<platform::InstanceClaim>(std::move(*claim));
}

}  // namespace

bool automation_requested(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) {
      return true;
    }
  }
  return false;
}

std::expected<void, std::string> run(bool automation, StateAdjustment adjust) {
  // Settings and their problems on standard error, the claim on the data folder, then the
  // clock, the ids and the state.
  commands::StartupSettings settings = commands::load_startup_settings();
  auto claim = claim_data_folder(settings.data_dir);
  if (!claim) {
    return std::unexpected(std::move(claim.error()));
  }
  std::expected<commands::StartupState, std::string> startup =
      commands::open_startup_state(std::move(settings));
  if (!startup) {
    return std::unexpected(std::move(startup.error()));
  }
  const std::array<std::uint8_t, 3> colour = startup_colour(startup->theme);
  if (adjust) {
    adjust(*startup->state);
  }
  std::shared_ptr<const commands::AppState> state(std::move(startup->state));

  auto scripts = std::make_shared<platform::webview::PageScripts>();
  auto dialogs = std::make_shared<commands::files::GtkDialogHost>();
  commands::Hosts hosts{dialogs, std::make_shared<opener::DesktopLauncher>(),
                        std::make_shared<PageChannelOpener>(scripts)};
  CommandSet command_set = build_command_set(state, std::move(hosts));

  platform::webview::Builder builder;
  if (*claim != nullptr) {
    builder.plugin(std::make_shared<InstancePlugin>(std::move(*claim)));
  }
  builder.plugin(std::make_shared<DialogPlugin>(dialogs))
      .plugin(std::make_shared<CloseFlushPlugin>())
      .manage(state)
      .invoke_handler(dispatch_invoke(command_set.handler))
      .page_scripts(scripts)
      .allow_automation(automation)
      .setup(
          [hook = SetupHook{std::move(command_set), colour}](platform::webview::App& app) mutable {
            return setup_main_window(std::move(hook), app);
          });

  std::optional<platform::webview::Context> context;
  auto assets = std::make_shared<const EmbeddedAssets>();
  auto started = platform::webview::run_on_thread("app-context", kContextStackSize, [&] {
    try {
      context = build_context(std::move(assets));
    } catch (...) {
      std::fputs("building the application context failed unexpectedly\n", stderr);
      end_with(101);
    }
  });
  if (!started) {
    std::fprintf(stderr,
                 "the thread with the 8 MiB stack for the application context cannot be "
                 "created: %s\n",
                 started.error().message().c_str());
    end_with(101);
  }
  return builder.run(std::move(*context));
}

int main_entry(int argc, const char* const* argv, StateAdjustment adjust) {
  platform::keep_freed_memory();
  try {
    std::expected<void, std::string> result =
        run(automation_requested(argc, argv), std::move(adjust));
    if (!result) {
      std::fprintf(stderr, "Ordelin could not start: %s\n", result.error().c_str());
      end_with(1);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Ordelin start-up failed unexpectedly: %s\n", error.what());
    end_with(101);
  } catch (...) {
    std::fputs("Ordelin start-up failed unexpectedly\n", stderr);
    end_with(101);
  }
  return 0;
}

}  // namespace shell
