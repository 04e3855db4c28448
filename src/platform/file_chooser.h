#pragma once
// The desktop's own open-file and choose-folder dialog (a GTK file chooser),
// shown modal to an optional window while the caller waits for the answer.
//
// Thread contract: GTK is only ever touched on the GTK main thread, the
// thread that owns the default GLib main context (runs gtk_main or
// g_main_loop_run on it) or, while nobody owns it, the process's initial
// thread. A caller on that thread gets the dialog directly, in a nested main
// loop. A caller on any other thread (a command on a worker) has its request
// queued onto the default main context and blocks until the main thread has
// shown the dialog and the user has answered; such a caller REQUIRES that the
// main thread runs that context's loop and is not itself waiting for the
// caller, or the call waits for ever. Several dialogs may be open at once.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// GTK's own type names, declared without its headers so callers need none.
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkFileChooserNative GtkFileChooserNative;

namespace platform {

enum class ChooserAction { OpenFile, SelectFolder };

// A named choice of the dialog's file list: the files matching any of the
// shell-style `patterns` ("*.md"); patterns are case-sensitive.
struct ChooserFilter {
  std::string name;
  std::vector<std::string> patterns;

  friend bool operator==(const ChooserFilter&, const ChooserFilter&) = default;
};

struct FileChooserRequest {
  std::string title;
  ChooserAction action = ChooserAction::OpenFile;
  // Offered in this order; the first is the one in effect when the dialog
  // opens. None: every file is listed.
  std::vector<ChooserFilter> filters;
  // The window the dialog is modal to, or none. REQUIRES: stays alive until
  // the call returns; it is only used on the main thread.
  GtkWindow* parent = nullptr;
  // Called on the main thread right after the dialog is shown, with the
  // dialog, so that a program can drive a dialog it opened (tests,
  // automation). The dialog stays valid until it has answered.
  std::function<void(GtkFileChooserNative*)> on_shown;
};

// The chosen path exactly as the system gives it (bytes, not necessarily
// valid UTF-8); nothing when the user cancelled, closed the dialog, or the
// dialog was hidden without an answer; or an error text: GTK could not be
// started (no display), or the chosen entry is no local file-system path.
using ChooserResult = std::expected<std::optional<std::string>, std::string>;

// Shows the dialog for choosing one file or one folder and waits until it has
// answered. Thread-safe under the contract above; starts GTK on the main
// thread when nobody has yet.
ChooserResult run_file_chooser(FileChooserRequest request);

}  // namespace platform
