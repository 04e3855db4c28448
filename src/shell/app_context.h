#pragma once
// The fixed description of the application: its names and identifier, its one window, the
// embedded front end behind the web view's asset interface with the entry page's security policy,
// and the framework commands the page may call.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/webview.h"
#include "shell/embedded_assets.h"

namespace shell {

inline constexpr std::string_view kProductName = "Ordelin";
inline constexpr std::string_view kExecutableName = "brindlecastward";
inline constexpr std::string_view kVersion = "1.29.2-alpha";
inline constexpr std::string_view kIdentifier = "com.quemarl.ordelin";
inline constexpr std::string_view kMainWindowLabel = "main";

// The six framework commands the page may call; every other "shell:" command is refused.
std::vector<std::string> granted_commands();

// The policy served with the entry page: scripts from the origin and the bundle's hash sources,
// styles from the origin and inline, images and fonts from the origin and data URLs, no plug-ins,
// no base element, never framed.
std::string content_security_policy(const std::vector<std::string_view>& script_hashes);

// The embedded assets behind the web view's asset interface: a path is resolved with its
// fallbacks, answered with its media type, and HTML pages carry the security policy.
class AssetServer final : public platform::webview::AssetSource {
 public:
  explicit AssetServer(std::shared_ptr<const EmbeddedAssets> assets);
  std::optional<platform::webview::ServedFile> serve(std::string_view path) const override;

 private:
  std::shared_ptr<const EmbeddedAssets> assets_;
  std::string policy_;
};

// The application context over `assets`, with the program's own icon as the default window
// icon (none when it cannot be made). Reads no file, setting or environment; never fails.
platform::webview::Context build_context(std::shared_ptr<const EmbeddedAssets> assets);

}  // namespace shell
