/*
 * Runs the path functions over tables of literal inputs, in most cases checking each input under
 * both flavours so that the differences between them stay visible. Joining and cleaning take no
 * flavour and have one expected text per row. Failure messages print the input, or for joins the
 * number of elements, to identify the row.
 */
#include "json/path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gocompat::filepath {
namespace {

constexpr Flavour W = Flavour::Windows;
constexpr Flavour S = Flavour::Slash;

TEST(JoinSlash, Table) {
  struct Case {
    std::vector<std::string_view> elements;
    std::string want;
  };
  // Surplus ".." pieces depend on the root: "/data/p1/../../../etc" drops the third one and gives
  // "/etc", while "data/../.." keeps one and gives "..".
  const Case cases[] = {
      {{}, ""},
      {{"", ""}, ""},
      {{"a", "", "b"}, "a/b"},
      {{"a/", "/b"}, "a/b"},
      {{"/", "x"}, "/x"},
      {{"a", "../b"}, "b"},
      {{".", "."}, "."},
      {{"C:\\data", "tasks", "1.json"}, "C:\\data/tasks/1.json"},
      {{"/data", "p1", "..", "..", "..", "etc"}, "/etc"},
      {{"data", "..", ".."}, ".."},
      // Backslashes, colons and bytes that are not UTF-8 pass through.
      {{"C:\\a\\..\\b", "x\xff"}, "C:\\a\\..\\b/x\xff"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(join_slash(std::span<const std::string_view>(c.elements)), c.want)
        << "elements: " << c.elements.size();
  }
  // A braced list selects the initializer_list overload, which the table above does not reach.
  EXPECT_EQ(join_slash({"/data", "project-1", "tasks", "t.json"}), "/data/project-1/tasks/t.json");
}

TEST(CleanSlash, Table) {
  // Only the slash separates here, so "//srv/share" loses a leading slash instead of being kept as
  // a share, and the ".." in "C:\x\.." is part of an ordinary piece.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a/b/../../..", ".."},
      {"/../a", "/a"},
      {"../../a", "../../a"},
      {"a/./b/", "a/b"},
      {"//srv/share", "/srv/share"},
      {"", "."},
      {"/", "/"},
      {"///", "/"},
      {"./", "."},
      {"a/..", "."},
      {"/a/..", "/"},
      {"../a/../..", "../.."},
      {"a//b", "a/b"},
      {"...", "..."},
      {"a/../../b", "../b"},
      {"C:\\x\\..", "C:\\x\\.."},
  };
  for (const auto& [path, want] : cases) {
    EXPECT_EQ(clean_slash(path), want) << path;
  }
}

// One input with its expected result in each flavour. FoldCase uses it too, and there `path` holds
// arbitrary bytes.
struct FlavouredCase {
  std::string_view path;
  std::string_view windows;
  std::string_view slash;
};

TEST(Ext, Table) {
  // In "a.b\c" the Windows flavour sees a last element "c" without a full stop, while for Slash
  // the backslash is an ordinary byte and the suffix is ".b\c". A full stop in a parent folder, as
  // in "a.b/c", never counts.
  const FlavouredCase cases[] = {
      {"a/b.tar.gz", ".gz", ".gz"},
      {"a.b/c", "", ""},
      {"file.", ".", "."},
      {".profile", ".profile", ".profile"},
      {"a.b\\c", "", ".b\\c"},
      {"", "", ""},
      {"noext", "", ""},
      {"C:photo.JPG", ".JPG", ".JPG"},
      {"dir.d/", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ext(W, c.path), c.windows) << c.path;
    EXPECT_EQ(ext(S, c.path), c.slash) << c.path;
  }
  EXPECT_EQ(ext_windows("x\\y.md"), ".md");
}

TEST(Base, Table) {
  // Volume names exist only in the Windows flavour, so "C:" reduces to a lone separator there but
  // is a plain name for Slash; likewise "C:a" gives "a" or stays whole.
  const FlavouredCase cases[] = {
      {"", ".", "."},
      {"a/b/", "b", "b"},
      {"C:", "\\", "C:"},
      {"C:\\", "\\", "C:\\"},
      {"///", "\\", "/"},
      {"C:a", "a", "C:a"},
      {"a\\b", "b", "a\\b"},
      {"\\\\host\\share", "\\", "\\\\host\\share"},
      {"\\\\host\\share\\file.txt", "file.txt", "\\\\host\\share\\file.txt"},
      {"/home/u/a.md", "a.md", "a.md"},
      {"name.zip", "name.zip", "name.zip"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base(W, c.path), c.windows) << c.path;
    EXPECT_EQ(base(S, c.path), c.slash) << c.path;
  }
  EXPECT_EQ(base_windows("C:\\Users\\me\\Photo.png"), "Photo.png");
}

TEST(TrimEndSeparators, Table) {
  // Slash stops at the first backslash from the end, so "a/\/" loses one byte there and three
  // under Windows.
  const FlavouredCase cases[] = {
      {"a/\\/", "a", "a/\\"},
      {"//", "", ""},
      {"a", "a", "a"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_end_separators(W, c.path), c.windows) << c.path;
    EXPECT_EQ(trim_end_separators(S, c.path), c.slash) << c.path;
  }
}

TEST(VolumeNameLen, Table) {
  // In the row with an empty host, the host search stops at once at index 2 and the share runs
  // from 3 up to the separator at 8. The two separators of a share may be of either kind, as
  // "\/host\share/x" shows.
  const std::pair<std::string_view, std::size_t> windows[] = {
      {"C:\\x", 2},
      {"1:", 2},
      {"\\\\host\\share\\x", 12},
      {"\\\\host", 6},
      {"\\\\host\\", 7},
      {"//host/share", 12},
      {"\\/host\\share/x", 12},
      {"\\\\", 2},
      {"\\\\\\share\\x", 8},  // three separators: an empty host
      {"/x", 0},
      {"C", 0},
      {"", 0},
      {"ab:", 0},
  };
  for (const auto& [path, want] : windows) {
    EXPECT_EQ(volume_name_len(W, path), want) << path;
    // The same inputs must give 0 for Slash, even those that begin with a drive or a share.
    EXPECT_EQ(volume_name_len(S, path), 0u) << path;
  }
}

TEST(IsAbs, Table) {
  struct Case {
    std::string_view path;
    bool windows;
    bool slash;
  };
  // Under Windows a single leading separator is not enough, since "\x" and "/x" name no volume.
  // Two leading separators make "//x" absolute in both flavours.
  const Case cases[] = {
      {"C:\\x", true, false}, {"C:/x", true, false},         {"C:x", false, false},
      {"C:", false, false},   {"\\x", false, false},         {"\\\\host\\share", true, false},
      {"/x", false, true},    {"/home/u/a.md", false, true}, {"//x", true, true},
      {"", false, false},     {"a/b", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_abs(W, c.path), c.windows) << c.path;
    EXPECT_EQ(is_abs(S, c.path), c.slash) << c.path;
  }
}

TEST(IsValidFileName, WindowsRules) {
  // The NUL row passes its length because a string_view built from a literal alone ends at the
  // first NUL. The DEL row is split in two literals, as "\x7fb" would be read as one longer hex
  // escape.
  const std::pair<std::string_view, bool> cases[] = {
      {"report.zip", true},
      {"", true},
      {"a:b", false},
      {"name.", false},
      {"name ", false},
      {"a\tb", false},
      {std::string_view("a\0b", 3), false},
      {"a\x7f"
       "b",
       true},  // DEL is not a control character here
      {"caf\xC3\xA9.zip", true},
      {"a<b", false},
      {"a>b", false},
      {"a\"b", false},
      {"a/b", false},
      {"a\\b", false},
      {"a|b", false},
      {"a?b", false},
      {"a*b", false},
      {"con", false},
      {"Con .txt", false},
      {"con .log", false},
      {"COM1.zip", false},
      {"lpt9", false},
      {"LPT\xC2\xB9", false},
      {"com\xC2\xB3.txt", false},
      {"NUL.tar.gz", false},
      {"AUX", false},
      {"prn", false},
      {"CONIN$", false},
      {"conout$.x", false},
      {"COM0", true},
      {"COM10", true},
      {"LPT", true},
      {"LPT\xC2\xB4", true},
      {"CONSOLE", true},
      {"xcon", true},
      {".hidden", true},
  };
  for (const auto& [name, want] : cases) {
    // The empty name counts as valid here, so a caller that needs a name has to test for that
    // itself.
    EXPECT_EQ(is_valid_file_name(W, name), want) << name;
    EXPECT_TRUE(is_valid_file_name(S, name)) << name;
  }
}

TEST(IsPlainElement, Table) {
  struct Case {
    std::string_view name;
    bool windows;
    bool slash;
  };
  // "..." is a plain element because only the exact names "." and ".." are refused;
  // is_valid_file_name would reject it under Windows for its final full stop.
  const Case cases[] = {
      {"a:b", false, true},
      {"a\\b", false, true},
      {"a/b", false, false},
      {"", false, false},
      {".", false, false},
      {"..", false, false},
      {"...", true, true},
      {"0b3c4e1a-8d1f-4c2e-9b7a-2f0e6d5c4b3a", true, true},
      {".hidden", true, true},
      // A NUL would cut the path short at the system call: "tasks\0" would
      // name the whole tasks folder.
      {std::string_view("tasks\0", 6), false, false},
      {std::string_view("\0", 1), false, false},
      {"a\nb", false, false},
      {"a\x1f", false, false},
      {"a\x7f", true, true},
      {"con", true, true},  // device names are is_valid_file_name's concern
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_plain_element(W, c.name), c.windows) << c.name;
    EXPECT_EQ(is_plain_element(S, c.name), c.slash) << c.name;
  }
}

TEST(FoldCase, Table) {
  // The sharp s stays because its full upper case is two letters, "SS". A lone 0xE9 at the end of
  // the text is an incomplete UTF-8 sequence, which sends the whole text down the a-z path.
  const FlavouredCase cases[] = {
      {"stra\xC3\x9F"
       "e.zip",
       "STRA\xC3\x9F"
       "E.ZIP",
       "stra\xC3\x9F"
       "e.zip"},
      {"caf\xC3\xA9", "CAF\xC3\x89", "caf\xC3\xA9"},
      {"\xCF\x83\xCE\xB1", "\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},  // Greek letters
      // Not valid UTF-8: only a-z change, the é of Latin-1 stays.
      {"caf\xE9", "CAF\xE9", "caf\xE9"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fold_case(W, c.path), c.windows) << c.path;
    // Slash must return the input unchanged, as names compare exactly there.
    EXPECT_EQ(fold_case(S, c.path), c.slash) << c.path;
  }
}

}  // namespace
}  // namespace gocompat::filepath
