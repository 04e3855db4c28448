/*
 * Runs the real path and link checks against a launcher that notes what it is asked to open and
 * starts no program. A table pairs targets with either an exact hand-over or the beginning of a
 * refusal, using files in a temporary directory. A second launcher that fails on request then
 * shows how opener errors are worded.
 */
#include "desktop/open_outside.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace commands::files {
namespace {

namespace fs = std::filesystem;

class RecordingLauncher final : public opener::Launcher {
 public:
  opener::OpenResult open(std::string_view target) override {
    // Noted before the failure branch, so an attempt that fails is still counted as an attempt.
    opened.emplace_back(target);
    if (fail)
      return std::unexpected(opener::OpenError{
          std::string(target),
          opener::OpenError::Spawn{std::make_error_code(std::errc::permission_denied)}});
    return {};
  }
  std::vector<std::string> opened;
  bool fail = false;
};

using Body = std::function<std::expected<void, std::string>(opener::Launcher&, std::string_view)>;

struct Case {
  std::string name;
  Body body;
  std::string target;
  bool opens;
  std::string refusal_start;  // for refusals: how the text begins
};

TEST(OpenOutsideTest, OpensExactlyWhatTheServicesAcceptAndNothingElse) {
  // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not a
  // string literal.
  char pattern[] = "/tmp/open-outside-test-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  std::ofstream(dir / "Notes File.MD") << "# notes";
  std::ofstream(dir / "notes.txt") << "x";
  // A directory with a markdown extension, so the refusal has to come from the file type and not
  // from the name.
  fs::create_directory(dir / "folder.md");

  // Storing both functions as the same std::function type lets one table drive them.
  const Body markdown = open_markdown_file;
  const Body link = open_link;
  const std::vector<Case> cases = {
      {"markdown file", markdown, (dir / "Notes File.MD").string(), true, ""},
      {"relative path", markdown, "Notes File.MD", false, "the link is not a full path: "},
      {"not markdown", markdown, (dir / "notes.txt").string(), false, "not a markdown file: "},
      {"missing", markdown, (dir / "gone.md").string(), false, "file not found: "},
      {"folder", markdown, (dir / "folder.md").string(), false, "not a regular file: "},
      {"web link as given", link, "HTTPS://example.com/a b", true, ""},
      {"mail draft", link, "mailto:me@example.com?subject=Hi", true, ""},
      {"other scheme", link, "file:///etc/passwd", false,
       "only web and mail links open outside the app: "},
      {"mail link with more than a draft", link, "mailto:a@b.c?attach=/etc/passwd", false,
       "a mail link may only fill in a draft, not "},
  };
  for (const auto& c : cases) {
    RecordingLauncher launcher;
    const auto result = c.body(launcher, c.target);
    if (c.opens) {
      // The streamed message is evaluated only when the expectation fails, so error() is not
      // called on a result that holds a value.
      EXPECT_TRUE(result.has_value()) << c.name << ": " << result.error();
      EXPECT_EQ(launcher.opened, std::vector<std::string>{c.target}) << c.name;
    } else {
      // Ends the test if the target was accepted, because the next line reads error().
      ASSERT_FALSE(result.has_value()) << c.name;
      EXPECT_TRUE(result.error().starts_with(c.refusal_start)) << c.name << ": " << result.error();
      EXPECT_TRUE(launcher.opened.empty()) << c.name;
    }
  }

  // Both targets below pass their checks, so the error text can come only from the launcher:
  // "could not open ", the target, then the system's message.
  RecordingLauncher failing;
  failing.fail = true;
  EXPECT_EQ(open_link(failing, "https://example.com/").error(),
            "could not open https://example.com/: Permission denied");
  EXPECT_EQ(open_markdown_file(failing, (dir / "Notes File.MD").string()).error(),
            "could not open " + (dir / "Notes File.MD").string() + ": Permission denied");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace commands::files
