// The markdown file and outside link commands.
#include "commands/answer.h"
#include "commands/arguments.h"
#include "desktop/open_outside.h"
#include "desktop/pickers.h"
#include "service/markdown_file.h"

namespace commands::areas {
namespace {

// Reads no argument, since the path comes from the dialog.
Answer pick_markdown_file(const Call& call) {
  return answer(files::pick_markdown_file(call.dialogs));
}

// Calls the service directly instead of a command body, so its error is not yet a text. `answer`
// takes only results whose error is a string, which is why the error is turned into its display
// text here and the contents go straight to `answer_value`.
Answer read_markdown_file(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(path, args.text("path"));
  auto text = service::files::read_markdown_file(path);
  if (!text)
    return std::unexpected(text.error().display());
  return answer_value(*text);
}

Answer open_markdown_file(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(path, args.text("path"));
  return answer(files::open_markdown_file(call.launcher, path));
}

// Takes a URL where `open_markdown_file` takes a path; both go out through the call's launcher.
Answer open_link(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(url, args.text("url"));
  return answer(files::open_link(call.launcher, url));
}

constexpr CommandEntry kRows[] = {
    {"pick_markdown_file", pick_markdown_file},
    {"read_markdown_file", read_markdown_file},
    {"open_markdown_file", open_markdown_file},
    {"open_link", open_link},
};

}  // namespace

std::span<const CommandEntry> files_commands() {
  return kRows;
}

}  // namespace commands::areas
