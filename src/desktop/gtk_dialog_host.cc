/*
 * Each dialog call builds a fresh request from its arguments, adds the parent window current at
 * that moment and gives it to the stored runner, whose answer is returned as it is. The parent is
 * the one field that can change after construction, so it is atomic.
 */
#include "desktop/gtk_dialog_host.h"

#include <utility>

namespace commands::files {

platform::ChooserFilter chooser_filter(const FileFilter& filter) {
  platform::ChooserFilter chooser{filter.name, {}};
  for (const std::string& extension : filter.extensions) {
    // The dot is added here, so extensions must come without one: "md" becomes "*.md", while ".md"
    // would become "*..md".
    chooser.patterns.push_back("*." + extension);
  }
  return chooser;
}

GtkDialogHost::GtkDialogHost() : runner_(platform::run_file_chooser) {}

GtkDialogHost::GtkDialogHost(Runner runner) : runner_(std::move(runner)) {}

void GtkDialogHost::set_parent(GtkWindow* window) {
  parent_.store(window);
}

std::expected<std::optional<std::string>, std::string> GtkDialogHost::open_file(
    std::string_view title, const std::optional<FileFilter>& filter) {
  platform::FileChooserRequest request;
  request.title = std::string(title);
  request.action = platform::ChooserAction::OpenFile;
  if (filter) {
    request.filters.push_back(chooser_filter(*filter));
  }
  request.parent = parent_.load();
  return runner_(std::move(request));
}

std::expected<std::optional<std::string>, std::string> GtkDialogHost::choose_folder(
    std::string_view title) {
  platform::FileChooserRequest request;
  request.title = std::string(title);
  request.action = platform::ChooserAction::SelectFolder;
  request.parent = parent_.load();
  return runner_(std::move(request));
}

}  // namespace commands::files
