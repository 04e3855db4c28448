/*
 * Runs the pickers and the host against a runner that stores each request and returns a preset
 * answer, so those tests open no dialog. One test checks what is asked for, with and without a
 * parent window, and the next checks that answers pass through unaltered. The last test uses the
 * default runner in an environment with no display and expects the error text.
 */
#include "desktop/gtk_dialog_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace commands::files {
namespace {

using platform::ChooserAction;
using platform::ChooserFilter;
using platform::ChooserResult;
using platform::FileChooserRequest;
using TextAnswer = std::expected<std::string, std::string>;

// Records the chooser requests and answers each with `answer`.
struct RecordingRunner {
  std::vector<FileChooserRequest> requests;
  // The first test leaves this at its default, because it looks at the requests and discards the
  // answers.
  ChooserResult answer;

  // The lambda holds a pointer to this recorder, so the recorder must not move and must outlive
  // the host. The tests declare it before the host, which means it is destroyed after it.
  GtkDialogHost host() {
    return GtkDialogHost([this](FileChooserRequest request) {
      requests.push_back(std::move(request));
      return answer;
    });
  }
};

TEST(GtkDialogHost, EachPickerAsksForItsDialog) {
  // Never shown: the recording runner only compares the pointer.
  auto* window = reinterpret_cast<GtkWindow*>(0x1000);
  // Written out by hand instead of built with chooser_filter, so a mistake in that function shows
  // up as a mismatch.
  const ChooserFilter markdown{"Markdown", {"*.md", "*.MD", "*.markdown", "*.MARKDOWN"}};
  const ChooserFilter images{"Images", {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.webp", "*.svg"}};
  struct Case {
    const char* name;
    std::function<void(DialogHost&)> pick;
    std::string title;
    ChooserAction action;
    std::vector<ChooserFilter> filters;
  };
  const std::vector<Case> cases = {
      {"data folder",
       [](DialogHost& h) { (void)pick_data_folder(h); },
       "Select data directory",
       ChooserAction::SelectFolder,
       {}},
      {"backups folder",
       [](DialogHost& h) { (void)pick_backups_folder(h); },
       "Select backups folder",
       ChooserAction::SelectFolder,
       {}},
      {"markdown file",
       [](DialogHost& h) { (void)pick_markdown_file(h); },
       "Link a markdown file",
       ChooserAction::OpenFile,
       {markdown}},
      {"project image",
       [](DialogHost& h) { (void)pick_project_image(h); },
       "Choose project image",
       ChooserAction::OpenFile,
       {images}},
      {"attachment",
       [](DialogHost& h) { (void)pick_attachment_file(h); },
       "Choose file to attach",
       ChooserAction::OpenFile,
       {}},
      {"filter without extensions",
       [](DialogHost& h) {
         (void)h.open_file("Nothing", FileFilter{"None", {}});
       },
       "Nothing",
       ChooserAction::OpenFile,
       {{"None", {}}}},
  };
  // A new recorder and host for each combination keep the requests apart, so the count below is
  // exactly one and no parent carries over from an earlier case.
  for (bool with_parent : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (with_parent ? ", with a parent" : ""));
      RecordingRunner runner;
      GtkDialogHost host = runner.host();
      if (with_parent) {
        host.set_parent(window);
      }
      c.pick(host);
      // Must stop the test on failure, since the next line would read past the end of an empty
      // vector.
      ASSERT_EQ(runner.requests.size(), 1u);
      const FileChooserRequest& request = runner.requests[0];
      EXPECT_EQ(request.title, c.title);
      EXPECT_EQ(request.action, c.action);
      EXPECT_EQ(request.filters, c.filters);
      EXPECT_EQ(request.parent, with_parent ? window : nullptr);
      EXPECT_FALSE(request.on_shown);
    }
  }
}

TEST(GtkDialogHost, AnswersComeBackUnchanged) {
  // The three outcomes of a dialog: a path, a cancel and an error. The path holds the byte 0xff,
  // which is not valid UTF-8, so a conversion inside the host would be noticed.
  const ChooserResult answers[] = {
      ChooserResult(std::string("/home/u/not-utf8-\xff.md")),
      ChooserResult(std::nullopt),
      ChooserResult(std::unexpected(std::string("not a file on this computer: sftp://h/x"))),
  };
  for (const ChooserResult& answer : answers) {
    RecordingRunner runner;
    runner.answer = answer;
    GtkDialogHost host = runner.host();
    EXPECT_EQ(host.open_file("t", std::nullopt), answer);
    EXPECT_EQ(host.choose_folder("t"), answer);
  }
}

TEST(GtkDialogHost, WithoutADisplayEveryPickerAnswersTheError) {
  // GTK finds its display through these two variables. The memory backend keeps GSettings away
  // from the desktop's stored settings.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("GSETTINGS_BACKEND", "memory", 1);
  const std::string error = "the file dialog cannot be shown: no display";
  GtkDialogHost host;
  EXPECT_EQ(host.open_file("Choose file to attach", std::nullopt),
            ChooserResult(std::unexpected(error)));
  // These two pickers answer plain text instead of an optional path, hence the other result type;
  // the error must survive that conversion unchanged.
  EXPECT_EQ(pick_markdown_file(host), TextAnswer(std::unexpected(error)));
  EXPECT_EQ(pick_data_folder(host), TextAnswer(std::unexpected(error)));
}

}  // namespace
}  // namespace commands::files
