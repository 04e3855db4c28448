/*
 * Calls each picker with a host that notes the dialog asked for and returns a preset choice. The
 * first test crosses the pickers with a chosen path, a cancel and an error, checking both the
 * request and the answer. The second checks which pickers replace invalid UTF-8 and that the
 * attachment picker keeps the raw bytes.
 */
#include "desktop/pickers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace commands::files {
namespace {

// Records every dialog asked for and answers with a preset choice.
class RecordingHost final : public DialogHost {
 public:
  struct Request {
    std::string kind;  // "file" or "folder"
    std::string title;
    std::optional<FileFilter> filter;
    friend bool operator==(const Request&, const Request&) = default;
  };

  std::expected<std::optional<std::string>, std::string> open_file(
      std::string_view title, const std::optional<FileFilter>& filter) override {
    requests.push_back({"file", std::string(title), filter});
    return answer;
  }
  std::expected<std::optional<std::string>, std::string> choose_folder(
      std::string_view title) override {
    requests.push_back({"folder", std::string(title), std::nullopt});
    return answer;
  }

  // Set this before calling a picker; both dialog kinds return the same value, and reading it does
  // not use it up.
  std::expected<std::optional<std::string>, std::string> answer;
  std::vector<Request> requests;
};

using Answer = std::expected<std::optional<std::string>, std::string>;

// The picker's answer in one text: "path:…", "none" or "error:…".
template <class Result>
std::string describe(const Result& result) {
  // Tested first because the value may be read only when there is no error.
  if (!result)
    return "error:" + result.error();
  // The pickers have two result types, so the branch is chosen at compile time; **result would not
  // compile for a plain string. A cancelled text picker holds "" and therefore gives "path:",
  // while a cancelled optional one gives "none".
  if constexpr (std::is_same_v<typename Result::value_type, std::string>) {
    return "path:" + *result;
  } else {
    return result->has_value() ? "path:" + **result : "none";
  }
}

TEST(PickersTest, EachUseShowsItsTitleAndFilterAndAnswersAsItsCommandNeeds) {
  const FileFilter markdown{"Markdown", {"md", "MD", "markdown", "MARKDOWN"}};
  const FileFilter images{"Images", {"png", "jpg", "jpeg", "gif", "webp", "svg"}};
  EXPECT_EQ(markdown_filter(), markdown);
  EXPECT_EQ(image_filter(), images);

  struct Use {
    std::string name;
    std::function<std::string(DialogHost&)> pick;
    RecordingHost::Request request;
    // What describe gives after a cancel, kept per picker because the two result types show it
    // differently.
    std::string cancelled;
  };
  const std::vector<Use> uses = {
      {"data folder",
       [](DialogHost& h) { return describe(pick_data_folder(h)); },
       {"folder", "Select data directory", std::nullopt},
       "path:"},
      {"backups folder",
       [](DialogHost& h) { return describe(pick_backups_folder(h)); },
       {"folder", "Select backups folder", std::nullopt},
       "path:"},
      {"markdown file",
       [](DialogHost& h) { return describe(pick_markdown_file(h)); },
       {"file", "Link a markdown file", markdown},
       "path:"},
      {"project image",
       [](DialogHost& h) { return describe(pick_project_image(h)); },
       {"file", "Choose project image", images},
       "none"},
      {"attachment",
       [](DialogHost& h) { return describe(pick_attachment_file(h)); },
       {"file", "Choose file to attach", std::nullopt},
       "none"},
  };
  struct Outcome {
    Answer answer;
    // Takes the use as an argument because the expected text after a cancel depends on the picker;
    // the path and error cases ignore it.
    std::function<std::string(const Use&)> expected;
  };
  const std::vector<Outcome> outcomes = {
      {Answer(std::string("/home/me/notes.md")),
       [](const Use&) { return "path:/home/me/notes.md"; }},
      {Answer(std::nullopt), [](const Use& u) { return u.cancelled; }},
      {Answer(std::unexpected(std::string("dialog failed"))),
       [](const Use&) { return "error:dialog failed"; }},
  };
  // Five pickers times three outcomes make fifteen runs. The new host in each one means the
  // request list must hold exactly one entry, so a picker that opened a second dialog would fail.
  for (const auto& use : uses) {
    for (const auto& outcome : outcomes) {
      RecordingHost host;
      host.answer = outcome.answer;
      EXPECT_EQ(use.pick(host), outcome.expected(use)) << use.name;
      EXPECT_EQ(host.requests, std::vector<RecordingHost::Request>{use.request}) << use.name;
    }
  }
}

TEST(PickersTest, PathsThatAreNotUnicodeComeBackAsText) {
  RecordingHost host;
  // The byte 0xe9 would start a three-byte character but is followed by "/", and 0xc3 at the end
  // lacks its second byte. Each is replaced by one U+FFFD, which is EF BF BD in UTF-8, and the "/"
  // and "x" between them survive.
  host.answer = std::string("/home/caf\xe9/x\xc3");
  EXPECT_EQ(pick_markdown_file(host).value(), "/home/caf\xef\xbf\xbd/x\xef\xbf\xbd");
  EXPECT_EQ(pick_data_folder(host).value(), "/home/caf\xef\xbf\xbd/x\xef\xbf\xbd");
  // The file pickers that answer a path keep the system's bytes.
  EXPECT_EQ(pick_attachment_file(host).value(), std::optional<std::string>("/home/caf\xe9/x\xc3"));
}

}  // namespace
}  // namespace commands::files
