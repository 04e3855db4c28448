/*
 * Runs the settings commands against real files in a temporary folder and compares their answers
 * as text. The fixture points the environment at that folder before it asks for the settings
 * location, and the tests pass this location to the commands. answer_of turns a result into JSON
 * or an error line, info_json builds the long text expected from get_info, and run_steps plays a
 * list of calls in order, where a later step sees what an earlier one saved. Two fakes stand in
 * for the folder dialog and the desktop's opener.
 */
#include "commands/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "dto/wire_writer.h"
#include "settings/settings_location.h"
#include "store/test_support.h"

namespace commands::settings {
namespace {

using ::settings::SettingsLocation;
using store::testing::file_text;
using store::testing::path_exists;
using store::testing::put_file;
using store::testing::put_folder;
using store::testing::TempFolder;

// A command's answer as the front end receives it: the JSON text of the value, or "error: " and
// the error's text.
template <class T>
std::string answer_of(const CommandResult<T>& result) {
  // The error's text is not quoted as JSON, so expected errors contain plain quotation marks where
  // JSON answers have escaped ones.
  if (!result)
    return "error: " + result.error();
  std::string out;
  // Decided at compile time because the branches do not fit every T: a void result has no value to
  // read, and a std::string has no serialize.
  if constexpr (std::is_void_v<T>) {
    out = "null";
  } else if constexpr (std::is_same_v<T, std::string>) {
    dto::wire::write_string(out, *result);
  } else {
    result->serialize(out);
  }
  return out;
}

// The file's bytes, or a marker when a folder stands in its place.
std::optional<std::string> snapshot(const std::string& path) {
  // Asked first, because a folder has no bytes to compare; the marker still shows whether it was
  // replaced by a file.
  if (std::filesystem::is_directory(path))
    return "(a folder)";
  return file_text(path);
}

// What get_info shows, with the folder-independent parts given per case.
struct InfoFields {
  std::string json_data_dir{};  // empty: the settings folder, as normalised
  std::string email{};
  std::string jira_token{};
  std::string confluence_token{};
  std::string project_filter{};
  std::string resource_type{};
  std::string priority_filter{};
  std::string reminder_panel_project{};
  // The numbers are kept as text because info_json pastes them without quotes. They are the
  // record's own values, so 0 stays 0 here although get_due_windows answers 7 for it.
  std::string reminder_days = "0";
  std::string deadline_days = "0";
  std::string data_version = "0";
  std::string theme{};
};

// Each test works in its own folders, found the way start-up finds them: from the environment.
class SettingsCommandsTest : public ::testing::Test {
 protected:
  // The variables are set before settings_path is called, since the location is worked out from
  // them. The final 1 overwrites a value already present, which keeps the tests away from the
  // settings of whoever runs them.
  void SetUp() override {
    ASSERT_EQ(::setenv("APPDATA", (root / "appdata").c_str(), 1), 0);
    ASSERT_EQ(::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1), 0);
    ASSERT_EQ(::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1), 0);
    location = ::settings::settings_path();
    // All three variables are set, yet the folder is expected under APPDATA, so these lines also
    // pin down which of them decides.
    ASSERT_EQ(location.folder, root / "appdata/brindlecastward");
    ASSERT_EQ(location.file, root / "appdata/brindlecastward/settings.json");
  }
  // The environment belongs to the whole process, so values left behind would reach the tests that
  // run afterwards.
  void TearDown() override {
    ::unsetenv("APPDATA");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
  }

  // Pastes the fields in without escaping them: a text holding quotation marks must be given
  // already escaped. The answer is compared as one string, so the order of the keys counts as
  // well.
  std::string info_json(const InfoFields& f) const {
    const std::string& folder = location.folder;
    // Affects jsonDataDir alone. The backups folder below is built from the settings folder even
    // when a case names another data folder.
    const std::string data_dir = f.json_data_dir.empty() ? folder : f.json_data_dir;
    return R"({"config":{"jsonDataDir":")" + data_dir + R"(","attachmentsDir":"","backupsDir":")" +
           folder + R"(-backups","atlassianEmail":")" + f.email + R"(","atlassianJiraToken":")" +
           f.jira_token + R"(","atlassianConfluenceToken":")" + f.confluence_token +
           R"(","overviewFilters":{"projectFilter":")" + f.project_filter +
           R"(","resourceType":")" + f.resource_type + R"(","priorityFilter":")" +
           f.priority_filter + R"("},"reminderPanelProject":")" + f.reminder_panel_project +
           R"(","dueWindows":{"reminderDays":)" + f.reminder_days + R"(,"deadlineDays":)" +
           f.deadline_days + R"(},"dataVersion":)" + f.data_version + R"(,"theme":")" + f.theme +
           R"("},"defaultJsonDir":")" + folder + R"(","configPath":")" + location.file +
           R"(","currentDataDir":"/data/in/use"})";
  }

  // One call and its expected answer. `run` is a function so that the call happens at its turn,
  // and `call` is the label printed on a mismatch.
  struct Step {
    std::string call;
    std::function<std::string()> run;
    std::string answer;
  };

  // Uses EXPECT, so the steps after a mismatch still run; as they share one settings file, one
  // wrong save can show up as several failures.
  void run_steps(const std::vector<Step>& steps) {
    for (const Step& step : steps)
      EXPECT_EQ(step.run(), step.answer) << step.call;
  }

  // The readers and changers with fixed, valid arguments.
  std::vector<std::pair<std::string, std::function<std::string()>>> every_settings_call() {
    // Refers to the fixture's member, so the lambdas remain usable after this function returns.
    // The arguments have to pass the checks made before the store is called; otherwise a call
    // would answer a refusal instead of the file's error. For "/d" this means that the folder
    // itself, or / when it is missing, can be written.
    const SettingsLocation& at = location;
    return {
        {"get_info", [&at] { return answer_of(get_info(at, "/data/in/use")); }},
        {"save_config", [&at] { return answer_of(save_config(at, "/d")); }},
        {"save_atlassian_config",
         [&at] { return answer_of(save_atlassian_config(at, "e", "", "")); }},
        {"get_overview_filters", [&at] { return answer_of(get_overview_filters(at)); }},
        {"save_overview_filters",
         [&at] { return answer_of(save_overview_filters(at, "p", "tasks", "high")); }},
        {"get_due_windows", [&at] { return answer_of(get_due_windows(at)); }},
        {"save_due_windows", [&at] { return answer_of(save_due_windows(at, 3, 4)); }},
        {"get_reminder_panel_project", [&at] { return answer_of(get_reminder_panel_project(at)); }},
        {"save_reminder_panel_project",
         [&at] { return answer_of(save_reminder_panel_project(at, "p")); }},
        {"get_theme", [&at] { return answer_of(get_theme(at)); }},
        {"set_theme", [&at] { return answer_of(set_theme(at, "neon")); }},
    };
  }

  // Declared before `root`, which is initialised from its path; members are built in the order of
  // declaration.
  TempFolder temp;
  std::filesystem::path root{temp.path()};
  SettingsLocation location;
};

TEST_F(SettingsCommandsTest, ReadingOnAFirstStartAnswersDefaultsAndWritesNothing) {
  const SettingsLocation& at = location;
  // get_info shows the raw record, with 0 for the windows and an empty theme, while
  // get_due_windows and get_theme answer the values in effect, 7 and "default".
  run_steps({
      {"get_info", [&] { return answer_of(get_info(at, "/data/in/use")); }, info_json({})},
      {"get_due_windows", [&] { return answer_of(get_due_windows(at)); },
       R"({"reminderDays":7,"deadlineDays":7})"},
      {"get_overview_filters", [&] { return answer_of(get_overview_filters(at)); },
       R"({"projectFilter":"","resourceType":"","priorityFilter":""})"},
      {"get_reminder_panel_project", [&] { return answer_of(get_reminder_panel_project(at)); },
       R"("")"},
      {"get_theme", [&] { return answer_of(get_theme(at)); }, R"("default")"},
  });
  // Checks the folder rather than the file, so a reader that merely created the folder would fail
  // too.
  EXPECT_FALSE(path_exists(location.folder));
}

// One long story on a single file: the order of the steps matters, because reads are compared with
// whatever the saves before them left.
TEST_F(SettingsCommandsTest, ChangesAreStoredAndReadBack) {
  const SettingsLocation& at = location;
  // Named because they are asked repeatedly; each call reads the file again, so the same lambda
  // can give a new answer after every save.
  auto info = [&] { return answer_of(get_info(at, "/data/in/use")); };
  auto windows = [&] { return answer_of(get_due_windows(at)); };
  auto filters = [&] { return answer_of(get_overview_filters(at)); };
  auto theme = [&] { return answer_of(get_theme(at)); };
  // Follow the windows through the first three steps: -5 is saved, get_due_windows answers 7 for
  // it, and get_info still shows -5. The next saves try the edges of the rule: 0 becomes 7, while
  // 1, 2147483646 and 2147483647 come back unchanged. A refused word or theme is followed by a
  // read showing the earlier value.
  run_steps({
      // Stored as given; the window rule applies only when they are read back.
      {"save_due_windows -5 30", [&] { return answer_of(save_due_windows(at, -5, 30)); }, "null"},
      {"get_due_windows", windows, R"({"reminderDays":7,"deadlineDays":30})"},
      {"get_info", info, info_json({.reminder_days = "-5", .deadline_days = "30"})},
      {"save_due_windows 0 max", [&] { return answer_of(save_due_windows(at, 0, 2147483647)); },
       "null"},
      {"get_due_windows", windows, R"({"reminderDays":7,"deadlineDays":2147483647})"},
      {"save_due_windows 1 max-1", [&] { return answer_of(save_due_windows(at, 1, 2147483646)); },
       "null"},
      {"get_due_windows", windows, R"({"reminderDays":1,"deadlineDays":2147483646})"},

      // Empty words are stored as "all"; the project filter is not checked.
      {"save_overview_filters p1",
       [&] { return answer_of(save_overview_filters(at, "p1", "", "")); }, "null"},
      {"get_overview_filters", filters,
       R"({"projectFilter":"p1","resourceType":"all","priorityFilter":"all"})"},
      // The priority filter is checked first, and a refused word stores nothing.
      {"save_overview_filters both wrong",
       [&] { return answer_of(save_overview_filters(at, "p2", "Tasks", "Urgent")); },
       R"(error: unknown overview priority filter "Urgent")"},
      {"save_overview_filters priority wrong",
       [&] { return answer_of(save_overview_filters(at, "p2", "tasks", "urgent ")); },
       R"(error: unknown overview priority filter "urgent ")"},
      {"save_overview_filters resource wrong",
       [&] { return answer_of(save_overview_filters(at, "p2", "Tasks", "urgent")); },
       R"(error: unknown overview resource type "Tasks")"},
      {"get_overview_filters", filters,
       R"({"projectFilter":"p1","resourceType":"all","priorityFilter":"all"})"},
      {"save_overview_filters words",
       [&] { return answer_of(save_overview_filters(at, "", "deadlines", "none")); }, "null"},
      {"get_overview_filters", filters,
       R"({"projectFilter":"","resourceType":"deadlines","priorityFilter":"none"})"},

      {"set_theme neon", [&] { return answer_of(set_theme(at, "neon")); }, "null"},
      {"get_theme", theme, R"("neon")"},
      {"set_theme Neon", [&] { return answer_of(set_theme(at, "Neon")); },
       R"(error: unknown theme "Neon")"},
      {"set_theme empty", [&] { return answer_of(set_theme(at, "")); },
       R"(error: unknown theme "")"},
      {"get_theme", theme, R"("neon")"},
      {"set_theme paper", [&] { return answer_of(set_theme(at, "paper")); }, "null"},

      {"save_reminder_panel_project",
       [&] { return answer_of(save_reminder_panel_project(at, "no such \"project\"")); }, "null"},
      {"get_reminder_panel_project", [&] { return answer_of(get_reminder_panel_project(at)); },
       R"("no such \"project\"")"},

      {"save_atlassian_config",
       [&] { return answer_of(save_atlassian_config(at, "me@example.com", "jira-1", "conf-2")); },
       "null"},
      // An empty data folder is stored; for display it reads as the default one, and the
      // folder in use stays until the next start.
      {"save_config empty", [&] { return answer_of(save_config(at, "")); }, "null"},
      {"get_info", info,
       info_json({.email = "me@example.com",
                  .jira_token = "jira-1",
                  .confluence_token = "conf-2",
                  .resource_type = "deadlines",
                  .priority_filter = "none",
                  .reminder_panel_project = R"(no such \"project\")",
                  .reminder_days = "1",
                  .deadline_days = "2147483646",
                  .theme = "paper"})},
      {"save_config elsewhere", [&] { return answer_of(save_config(at, "/elsewhere/data")); },
       "null"},
      {"save_atlassian_config cleared",
       [&] { return answer_of(save_atlassian_config(at, "", "", "")); }, "null"},
      {"get_info", info,
       info_json({.json_data_dir = "/elsewhere/data",
                  .resource_type = "deadlines",
                  .priority_filter = "none",
                  .reminder_panel_project = R"(no such \"project\")",
                  .reminder_days = "1",
                  .deadline_days = "2147483646",
                  .theme = "paper"})},
  });
  // The tokens travel to the front end but never stand in the file as written.
  const std::optional<std::string> file = file_text(location.file);
  // Asserted rather than expected, because the next line dereferences it.
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->find("jira-1"), std::string::npos);
}

TEST_F(SettingsCommandsTest, StoredValuesOutsideTheTablesAndRangesAreShownWithoutRewriting) {
  // Values the commands would not store themselves. The window 4000000000 is cut to 2147483647 in
  // both answers, but -3000000000 becomes -2147483648 in get_info and 7 in get_due_windows.
  // "Tasks" reads as "all" because of its capital letter, the empty priority stays empty, and
  // "dark" is shown as stored by get_info while get_theme answers "default".
  const std::string stored =
      R"({"overviewFilters":{"projectFilter":"p9","resourceType":"Tasks","priorityFilter":""},)"
      R"("dueWindows":{"reminderDays":4000000000,"deadlineDays":-3000000000},)"
      R"("dataVersion":99999999999,"theme":"dark"})";
  // Written straight to the disk: save_due_windows takes 32-bit counts and could not produce these
  // numbers.
  put_file(location.file, stored);
  const SettingsLocation& at = location;
  run_steps({
      {"get_info", [&] { return answer_of(get_info(at, "/data/in/use")); },
       info_json({.project_filter = "p9",
                  .resource_type = "all",
                  .reminder_days = "2147483647",
                  .deadline_days = "-2147483648",
                  .data_version = "2147483647",
                  .theme = "dark"})},
      {"get_due_windows", [&] { return answer_of(get_due_windows(at)); },
       R"({"reminderDays":2147483647,"deadlineDays":7})"},
      {"get_overview_filters", [&] { return answer_of(get_overview_filters(at)); },
       R"({"projectFilter":"p9","resourceType":"all","priorityFilter":""})"},
      {"get_theme", [&] { return answer_of(get_theme(at)); }, R"("default")"},
  });
  // Compares the exact bytes, so even a rewrite with equal meaning would be noticed.
  EXPECT_EQ(file_text(location.file), stored);
}

// Readers and changers must give the same error, since a change starts by reading the file. A
// changer that went on regardless would replace contents the user might still repair.
TEST_F(SettingsCommandsTest, AnUnusableSettingsFileFailsEveryCommandAndStaysAsItIs) {
  struct Case {
    std::string name;
    std::function<void()> prepare;
    std::string error;
  };
  // The first text is ten bytes long, counting the space after the colon, so byte 10 is the
  // position just behind its end, where a value was due. The third case depends on Linux
  // numbering, where 21 is the error for reading a folder.
  const std::vector<Case> cases = {
      {"cut short", [&] { put_file(location.file, R"({"theme": )"); },
       "error: " + location.file + ": invalid JSON at byte 10: expected a value"},
      {"not an object", [&] { put_file(location.file, "[]"); },
       "error: " + location.file + ": cannot read array into struct"},
      {"a folder", [&] { put_folder(location.file); },
       "error: reading " + location.file + ": Is a directory (os error 21)"},
  };
  for (const Case& c : cases) {
    // Clears the previous case completely; a file left at the path would stand in the way of the
    // folder that the last case makes there.
    std::filesystem::remove_all(location.folder);
    c.prepare();
    // Taken once, before the calls: the later comparison covers them all together.
    const std::optional<std::string> before = snapshot(location.file);
    for (const auto& [call, run] : every_settings_call())
      EXPECT_EQ(run(), c.error) << c.name << ": " << call;
    EXPECT_EQ(snapshot(location.file), before) << c.name;
    // The one entry allowed is settings.json itself, be it a file or a folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(location.folder),
                            std::filesystem::directory_iterator()),
              1)
        << c.name << ": a temporary file was left";
  }
}

TEST_F(SettingsCommandsTest, PathsThatAreNotUtf8AreShownWithReplacementCharacters) {
  // The byte FF cannot occur in UTF-8, but Linux accepts it in a name. The location must be worked
  // out again afterwards, since SetUp did so from the earlier value.
  ASSERT_EQ(::setenv("APPDATA", (root / "app\xff").c_str(), 1), 0);
  location = ::settings::settings_path();
  // Saves through the real path with its raw byte, which shows that replacement characters are for
  // display and not used to reach the file.
  ASSERT_EQ(answer_of(save_config(location, "/d")), "null");
  // EF BF BD is U+FFFD written in UTF-8, one character for the one bad byte.
  const std::string shown = temp.path() + "/app\xEF\xBF\xBD/brindlecastward";
  // Looked at field by field instead of as JSON, so the replacement is seen in the record before
  // any writer handles the text.
  const CommandResult<SettingsInfoDto> info = get_info(location, "/data/in/use");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->default_json_dir, shown);
  EXPECT_EQ(info->config_path, shown + "/settings.json");
  EXPECT_EQ(info->config.backups_dir, shown + "-backups");
  EXPECT_EQ(info->config.json_data_dir, "/d");
}

// Answers every folder dialog with the answer given and remembers the titles it showed.
class FolderDialog final : public commands::files::DialogHost {
 public:
  explicit FolderDialog(std::expected<std::optional<std::string>, std::string> answer)
      : answer_(std::move(answer)) {}
  // A command that asked for a file instead of a folder would answer this text and leave `titles`
  // empty, failing both checks.
  std::expected<std::optional<std::string>, std::string> open_file(
      std::string_view, const std::optional<commands::files::FileFilter>&) override {
    return std::unexpected(std::string("not this dialog"));
  }
  // The answer has three forms: a path, an empty optional for a cancelled dialog, and an error
  // text when the dialog could not be shown.
  std::expected<std::optional<std::string>, std::string> choose_folder(
      std::string_view title) override {
    titles.emplace_back(title);
    return answer_;
  }

  std::vector<std::string> titles;

 private:
  std::expected<std::optional<std::string>, std::string> answer_;
};

TEST_F(SettingsCommandsTest, PickingAFolderAnswersItAndStoresNothing) {
  struct Case {
    std::string name;
    std::expected<std::optional<std::string>, std::string> dialog;
    std::string answer;
  };
  // Cancelling is not an error: it answers the empty string, which a caller can tell from "error:
  // no display".
  const std::vector<Case> cases = {
      {"chosen", std::optional<std::string>("/home/me/Work data"), R"("/home/me/Work data")"},
      {"not UTF-8", std::optional<std::string>("/home/\xff"), "\"/home/\xEF\xBF\xBD\""},
      {"cancelled", std::optional<std::string>(), R"("")"},
      {"dialog failed", std::unexpected(std::string("no display")), "error: no display"},
  };
  for (const Case& c : cases) {
    // A new dialog for each case, so a list of exactly one title also proves that the picker was
    // shown once.
    FolderDialog dialog(c.dialog);
    EXPECT_EQ(answer_of(pick_folder(dialog)), c.answer) << c.name;
    EXPECT_EQ(dialog.titles, std::vector<std::string>{"Select data directory"}) << c.name;
  }
  // Checked after all the cases, the chosen ones included: picking alone must not create the
  // settings folder.
  EXPECT_FALSE(path_exists(location.folder));
}

// Records what it was asked to open and answers as told.
class RecordingLauncher final : public opener::Launcher {
 public:
  explicit RecordingLauncher(opener::OpenResult answer) : answer_(std::move(answer)) {}
  // Notes the target before answering, so a launch that is told to fail is still recorded as
  // attempted.
  opener::OpenResult open(std::string_view target) override {
    opened.emplace_back(target);
    return answer_;
  }
  std::vector<std::string> opened;

 private:
  opener::OpenResult answer_;
};

TEST_F(SettingsCommandsTest, RevealingOpensOnlyAnExistingFolder) {
  const std::string folder = temp / "a folder";
  const std::string file = temp / "notes.md";
  put_folder(folder);
  put_file(file, "x");
  // Built with the error number of a missing program; the expected answer below contains its
  // system text.
  const opener::OpenError spawn_failed{
      folder, opener::OpenError::Spawn{std::error_code(ENOENT, std::system_category())}};
  // `launcher` is what the fake opener answers if it is reached, and `opened` lists the targets it
  // should have received.
  struct Case {
    std::string name;
    std::string path;
    opener::OpenResult launcher;
    std::string answer;
    std::vector<std::string> opened;
  };
  // In the refused cases the launcher would report success, so the error and the empty list
  // together prove that the path was turned down before it was reached. The trailing slash is
  // expected to arrive unchanged, and the empty path leaves a gap before the colon in its message.
  const std::vector<Case> cases = {
      {"folder", folder, {}, "null", {folder}},
      {"folder with a slash", folder + "/", {}, "null", {folder + "/"}},
      {"opener failed",
       folder,
       std::unexpected(spawn_failed),
       "error: could not open " + folder + ": No such file or directory",
       {folder}},
      {"file", file, {}, "error: could not open " + file + ": not a folder", {}},
      {"missing",
       folder + "/gone",
       {},
       "error: could not open " + folder + "/gone: not a folder",
       {}},
      {"empty", "", {}, "error: could not open : not a folder", {}},
      {"link",
       "https://example.com/",
       {},
       "error: could not open https://example.com/: not a folder",
       {}},
  };
  for (const Case& c : cases) {
    RecordingLauncher launcher(c.launcher);
    // Written with its full namespace because the launcher's type belongs to `opener`: a bare name
    // would also find the function of the same name there and be ambiguous.
    EXPECT_EQ(answer_of(commands::settings::reveal_folder(launcher, c.path)), c.answer) << c.name;
    EXPECT_EQ(launcher.opened, c.opened) << c.name;
  }
}

}  // namespace
}  // namespace commands::settings
