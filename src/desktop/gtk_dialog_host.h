#pragma once
// The pickers' dialogs as the desktop's own GTK file chooser.

#include <atomic>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/pickers.h"
#include "platform/file_chooser.h"

namespace commands::files {

// The chooser form of a file filter: its name and one "*.{extension}" pattern
// per extension, in order. Patterns match case-sensitively, which is why a
// filter lists each case it accepts.
platform::ChooserFilter chooser_filter(const FileFilter& filter);

// A DialogHost showing platform::run_file_chooser dialogs, with its thread
// contract: callable from any thread while the main thread runs the GTK loop,
// or from the main thread itself. Without a display every dialog answers the
// error "the file dialog cannot be shown: no display".
class GtkDialogHost final : public DialogHost {
 public:
  using Runner = std::function<platform::ChooserResult(platform::FileChooserRequest)>;

  GtkDialogHost();
  // Dialogs shown by `runner` instead (tests). REQUIRES: `runner` is safe to
  // call from every thread that uses this host.
  explicit GtkDialogHost(Runner runner);
  GtkDialogHost(const GtkDialogHost&) = delete;
  GtkDialogHost& operator=(const GtkDialogHost&) = delete;

  // The window the following dialogs are modal to; nullptr for none.
  // Thread-safe. REQUIRES: the window outlives every dialog shown for it.
  void set_parent(GtkWindow* window);

  std::expected<std::optional<std::string>, std::string> open_file(
      std::string_view title, const std::optional<FileFilter>& filter) override;
  std::expected<std::optional<std::string>, std::string> choose_folder(
      std::string_view title) override;

 private:
  Runner runner_;
  std::atomic<GtkWindow*> parent_{nullptr};
};

}  // namespace commands::files
