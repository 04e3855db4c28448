/*
 * Exercises check_markdown_path and read_markdown_file against real files, links, directories and
 * a FIFO, comparing the exact text of the refusals. The fixture gives a test its own directory;
 * the test writes its input there with write() and hands the returned full path to the code under
 * test. One table drives both functions and expects the same answer from them, while the other
 * tests cover the size limit, broken UTF-8 and missing permissions.
 */
#include "service/markdown_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace service::files {
namespace {

namespace fs = std::filesystem;

struct Markdown : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // The process id and the test name keep parallel processes, and the tests within one process,
    // out of each other's directories.
    dir = fs::temp_directory_path() /
          ("markdown_test_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run under the same process id must go first, since mkfifo and
    // create_symlink fail on a name that exists.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string write(const std::string& name, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  }
  std::string at(const std::string& name) { return (dir / name).string(); }
};

TEST_F(Markdown, PathChecks) {
  std::string md = write("notes.md", "# hi");
  std::string upper = write("UP.MarkDown", "x");
  fs::create_directory(dir / "folder.md");
  ASSERT_EQ(::mkfifo(at("pipe.md").c_str(), 0600), 0);
  fs::create_symlink(md, dir / "link.md");
  fs::create_symlink(dir / "folder.md", dir / "dirlink.md");
  fs::create_symlink(dir / "nowhere.md", dir / "dangling.md");
  write("plain.txt", "x");

  struct Case {
    std::string path;
    std::string refusal;  // empty: passes
  };
  // The rows also pin the order of the checks: "noext" is not created, yet it is refused for its
  // extension and not as missing. "plain.txt/x.md" uses a regular file as a directory, so the
  // system answers "Not a directory" instead of reporting a missing file.
  const Case cases[] = {
      {md, ""},
      {upper, ""},
      {at("link.md"), ""},
      {"notes.md", "the link is not a full path: \"notes.md\""},
      {"relative/file.txt", "the link is not a full path: \"relative/file.txt\""},
      {"C:\\notes\\a.md", "the link is not a full path: \"C:\\\\notes\\\\a.md\""},
      {at("plain.txt"), "not a markdown file: plain.txt"},
      {at("noext"), "not a markdown file: noext"},
      {at("missing.md"), "file not found: " + at("missing.md")},
      {at("dangling.md"), "file not found: " + at("dangling.md")},
      {at("plain.txt/x.md"), "cannot read " + at("plain.txt/x.md") + ": Not a directory"},
      {at("folder.md"), "not a regular file: " + at("folder.md")},
      {at("dirlink.md"), "not a regular file: " + at("dirlink.md")},
      {at("pipe.md"), "not a regular file: " + at("pipe.md")},
      {"/dev/null.md", "file not found: /dev/null.md"},
  };
  for (const Case& c : cases) {
    auto checked = check_markdown_path(c.path);
    if (c.refusal.empty()) {
      // The streamed message is evaluated only when the expectation fails, so error() is not
      // called on a result that holds a value.
      EXPECT_TRUE(checked.has_value()) << c.path << ": " << checked.error().display();
    } else {
      ASSERT_FALSE(checked.has_value()) << c.path;
      EXPECT_EQ(checked.error().display(), c.refusal);
    }
    // Reading refuses the same way and never blocks on the FIFO.
    auto read = read_markdown_file(c.path);
    EXPECT_EQ(read.has_value(), c.refusal.empty()) << c.path;
    if (!c.refusal.empty() && !read) {
      EXPECT_EQ(read.error().display(), c.refusal);
    }
  }
}

TEST_F(Markdown, ReadsUpToOneMegabyte) {
  std::string exact(kMarkdownSizeLimit, 'a');
  auto whole = read_markdown_file(write("exact.md", exact));
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(*whole, exact);
  auto larger = read_markdown_file(write("larger.markdown", exact + "b"));
  ASSERT_FALSE(larger.has_value());
  EXPECT_EQ(larger.error().display(), "the file is larger than 1 MB: larger.markdown");
  auto empty = read_markdown_file(write("empty.md", ""));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, "");
}

TEST_F(Markdown, KeepsBytesButRepairsBrokenUtf8) {
  // C3 lacks its continuation byte and FF is not valid anywhere in UTF-8, so each gives one
  // replacement; the byte order mark and the CR LF come through unchanged.
  std::string bytes = "\xEF\xBB\xBFok\r\n\xC3(\xE2\x82z\xFF";
  auto text = read_markdown_file(write("bad.md", bytes));
  ASSERT_TRUE(text.has_value());
  // One replacement per byte of a broken sequence: the cut-short E2 82 gives two.
  EXPECT_EQ(*text, "\xEF\xBB\xBFok\r\n\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBDz\xEF\xBF\xBD");
}

TEST_F(Markdown, UnreadableFile) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "permissions do not bind root";
  std::string path = write("secret.md", "x");
  fs::permissions(path, fs::perms::none);
  auto read = read_markdown_file(path);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().display(), "cannot read " + path + ": Permission denied");
}

}  // namespace
}  // namespace service::files
