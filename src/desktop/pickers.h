#pragma once
// The native file and folder pickers, over a small dialog seam: the window
// provides the real dialogs (GTK file choosers, shown on the main thread while
// the calling command waits), tests a recording fake. Every command that lets
// the user choose a file or folder goes through these.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace commands::files {

// A name shown by the dialog and the file-name extensions it lists, each
// without its leading dot.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;

  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// The operating system's own dialogs. Each call blocks until the user closes
// the dialog and gives the chosen path (the system's bytes), nothing when the
// user cancelled, or the dialog's error text. Implementations are safe to
// call from any thread; several dialogs may be open at once.
class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // An open-file dialog for one file with `title` and, when given, `filter`
  // as its only filter; everything else at the dialog's defaults.
  virtual std::expected<std::optional<std::string>, std::string> open_file(
      std::string_view title, const std::optional<FileFilter>& filter) = 0;
  // A choose-folder dialog with `title`.
  virtual std::expected<std::optional<std::string>, std::string> choose_folder(
      std::string_view title) = 0;
};

// The chosen file's path, nothing when cancelled, or the error text.
std::expected<std::optional<std::string>, std::string> native_file_picker(
    DialogHost& host, std::string_view title, const std::optional<FileFilter>& filter);

// The chosen folder as text (invalid UTF-8 as U+FFFD), "" when cancelled, or
// the error text.
std::expected<std::string, std::string> native_folder_picker(DialogHost& host,
                                                             std::string_view title);

// "Markdown": md, MD, markdown, MARKDOWN.
FileFilter markdown_filter();
// "Images": png, jpg, jpeg, gif, webp, svg.
FileFilter image_filter();

// The pickers of the commands that use them, with their titles and filters:
// "Select data directory", folder; "" when cancelled.
std::expected<std::string, std::string> pick_data_folder(DialogHost& host);
// "Select backups folder", folder; "" when cancelled.
std::expected<std::string, std::string> pick_backups_folder(DialogHost& host);
// "Link a markdown file" with markdown_filter(); the path as text (invalid
// UTF-8 as U+FFFD), "" when cancelled.
std::expected<std::string, std::string> pick_markdown_file(DialogHost& host);
// "Choose project image" with image_filter(); nothing when cancelled.
std::expected<std::optional<std::string>, std::string> pick_project_image(DialogHost& host);
// "Choose file to attach", no filter; nothing when cancelled.
std::expected<std::optional<std::string>, std::string> pick_attachment_file(DialogHost& host);

}  // namespace commands::files
