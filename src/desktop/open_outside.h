#pragma once
// Opening a linked markdown file, or a web or mail link found in content, in
// the desktop's program for it. Which paths and links qualify is the domain
// services' rule; these only refuse first and then hand the text over.

#include <expected>
#include <string>
#include <string_view>

#include "platform/opener.h"

namespace commands::files {

// service::files::check_markdown_path on `path`, then launcher.open(path)
// with exactly the text given. A refusal or an opener failure is answered
// with its display text, and a refused path opens nothing. Does not wait for
// the opened program.
std::expected<void, std::string> open_markdown_file(opener::Launcher& launcher,
                                                    std::string_view path);

// service::files::check_link on `url`, then launcher.open(url) with exactly
// the text given; answers as open_markdown_file does.
std::expected<void, std::string> open_link(opener::Launcher& launcher, std::string_view url);

}  // namespace commands::files
