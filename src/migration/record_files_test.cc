/*
 * Checks the record file helpers against real files in temporary folders, along with the settings
 * path comparison and the wording of migration errors. The write tests look past the returned
 * result to the whole folder, because a leftover temporary or a file changed in place would not
 * show in the result. Expected texts and messages are compared exactly, so a change in the stored
 * form or in an error's wording fails here.
 */
#include "migration/record_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "migration/data_paths.h"
#include "migration/test_fixtures.h"

namespace migration {
namespace {

using store::testing::TempFolder;
using testing::Files;
using testing::files_below;
using testing::lay_out;

TEST(IsSettingsFile, Cases) {
  struct Case {
    std::string_view data_dir;
    std::optional<std::string> settings;
    std::string_view relative;
    bool expected;
  };
  // The data folder is compared after its separators are evened out: a trailing slash, a doubled
  // slash and backslashes all still match. Letter case counts, and so does the leading slash. The
  // relative name gets no such treatment, so "./settings.json" is refused although it would lead
  // to the same file. Without a settings path nothing matches.
  const Case cases[] = {
      {"/home/u/app", "/home/u/app/settings.json", "settings.json", true},
      {"/home/u/app/", "/home/u/app/settings.json", "settings.json", true},
      {"\\home\\u\\app", "/home/u/app/settings.json", "settings.json", true},
      {"/home/u//app", "/home/u/app/settings.json", "settings.json", true},
      {"/home/u/App", "/home/u/app/settings.json", "settings.json", false},
      {"/home/u/app", "/home/u/app/settings.json", "Settings.json", false},
      {"/home/u/app", "/home/u/app/settings.json", "tasks/settings.json", false},
      {"/home/u/app", "/home/u/app/settings.json", "./settings.json", false},
      {"/home/u/app", "/home/u/app/settings.json", "", false},
      {"/home/u/data", "/home/u/app/settings.json", "settings.json", false},
      {"home/u/app", "/home/u/app/settings.json", "settings.json", false},
      {"/home/u/app", std::nullopt, "settings.json", false},
  };
  for (const Case& c : cases) {
    DataPaths paths{std::string(c.data_dir), c.settings};
    EXPECT_EQ(is_settings_file(paths, c.relative), c.expected) << c.data_dir << " | " << c.relative;
  }
}

// The three kinds of cause share one layout, the path, a colon and the cause. Only the system
// error adds its number, here 2 for ENOENT.
TEST(MigrationErrorText, PathThenCause) {
  EXPECT_EQ(
      MigrationError::io("/d/tasks", std::error_code(ENOENT, std::system_category())).display(),
      "/d/tasks: No such file or directory (os error 2)");
  EXPECT_EQ(steps::null_file_error("/d/tasks/a.json").display(),
            "/d/tasks/a.json: the file holds null");
  EXPECT_EQ(MigrationError::decode("/d/x.json", gocompat::json::JsonError::too_deep()).display(),
            "/d/x.json: JSON nested too deeply");
}

TEST(RecordFiles, WriteThenReadBack) {
  TempFolder dir;
  std::string path = dir / "a.json";
  ASSERT_TRUE(steps::write_json_object(path, std::nullopt).has_value());
  EXPECT_EQ(store::testing::file_text(path), "null");
  auto absent = steps::read_json_object(path);
  // The read succeeds and yields no object; a null file isn't a failure at this level.
  ASSERT_TRUE(absent.has_value());
  EXPECT_FALSE(absent->has_value());

  JsonObject object;
  // "z" is set before "a", yet the text below starts with "a": the stored order is by key, not by
  // insertion.
  object["z"] = gocompat::json::GoAny(1.5);
  object["a"] = gocompat::json::GoAny("t");
  ASSERT_TRUE(steps::write_json_object(path, object).has_value());
  EXPECT_EQ(store::testing::file_text(path), "{\n  \"a\": \"t\",\n  \"z\": 1.5\n}");
  EXPECT_EQ(steps::read_json_object(path).value(), object);
  // The rewrite went through a temporary file beside the record that is gone afterwards.
  EXPECT_EQ(files_below(dir.path()).size(), 1u);
}

TEST(RecordFiles, FailedRenameLeavesNoTemporaryBehind) {
  // The rename over a folder of the record's name fails after the temporary file was written;
  // that temporary must not stay to be archived or counted as data later.
  TempFolder dir;
  // Laying out a file below tasks/a.json makes that name a folder, which a plain file can't be
  // renamed over.
  lay_out(dir.path(), {{"tasks/a.json/inner", "x"}});
  auto written = steps::write_json_object(dir / "tasks/a.json", JsonObject{});
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(written.error().is<MigrationError::Io>());
  // The error names the record, not the temporary that took part in the failed rename.
  EXPECT_EQ(written.error().path, dir / "tasks/a.json");
  EXPECT_EQ(files_below(dir.path()), (Files{{"tasks/a.json/inner", "x"}}));
}

TEST(RecordFiles, RewriteReplacesTheFileRatherThanWritingIntoIt) {
  // A second name for the old file keeps the old bytes: the record was replaced by a new file
  // renamed over it, never cut and rewritten in place.
  TempFolder dir;
  lay_out(dir.path(), {{"a.json", "{\"old\": true}"}});
  // Both names now share one file, so writing in place would change what old-name shows.
  ASSERT_EQ(::link((dir / "a.json").c_str(), (dir / "old-name").c_str()), 0);
  ASSERT_TRUE(steps::write_json_object(dir / "a.json", JsonObject{}).has_value());
  EXPECT_EQ(files_below(dir.path()), (Files{{"a.json", "{}"}, {"old-name", "{\"old\": true}"}}));
}

TEST(RecordFiles, ReadFailures) {
  TempFolder dir;
  lay_out(dir.path(), {{"list.json", "[1]"}, {"bad.json", "{"}});
  struct Case {
    std::string name;
    std::string expected;
  };
  // The first two fail in decoding and the third in reading. For "{" the parser has used one byte
  // when the text ends where a key should start, hence byte 1.
  const Case cases[] = {
      {"list.json", "cannot read array into map"},
      {"bad.json", "invalid JSON at byte 1: expected a string key"},
      {"missing.json", "No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    auto read = steps::read_json_object(dir / c.name);
    ASSERT_FALSE(read.has_value()) << c.name;
    EXPECT_EQ(read.error().display(), dir / c.name + ": " + c.expected);
  }
}

TEST(RecordFiles, ListJsonFiles) {
  TempFolder dir;
  // b.json is laid out before a.json to show that the result is sorted. The other entries each
  // break one rule: a leading dot, an ending in capitals, a further ending after .json, and a
  // folder whose own name ends in .json.
  lay_out(dir.path(), {{"t/b.json", "{}"},
                       {"t/a.json", "{}"},
                       {"t/.hidden.json", "{}"},
                       {"t/c.JSON", "{}"},
                       {"t/d.json.tmp", "{}"},
                       {"t/sub.json/x.json", "{}"}});
  auto listed = steps::list_json_files(dir / "t");
  ASSERT_TRUE(listed.has_value());
  ASSERT_TRUE(listed->has_value());
  EXPECT_EQ(**listed, (std::vector<std::string>{dir / "t/a.json", dir / "t/b.json"}));

  auto missing = steps::list_json_files(dir / "none");
  // A missing folder is a success without a list, which differs from an existing folder with an
  // empty list.
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());
}

TEST(RecordFiles, StringField) {
  JsonObject o;
  o["t"] = gocompat::json::GoAny("x");
  o["n"] = gocompat::json::GoAny(1.0);
  o["z"] = gocompat::json::GoAny();
  // Both overloads are called. A number, a null, a missing key and an absent object all fall back
  // to "", and the number isn't turned into text.
  EXPECT_EQ(steps::string_field(std::optional<JsonObject>(o), "t"), "x");
  EXPECT_EQ(steps::string_field(o, "n"), "");
  EXPECT_EQ(steps::string_field(o, "z"), "");
  EXPECT_EQ(steps::string_field(o, "missing"), "");
  EXPECT_EQ(steps::string_field(std::optional<JsonObject>(), "t"), "");
}

}  // namespace
}  // namespace migration
