/*
 * Assembles the context from which the web view is set up, joining fixed names and window sizes
 * with the embedded assets. The assets are wrapped in an AssetServer, which builds the security
 * policy once from the script hashes and then attaches it to the HTML files it serves.
 */
#include "shell/app_context.h"

#include <utility>

#include "shell/window_icon.h"

namespace shell {

std::vector<std::string> granted_commands() {
  return {
      "shell:event|emit",
      "shell:event|emit_to",
      "shell:event|listen",
      "shell:event|unlisten",
      "shell:webview|set_background_color",
      "shell:window|set_background_color",
  };
}

// Hashes are appended as they come, so each must already carry its single quotes. With none, the
// script part is just 'self'. Scripts get no 'unsafe-inline', so an inline one needs a listed hash
// to run.
std::string content_security_policy(const std::vector<std::string_view>& script_hashes) {
  std::string policy = "script-src 'self'";
  for (const std::string_view hash : script_hashes) {
    policy += ' ';
    policy += hash;
  }
  policy +=
      "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
      "connect-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'";
  return policy;
}

// The policy reads assets_, not the parameter, which has been moved from by then. This relies on
// assets_ being declared before policy_, and on a non-null pointer.
AssetServer::AssetServer(std::shared_ptr<const EmbeddedAssets> assets)
    : assets_(std::move(assets)),
      policy_(content_security_policy(assets_->content_hashes(kEntryPageKey))) {}

std::optional<platform::webview::ServedFile> AssetServer::serve(std::string_view path) const {
  std::optional<EmbeddedAssets::Served> served = assets_->resolve(path);
  if (!served) {
    return std::nullopt;
  }
  platform::webview::ServedFile file;
  // The type follows the resolved key, not the requested path: "/" has no extension but resolves
  // to the entry page and so counts as HTML.
  file.media_type = media_type_for(served->key);
  file.body = std::move(served->bytes);
  if (file.media_type == "text/html") {
    file.content_security_policy = policy_;
  }
  return file;
}

platform::webview::Context build_context(std::shared_ptr<const EmbeddedAssets> assets) {
  platform::webview::Context context;
  context.product_name = kProductName;
  context.version = kVersion;
  context.identifier = kIdentifier;
  platform::webview::WindowConfig main;
  main.label = kMainWindowLabel;
  main.page = "index.html";
  main.title = kProductName;
  main.width = 1280;
  main.height = 800;
  main.min_width = 900;
  main.min_height = 600;
  main.create_at_start = false;
  context.windows.push_back(std::move(main));
  context.assets = std::make_shared<AssetServer>(std::move(assets));
  context.granted_commands = granted_commands();
  context.default_icon = default_window_icon();
  return context;
}

}  // namespace shell
