/*
 * Builds tables from system files held in memory and checks what lookups return, which paths were
 * asked for and in what order. Each of the table tests sets up FakeFiles, builds once and then
 * compares a list of extensions, where nullopt stands for no entry. A further test calls
 * set_extension_type directly on fresh tables. The last one goes through the process-wide table
 * and so reads this machine's own files, which limits what it can expect.
 */
#include "json/media_type.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gocompat::mime {
namespace {

// System files held in memory; any path not listed cannot be read.
struct FakeFiles {
  std::map<std::string, std::string> content;
  // Paths in the order asked for, failed ones included; it is never cleared, so a second build
  // would add to the first one's list.
  std::vector<std::string> tried;

  MediaTypeTable build() {
    return build_table(default_system_files(), [this](const std::string& path) {
      tried.push_back(path);
      auto it = content.find(path);
      return it == content.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
  }
};

using Expect = std::pair<std::string_view, std::optional<std::string_view>>;

void expect_lookups(const MediaTypeTable& table, std::initializer_list<Expect> cases) {
  for (const auto& [extension, want] : cases) {
    const auto got = lookup(table, extension);
    if (want) {
      EXPECT_EQ(got, std::optional<std::string>(*want)) << extension;
    } else {
      EXPECT_EQ(got, std::nullopt) << extension << " gave " << got.value_or("");
    }
  }
}

TEST(MediaTypes, BuiltInTableAlone) {
  FakeFiles files;
  const MediaTypeTable table = files.build();
  // Sixty-four entries for sixty-four rows also shows that no extension is listed twice, since
  // emplace would drop a repeat.
  EXPECT_EQ(table.by_extension.size(), 64u);
  expect_lookups(table, {
                            {".png", "image/png"},
                            {".PNG", "image/png"},
                            {".Png", "image/png"},
                            {"png", std::nullopt},
                            {"", std::nullopt},
                            {".", std::nullopt},
                            {".txt", "text/plain; charset=utf-8"},
                            {".xyz", std::nullopt},
                            {".JPG", "image/jpeg"},
                            {".docx",
                             "application/vnd.openxmlformats-officedocument."
                             "wordprocessingml.document"},
                            {".webm", "audio/webm"},
                            {".zip", "application/zip"},
                        });
  // Every path was tried, globs2 lists first.
  EXPECT_EQ(files.tried,
            (std::vector<std::string>{"/usr/local/share/mime/globs2", "/usr/share/mime/globs2",
                                      "/etc/mime.types", "/etc/apache2/mime.types",
                                      "/etc/apache/mime.types", "/etc/httpd/conf/mime.types"}));
}

TEST(MediaTypes, Globs2Lines) {
  FakeFiles files;
  // The first globs2 path is left unreadable, so this one is reached second. The text ends without
  // a line feed, which checks that the last line still counts.
  files.content["/usr/share/mime/globs2"] =
      "# comment line\n"
      "50:image/x-other:*.png\n"  // a built-in row wins
      "50:text/x-c:*.[ch]\n"      // glob characters
      "50:text/x-y:*.y*\n"
      "50:text/x-z:*.z\n"
      "50:text/X-Upper:*.up:cs\n"  // a further field is ignored
      "50:application/x-first:*.dup\n"
      "50:application/x-second:*.dup\n"  // an earlier line wins
      ":application/x-noweight:*.nw\n"
      "#50:application/x-hash:*.hw\n"
      "50:application/x-short:*.\n"
      "50:application/x-nostar:.ns\n"
      "50:application/x-two:\n"
      "50:application/x-crlf:*.crlf\r\n"
      "50:application/x-bad\xff:*.bad\n"  // not UTF-8: the line is skipped
      "50:bad type:*.bt\n"                // not a media type: ignored
      "50:application/x-mixed:*.MiX";
  const MediaTypeTable table = files.build();
  // ".MiX" is found as written, while ".mix" and ".MIX" are absent from the exact-case map and
  // answered through the lower-case key ".mix".
  expect_lookups(table, {
                            {".png", "image/png"},
                            {".c", std::nullopt},
                            {".[ch]", std::nullopt},
                            {".y", std::nullopt},
                            {".z", "text/x-z; charset=utf-8"},
                            {".up", "text/x-upper; charset=utf-8"},
                            {".dup", "application/x-first"},
                            {".nw", std::nullopt},
                            {".hw", std::nullopt},
                            {".", std::nullopt},
                            {".ns", std::nullopt},
                            {".crlf", "application/x-crlf"},
                            {".bad", std::nullopt},
                            {".bt", std::nullopt},
                            {".MiX", "application/x-mixed"},
                            {".mix", "application/x-mixed"},
                            {".MIX", "application/x-mixed"},
                        });
  // The mime.types lists are not read once a globs2 file was.
  EXPECT_EQ(files.tried,
            (std::vector<std::string>{"/usr/local/share/mime/globs2", "/usr/share/mime/globs2"}));
}

TEST(MediaTypes, FirstReadableGlobs2FileOnly) {
  FakeFiles files;
  // Three lists could each give an entry, but only the first is read: ".shr" and ".mt" stay
  // unknown.
  files.content["/usr/local/share/mime/globs2"] = "50:application/x-local:*.loc\n";
  files.content["/usr/share/mime/globs2"] = "50:application/x-shared:*.shr\n";
  files.content["/etc/mime.types"] = "application/x-mt mt\n";
  const MediaTypeTable table = files.build();
  expect_lookups(table,
                 {{".loc", "application/x-local"}, {".shr", std::nullopt}, {".mt", std::nullopt}});
}

TEST(MediaTypes, MimeTypesLines) {
  FakeFiles files;
  // In the line with a parameter the first field is "text/plain;", and the semicolon is no token
  // character, so neither of the two following fields is stored. For "pn1 # pn2" reading stops at
  // the lone hash sign.
  files.content["/etc/mime.types"] =
      "# a comment\n"
      "image/x-mine png\n"  // replaces a built-in row
      "text/Markdown md markdown\n"
      "TEXT/X foo\n"
      "text/plain; charset=latin1 lat\n"  // a parameter: nothing stored
      "image/png pn1 # pn2\n"
      "image/x-icon\tico\t\tcur  \n"
      "application/x-crlf crlf\r\n"
      "lonely\n"
      "application/x-uni\xC2\xA0uni\n"  // a no-break space separates too
      "application/x-later later\n";
  // This path comes after /etc/mime.types in the default order, so its type for "later" replaces
  // the earlier one.
  files.content["/etc/apache/mime.types"] = "application/x-replaced later\n";
  const MediaTypeTable table = files.build();
  // ".PNG" changes along with ".png" because each stored entry writes both maps. "TEXT/X" keeps
  // its case and gets no charset, as the comparison with "text" is case-sensitive.
  expect_lookups(table, {
                            {".png", "image/x-mine"},
                            {".PNG", "image/x-mine"},
                            {".md", "text/markdown; charset=utf-8"},
                            {".markdown", "text/markdown; charset=utf-8"},
                            {".foo", "TEXT/X"},
                            {".lat", std::nullopt},
                            {".pn1", "image/png"},
                            {".pn2", std::nullopt},
                            {".ico", "image/x-icon"},
                            {".cur", "image/x-icon"},
                            {".crlf", "application/x-crlf"},
                            {".uni", "application/x-uni"},
                            {".later", "application/x-replaced"},
                        });
  // Two globs2 paths failed, then all four mime.types paths were asked for, though only two of
  // them exist here.
  EXPECT_EQ(files.tried.size(), 6u);
}

TEST(SetExtensionType, MediaTypeValidity) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"application/x-a", "application/x-a"},
      {"text/HTML", "text/html; charset=utf-8"},
      {"Text/HTML", "Text/HTML"},  // only exactly "text" is a text type here
      {"a/b!#$%&'*+-.^_`|~", "a/b!#$%&'*+-.^_`|~"},
      {"a/b/c", std::nullopt},
      {"/b", std::nullopt},
      {"a/", std::nullopt},
      {"ab", std::nullopt},
      {"a /b", std::nullopt},
      {"a/b;c=d", std::nullopt},
      {"a/b=", std::nullopt},
      {"a(b)/c", std::nullopt},
      {"a/b\x7f", std::nullopt},
      {"a/\xC3\xA9", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [media_type, want] : cases) {
    // A fresh table for each case lets the empty checks below prove that a refused type wrote to
    // neither map.
    MediaTypeTable table;
    set_extension_type(table, ".Ext", media_type);
    if (want) {
      // operator[] adds an empty string for a missing key, so a failed store shows up as a
      // mismatch; the two keys differ in case to tell the maps apart.
      EXPECT_EQ(table.by_extension[".Ext"], *want) << media_type;
      EXPECT_EQ(table.by_lower_extension[".ext"], *want) << media_type;
    } else {
      EXPECT_TRUE(table.by_extension.empty()) << media_type;
      EXPECT_TRUE(table.by_lower_extension.empty()) << media_type;
    }
  }
}

TEST(TypeByExtension, ProcessTableServesConcurrentFirstCallers) {
  // Whatever this machine's system files say, the built-in rows for these
  // come first in the exact-case map.
  std::vector<std::optional<std::string>> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Each thread writes its own element and the vector keeps its size, so no lock is needed; i is
    // captured by value because the loop goes on changing it.
    threads.emplace_back([&seen, i] { seen[i] = type_by_extension(".png"); });
  }
  for (auto& t : threads) {
    t.join();
  }
  for (const auto& s : seen) {
    EXPECT_EQ(s, std::optional<std::string>("image/png"));
  }
  // Both loaders and the built-in rows make keys that begin with a full stop, so these two stay
  // unknown whatever the system files hold.
  EXPECT_EQ(type_by_extension("png"), std::nullopt);
  EXPECT_EQ(type_by_extension(""), std::nullopt);
}

}  // namespace
}  // namespace gocompat::mime
