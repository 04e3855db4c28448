/*
 * The specific pickers supply a title and filter and go through the two native pickers to the
 * DialogHost. Some then pass the answer through as_text_or_empty, which gives callers plain text;
 * the image and attachment pickers keep the optional path and its original bytes.
 */
#include "desktop/pickers.h"

#include <initializer_list>

#include "json/text.h"

namespace commands::files {
namespace {

// Changes the letters a to z only and ignores the locale; other bytes, including those of
// multi-byte characters, stay as they are.
std::string upper_ascii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// Folds three outcomes into two: an error stays an error, while a cancel becomes "" and so looks
// like an empty path to the caller.
std::expected<std::string, std::string> as_text_or_empty(
    std::expected<std::optional<std::string>, std::string> chosen) {
  if (!chosen)
    return std::unexpected(std::move(chosen.error()));
  if (!chosen->has_value())
    return std::string();
  return gocompat::strings::to_valid_utf8(**chosen);
}

}  // namespace

std::expected<std::optional<std::string>, std::string> native_file_picker(
    DialogHost& host, std::string_view title, const std::optional<FileFilter>& filter) {
  return host.open_file(title, filter);
}

std::expected<std::string, std::string> native_folder_picker(DialogHost& host,
                                                             std::string_view title) {
  return as_text_or_empty(host.choose_folder(title));
}

FileFilter markdown_filter() {
  FileFilter filter{"Markdown", {}};
  for (std::string_view extension : {".md", ".markdown"}) {
    // FileFilter wants extensions without a leading dot, so ".markdown" is cut to "markdown"
    // before it is stored.
    while (extension.starts_with('.'))
      extension.remove_prefix(1);
    filter.extensions.emplace_back(extension);
    // Adding the upper-case form right after the lower-case one gives the order md, MD, markdown,
    // MARKDOWN.
    filter.extensions.push_back(upper_ascii(extension));
  }
  return filter;
}

FileFilter image_filter() {
  return FileFilter{"Images", {"png", "jpg", "jpeg", "gif", "webp", "svg"}};
}

std::expected<std::string, std::string> pick_data_folder(DialogHost& host) {
  return native_folder_picker(host, "Select data directory");
}

std::expected<std::string, std::string> pick_backups_folder(DialogHost& host) {
  return native_folder_picker(host, "Select backups folder");
}

std::expected<std::string, std::string> pick_markdown_file(DialogHost& host) {
  return as_text_or_empty(native_file_picker(host, "Link a markdown file", markdown_filter()));
}

std::expected<std::optional<std::string>, std::string> pick_project_image(DialogHost& host) {
  return native_file_picker(host, "Choose project image", image_filter());
}

std::expected<std::optional<std::string>, std::string> pick_attachment_file(DialogHost& host) {
  return native_file_picker(host, "Choose file to attach", std::nullopt);
}

}  // namespace commands::files
