#pragma once
// Closing the main window lets the page save first: the window manager's close asks the page to
// leave the field or editor it is in and to wait until the core has answered every save under
// way, and the window goes when the page answers or after a short bound, whichever comes first,
// so that a page that does not answer cannot keep the window open.

#include <chrono>
#include <memory>

#include "platform/webview.h"

namespace shell {

// How long a close waits for the page.
inline constexpr std::chrono::milliseconds kCloseFlushBound{2000};

// The script the page is asked to run on close: the page's own hook, when it has one.
inline constexpr char kCloseFlushScript[] =
    "const flush = window.__ordelinBeforeClose;\n"
    "if (typeof flush === 'function') await flush();\n"
    "return true;";

class CloseFlushPlugin final : public platform::webview::Plugin {
 public:
  CloseFlushPlugin();
  ~CloseFlushPlugin() override;
  void window_created(GtkWindow* window) override;

  struct Closing;

 private:
  std::unique_ptr<Closing> closing_;
};

}  // namespace shell
