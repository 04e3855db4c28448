/*
 * Both entry points run their service check on the target and pass the outcome to one helper,
 * which opens the target after a successful check and turns either kind of failure into display
 * text.
 */
#include "desktop/open_outside.h"

#include "service/links.h"
#include "service/markdown_file.h"

namespace commands::files {
namespace {

// The check has already run when this is entered; `checked` carries its outcome, and an error
// there returns before the launcher is touched.
std::expected<void, std::string> open_checked(opener::Launcher& launcher, std::string_view target,
                                              service::ServiceResult<void> checked) {
  if (!checked)
    return std::unexpected(checked.error().display());
  if (auto opened = launcher.open(target); !opened)
    return std::unexpected(opened.error().display());
  return {};
}

}  // namespace

std::expected<void, std::string> open_markdown_file(opener::Launcher& launcher,
                                                    std::string_view path) {
  return open_checked(launcher, path, service::files::check_markdown_path(path));
}

std::expected<void, std::string> open_link(opener::Launcher& launcher, std::string_view url) {
  return open_checked(launcher, url, service::files::check_link(url));
}

}  // namespace commands::files
