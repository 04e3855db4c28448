/*
 * Runs the settings functions against real files in a scratch folder and pins down the bytes, file
 * modes and error texts they produce. A store test typically plants bytes, calls a load, update or
 * save, then compares the parsed record, the raw file and the names left in the folder. Loading
 * yields a usable record with warnings beside it, while a failed update or save returns an error
 * and leaves the file alone. The remaining tests cover the words of the enumerated settings and
 * the choice of folders from environment variables, which are process-wide and so are saved and
 * restored around the test.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "settings/codec.h"
#include "settings/token_protection.h"

namespace settings {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, the same as an empty file, so a comparison
// with empty text would not tell the two apart.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Truncates an existing file and follows a link to its target. Parent folders are not created and
// a failed write is not reported, so callers make the folder first. The stream is a temporary, so
// the bytes are flushed and the file closed when the statement ends.
void write_all(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Follows links, because it uses stat and not lstat. A failed stat is recorded as a test failure
// and the zeroed struct then gives mode 0. The mask drops the file type and keeps the permission,
// set-id and sticky bits.
unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// The file form of the zero record with the two default folders filled in.
std::string first_start_file(const std::string& folder) {
  // Spelled out by hand and not produced by the codec, so a change in field order, indentation or
  // spacing shows up as a failure. For the folder /x the backups folder is /x-backups;
  // attachmentsDir stays empty, and no newline follows the closing brace. The folder goes in
  // unescaped, which holds for scratch paths without quotes or backslashes.
  return "{\n"
         "  \"jsonDataDir\": \"" +
         folder +
         "\",\n"
         "  \"attachmentsDir\": \"\",\n"
         "  \"backupsDir\": \"" +
         folder +
         "-backups\",\n"
         "  \"atlassianEmail\": \"\",\n"
         "  \"atlassianJiraToken\": \"\",\n"
         "  \"atlassianConfluenceToken\": \"\",\n"
         "  \"overviewFilters\": {\n"
         "    \"projectFilter\": \"\",\n"
         "    \"resourceType\": \"\",\n"
         "    \"priorityFilter\": \"\"\n"
         "  },\n"
         "  \"reminderPanelProject\": \"\",\n"
         "  \"dueWindows\": {\n"
         "    \"reminderDays\": 0,\n"
         "    \"deadlineDays\": 0\n"
         "  },\n"
         "  \"dataVersion\": 0,\n"
         "  \"theme\": \"\"\n"
         "}";
}

// Keeps the order of the errors, so comparing the result with a list checks number, order and
// wording at once.
std::vector<std::string> texts_of(const std::vector<SettingsError>& errors) {
  std::vector<std::string> texts;
  for (const auto& error : errors)
    texts.push_back(error.display());
  return texts;
}

// Gives each test its own root with the settings folder and the key file in separate subtrees, so
// a test can delete one and keep the other. SetUp only computes those paths; the folders below the
// root do not exist until a test or the code under test makes them.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/settings-store-test-XXXXXX";
    // A fatal failure in SetUp keeps gtest from running the test body, so no test works with an
    // unset root.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    folder_ = root_ / "config" / "brindlecastward";
    location_.folder = folder_.string();
    location_.file = (folder_ / "settings.json").string();
    // Lies under "local" and not under "config", so the tests that wipe "config" between cases
    // leave an existing key in place.
    location_.token_key_file = (root_ / "local" / "brindlecastward" / "token.key").string();
  }
  // Links are removed as links and not followed.
  void TearDown() override { fs::remove_all(root_); }

  // Names in the settings folder other than the settings file itself.
  std::vector<std::string> leftovers() const {
    // The iterator throws when the folder does not exist, so call this only after something has
    // created it. The order of entries is unspecified; callers therefore check just emptiness or
    // the count.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().filename() != "settings.json")
        names.push_back(entry.path().filename());
    }
    return names;
  }

  // Takes its defaults from normalize_config itself, so comparing with it shows that a load agrees
  // with the normaliser. The literal folder values are pinned separately, in the first-start test.
  Config normalised_zero() const {
    Config config;
    normalize_config(config, location_);
    return config;
  }

  fs::path root_;
  fs::path folder_;
  SettingsLocation location_;
};

// Both starting points must end in the same file, whether the load has to create the folder or
// finds it there already.
TEST_F(SettingsStoreTest, FirstStartWritesTheDefaultsInTheirExactForm) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> prepare;
    // The folder's mode is checked only when the load made it; a folder made by the test gets its
    // mode from the umask.
    bool folder_created;
  };
  const std::vector<Case> cases = {
      {"no configuration folder", [](const fs::path&) {}, true},
      {"empty settings folder", [](const fs::path& f) { fs::create_directories(f); }, false},
  };
  for (const auto& c : cases) {
    // Removes the parent of the settings folder too, so the first case also covers creating more
    // than one level.
    fs::remove_all(root_ / "config");
    c.prepare(folder_);
    const LoadedSettings loaded = load_settings(location_);
    // Indexing the first warning is fine here: gtest evaluates the streamed message only when the
    // check fails, and then the list has an entry.
    EXPECT_TRUE(loaded.warnings.empty()) << c.name << ": " << texts_of(loaded.warnings)[0];
    EXPECT_EQ(read_all(location_.file), first_start_file(folder_.string())) << c.name;
    EXPECT_EQ(loaded.config.json_data_dir, folder_.string()) << c.name;
    EXPECT_EQ(loaded.config.backups_dir, folder_.string() + "-backups") << c.name;
    EXPECT_EQ(mode_of(location_.file), 0600u) << c.name;
    if (c.folder_created) {
      EXPECT_EQ(mode_of(folder_), 0700u) << c.name;
    }
    // A temporary file left behind by the save would be listed here.
    EXPECT_TRUE(leftovers().empty()) << c.name;
    // The file written reads back as the record loaded, and a second start changes nothing.
    EXPECT_EQ(read_config(location_).value(), loaded.config) << c.name;
    const LoadedSettings again = load_settings(location_);
    EXPECT_TRUE(again.warnings.empty()) << c.name;
    EXPECT_EQ(again.config, loaded.config) << c.name;
  }
}

// Broken content must survive so that the user can still repair it. The load falls back to the
// normalised defaults in memory without saving them, and an update refuses instead of replacing
// the file with a nearly empty record.
TEST_F(SettingsStoreTest, AFileThatCannotBeUsedGivesOneWarningAndStaysAsItWas) {
  struct Case {
    std::string name;
    std::string bytes;  // empty: settings.json is a folder
    // The full warning is the file's path followed by this text. Syntax errors carry a byte
    // offset, type mismatches do not.
    std::string warning_after_path;
  };
  // Offsets count from 0. In the cut-short case the brace is byte 0, the key fills bytes 1 to 7,
  // colon and space are 8 and 9, and "neon" with its quotes fills 10 to 15, so the missing comma
  // or brace is reported at 16, one past the end.
  const std::vector<Case> cases = {
      {"cut short", "{\"theme\": \"neon\"", ": invalid JSON at byte 16: expected , or } in object"},
      {"byte-order mark", "\xef\xbb\xbf{}", ": invalid JSON at byte 0: expected a value"},
      {"empty", "", ": invalid JSON at byte 0: expected a value"},
      {"array", "[]", ": cannot read array into struct"},
      {"bad integer", "{\"dataVersion\": 13.5}", ": cannot read number 13.5 into int"},
  };
  for (const auto& c : cases) {
    // Starts over for each case, so neither a file nor a leftover of the previous one can affect
    // the result.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    write_all(location_.file, c.bytes);
    const LoadedSettings loaded = load_settings(location_);
    EXPECT_EQ(texts_of(loaded.warnings),
              std::vector<std::string>{location_.file + c.warning_after_path})
        << c.name;
    EXPECT_EQ(loaded.config, normalised_zero()) << c.name;
    EXPECT_EQ(read_all(location_.file), c.bytes) << c.name;
    EXPECT_TRUE(leftovers().empty()) << c.name;
    // Every update is refused with the same text and writes nothing.
    auto updated = update_theme(location_, Theme::Neon);
    ASSERT_FALSE(updated.has_value()) << c.name;
    EXPECT_EQ(updated.error().display(), location_.file + c.warning_after_path) << c.name;
    EXPECT_EQ(read_all(location_.file), c.bytes) << c.name;
  }

  fs::remove_all(folder_);
  // Creating a folder below the settings path turns settings.json itself into a folder. Linux lets
  // a folder be opened for reading but fails the read with error 21, hence a reading error and not
  // a parse error.
  fs::create_directories(fs::path(location_.file) / "inner");
  const LoadedSettings unreadable = load_settings(location_);
  ASSERT_EQ(unreadable.warnings.size(), 1u);
  EXPECT_EQ(unreadable.warnings[0].display(),
            "reading " + location_.file + ": Is a directory (os error 21)");
  EXPECT_EQ(unreadable.config, normalised_zero());
  // The folder and its content must still be there: the load did not try to put a file in its
  // place.
  EXPECT_TRUE(fs::is_directory(fs::path(location_.file) / "inner"));
}

TEST_F(SettingsStoreTest, LoadNormalisesAndSavesOnlyWhenSomethingChanged) {
  const std::string folder = folder_.string();
  struct Case {
    std::string name;
    std::string bytes;
    // Names only the fields that differ from the normalised defaults, so the other fields are
    // checked as well.
    std::function<void(Config&)> expect;  // applied to the normalised zero record
    bool rewritten;
  };
  // Deliberately lacks the closing brace, which the cases add after their own fields. With both
  // folders given, normalising has no folder to fill in, so a rewrite can only come from the field
  // under test.
  const std::string filled = "{\"jsonDataDir\":\"/d\",\"backupsDir\":\"/b\"";
  // A filter word that is not recognised becomes "all", while an empty or absent one stays empty.
  // "Tasks" counts as unknown because of its capital letter. An unknown theme and a negative
  // number of days are kept, so the last case must not touch the file.
  const std::vector<Case> cases = {
      {"empty object", "{}", [](Config&) {}, true},
      {"resource type in the wrong case",
       filled + ",\"overviewFilters\":{\"resourceType\":\"Tasks\",\"priorityFilter\":\"\"}}",
       [](Config& c) {
         c.json_data_dir = "/d";
         c.backups_dir = "/b";
         c.overview_filters.resource_type = "all";
       },
       true},
      {"unknown priority filter", filled + ",\"overviewFilters\":{\"priorityFilter\":\"Urgent\"}}",
       [](Config& c) {
         c.json_data_dir = "/d";
         c.backups_dir = "/b";
         c.overview_filters.priority_filter = "all";
       },
       true},
      {"unknown theme stays", filled + ",\"theme\":\"dark\",\"dueWindows\":{\"reminderDays\":-3}}",
       [](Config& c) {
         c.json_data_dir = "/d";
         c.backups_dir = "/b";
         c.theme = "dark";
         c.due_windows.reminder_days = -3;
       },
       false},
  };
  for (const auto& c : cases) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    write_all(location_.file, c.bytes);
    // The case's function overwrites the default folders where the input names its own.
    Config expected = normalised_zero();
    c.expect(expected);
    const LoadedSettings loaded = load_settings(location_);
    EXPECT_TRUE(loaded.warnings.empty()) << c.name;
    EXPECT_EQ(loaded.config, expected) << c.name;
    if (c.rewritten) {
      // The expected bytes come from the codec. None of these records holds a token, so the result
      // does not depend on a key or on a random nonce.
      EXPECT_EQ(read_all(location_.file), *codec::encode_config(expected, KeyFileCipher("")))
          << c.name;
    } else {
      // The input has no spaces or line breaks, so even a rewrite of an unchanged record would
      // alter the bytes and be noticed.
      EXPECT_EQ(read_all(location_.file), c.bytes) << c.name;
    }
  }
  // The last case's file is still in place with the theme "dark": the stored word is kept, but it
  // selects the default theme.
  EXPECT_EQ(theme_index(load_settings(location_).config), Theme::Default);
}

TEST_F(SettingsStoreTest, AFailedSaveOfTheDefaultsIsAWarning) {
  // A plain token read on a machine that offers no folder for the key: the
  // normalised record cannot be saved without writing the token plain.
  SettingsLocation keyless = location_;
  // An empty path is how a location says that there is no place for a key; the cipher then refuses
  // before it touches the disk.
  keyless.token_key_file.clear();
  fs::create_directories(folder_);
  // Both folders are missing here, so normalising changes the record and the load has to try a
  // save. The token carries no marker, so it is read without a key.
  const std::string bytes = R"({"atlassianJiraToken":"plain-token"})";
  write_all(location_.file, bytes);
  const LoadedSettings loaded = load_settings(keyless);
  // The prefixes name the nested steps from the outside in: saving the defaults, encoding the
  // record, protecting the token. The last part is the text that KeyFileCipher::seal returns.
  EXPECT_EQ(texts_of(loaded.warnings),
            std::vector<std::string>{"persisting defaults: encoding settings: protecting "
                                     "atlassianJiraToken: no local data folder holds a key for "
                                     "this user"});
  // The failed save costs nothing in memory: the record holds both the token and the default
  // folders.
  Config expected = normalised_zero();
  expected.atlassian_jira_token = "plain-token";
  EXPECT_EQ(loaded.config, expected);
  EXPECT_EQ(read_all(location_.file), bytes);
  EXPECT_TRUE(leftovers().empty());

  // A link through a plain file cannot be read: that is a reading problem, not a missing file.
  fs::remove(location_.file);
  write_all(root_ / "plain", "x");
  // The link's target runs through a regular file, so opening it gives error 20, not the error 2
  // of a missing file. If the two were treated alike, a load would take this for a first start and
  // try to write defaults.
  fs::create_symlink(root_ / "plain" / "settings.json", location_.file);
  const LoadedSettings unreadable = load_settings(location_);
  EXPECT_EQ(
      texts_of(unreadable.warnings),
      std::vector<std::string>{"reading " + location_.file + ": Not a directory (os error 20)"});
}

// Each update starts without a settings file, so it has to create the folder and the file, and the
// record read back must be the zero record plus that one change.
TEST_F(SettingsStoreTest, UpdatesChangeOnlyTheirFieldsAndWriteAMissingFile) {
  struct Case {
    std::string name;
    std::function<SettingsResult<void>(const SettingsLocation&)> update;
    // Applied to a plain zero record and not to the normalised one, because updates do not fill in
    // the default folders.
    std::function<void(Config&)> expect;
  };
  // The backups case passes the value that the zero record already has, so its expectation changes
  // nothing. The data folder contains a backslash, which must survive escaping on the way out and
  // back.
  const std::vector<Case> cases = {
      {"credentials",
       [](const auto& l) { return update_atlassian_credentials(l, "me@x.org", "jt", "ct"); },
       [](Config& c) {
         c.atlassian_email = "me@x.org";
         c.atlassian_jira_token = "jt";
         c.atlassian_confluence_token = "ct";
       }},
      {"theme", [](const auto& l) { return update_theme(l, Theme::Paper); },
       [](Config& c) { c.theme = "paper"; }},
      {"overview filters",
       [](const auto& l) {
         return update_overview_filters(l, "", ResourceTypeFilter::Reminders, PriorityFilter::All);
       },
       [](Config& c) {
         c.overview_filters = {"", "reminders", "all"};
       }},
      {"backups folder", [](const auto& l) { return update_backups_dir(l, ""); }, [](Config&) {}},
      {"data folder", [](const auto& l) { return update_data_dir(l, "C:\\data"); },
       [](Config& c) { c.json_data_dir = "C:\\data"; }},
      {"due windows", [](const auto& l) { return update_due_windows(l, -3, 0); },
       [](Config& c) {
         c.due_windows = {-3, 0};
       }},
      {"data version", [](const auto& l) { return update_data_version(l, 13); },
       [](Config& c) { c.data_version = 13; }},
      {"reminder panel project",
       [](const auto& l) { return update_reminder_panel_project(l, "p"); },
       [](Config& c) { c.reminder_panel_project = "p"; }},
  };
  for (const auto& c : cases) {
    // Clears only the settings side. A key created by the credentials case stays, but no other
    // case stores a token.
    fs::remove_all(root_ / "config");
    Config expected;
    c.expect(expected);
    ASSERT_TRUE(c.update(location_).has_value()) << c.name;
    // Not normalised: the folders stay empty in the file.
    EXPECT_EQ(read_config(location_).value(), expected) << c.name;
    EXPECT_TRUE(leftovers().empty()) << c.name;
  }
}

TEST_F(SettingsStoreTest, TokensAreNeverInTheFileAndReadBackPlain) {
  // Both tokens contain the word SECRET, so a single search of the raw file covers the two of
  // them. The address is not protected and must be found, which also shows that the file was
  // really written.
  ASSERT_TRUE(update_atlassian_credentials(location_, "me@example.com", "jira-SECRET-1",
                                           "confluence-SECRET-2")
                  .has_value());
  std::string file = read_all(location_.file);
  EXPECT_EQ(file.find("SECRET"), std::string::npos) << file;
  EXPECT_NE(file.find("me@example.com"), std::string::npos);
  Config config = read_config(location_).value();
  EXPECT_EQ(config.atlassian_jira_token, "jira-SECRET-1");
  EXPECT_EQ(config.atlassian_confluence_token, "confluence-SECRET-2");
  // Saving the first token creates the key file, readable and writable by its owner only.
  EXPECT_EQ(mode_of(location_.token_key_file), 0600u);
  // A copy of the settings folder must not carry the key along with the tokens that it opens.
  EXPECT_FALSE(fs::path(location_.token_key_file).string().starts_with(folder_.string()));

  // A plain token from an older file is read as it is and protected at the next save.
  write_all(location_.file, R"({"atlassianJiraToken":"plain-SECRET"})");
  EXPECT_EQ(read_config(location_).value().atlassian_jira_token, "plain-SECRET");
  ASSERT_TRUE(update_theme(location_, Theme::Neon).has_value());
  file = read_all(location_.file);
  EXPECT_EQ(file.find("SECRET"), std::string::npos) << file;
  EXPECT_EQ(read_config(location_).value().atlassian_jira_token, "plain-SECRET");

  // Without the key the token reads as empty, and the load says so without showing it.
  fs::remove(location_.token_key_file);
  const LoadedSettings loaded = load_settings(location_);
  EXPECT_EQ(loaded.config.atlassian_jira_token, "");
  EXPECT_EQ(
      texts_of(loaded.warnings),
      std::vector<std::string>{
          location_.file +
          ": the stored atlassianJiraToken cannot be read back, so it reads as empty: the "
          "key " +
          location_.token_key_file + " cannot be read: No such file or directory (os error 2)"});

  // With no local data folder a token cannot be saved at all, and the file keeps what it held.
  SettingsLocation keyless = location_;
  keyless.token_key_file.clear();
  // Taken here and not earlier, because the load above may itself have rewritten the file to fill
  // in the folders.
  const std::string before = read_all(location_.file);
  // The address would need no key, yet the update fails as a whole: the file must not end up with
  // the new address and the old token.
  auto saved = update_atlassian_credentials(keyless, "e", "t", "");
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().display(),
            "encoding settings: protecting atlassianJiraToken: no local data folder holds a key "
            "for this user");
  EXPECT_EQ(read_all(location_.file), before);
  EXPECT_TRUE(leftovers().empty());
}

// A key that is gone (moved away, a restored home without it) must not cost
// the tokens: saves of other fields keep their stored form, and once the key
// is back they open again.
TEST_F(SettingsStoreTest, TokensThatDoNotOpenAreKeptUntilNewOnesAreGiven) {
  ASSERT_TRUE(update_atlassian_credentials(location_, "me@example.com", "jira-SECRET-1",
                                           "confluence-SECRET-2")
                  .has_value());
  // Keeps the raw key bytes so that the same key can be put back later. A newly created key could
  // not open the old tokens.
  const std::string key = read_all(location_.token_key_file);
  // Returns the field's value as it stands in the file, still sealed. The search matches the field
  // name plus four more characters (quote, colon, space, quote), so for atlassianJiraToken, 18
  // characters long, the value starts 22 after the match. It depends on the codec writing one
  // space after the colon.
  const auto stored = [&](std::string_view field) {
    const std::string file = read_all(location_.file);
    const std::size_t at = file.find(std::string(field) + "\": \"");
    EXPECT_NE(at, std::string::npos) << file;
    const std::size_t from = at + field.size() + 4;
    return file.substr(from, file.find('"', from) - from);
  };
  const std::string jira = stored("atlassianJiraToken");
  const std::string confluence = stored("atlassianConfluenceToken");
  // Makes sure that sealed text is being compared below; with plain tokens the steps would prove
  // nothing.
  ASSERT_TRUE(jira.starts_with(kProtectedTokenMarker));

  fs::remove(location_.token_key_file);
  struct Step {
    const char* name;
    std::function<SettingsResult<void>()> run;
  };
  // The steps run in order on the same file while the key is missing. Empty token arguments do not
  // count as new tokens. The repair step writes compact JSON without folders, so stored() can find
  // the fields only after the load has normalised and rewritten the file in its spaced form.
  for (const Step& step : {
           Step{"theme", [&] { return update_theme(location_, Theme::Paper); }},
           Step{"credentials without tokens",
                [&] { return update_atlassian_credentials(location_, "new@example.com", "", ""); }},
           Step{"start-up repair",
                [&] {
                  write_all(location_.file, R"({"atlassianJiraToken":")" + jira +
                                                R"(","atlassianConfluenceToken":")" + confluence +
                                                R"("})");
                  load_settings(location_);
                  return SettingsResult<void>();
                }},
       }) {
    ASSERT_TRUE(step.run().has_value()) << step.name;
    // Byte equality is a strict check: sealing the same token again would pick a new nonce and
    // give different text, so equality means that the stored text was carried over.
    EXPECT_EQ(stored("atlassianJiraToken"), jira) << step.name;
    EXPECT_EQ(stored("atlassianConfluenceToken"), confluence) << step.name;
    // No step had a new token to seal, so none may create a key. A fresh key in the old place
    // would not open the tokens that were kept.
    EXPECT_FALSE(fs::exists(location_.token_key_file)) << step.name;
  }

  write_all(location_.token_key_file, key);
  Config config = read_config(location_).value();
  EXPECT_EQ(config.atlassian_jira_token, "jira-SECRET-1");
  EXPECT_EQ(config.atlassian_confluence_token, "confluence-SECRET-2");

  // A new token replaces the one kept; the other stays as stored.
  fs::remove(location_.token_key_file);
  ASSERT_TRUE(update_atlassian_credentials(location_, "e", "jira-NEW", "").has_value());
  EXPECT_EQ(read_config(location_).value().atlassian_jira_token, "jira-NEW");
  EXPECT_EQ(stored("atlassianConfluenceToken"), confluence);
}

// A link planted at a temporary name is never written through: the save
// takes the next free name.
TEST_F(SettingsStoreTest, APlantedTemporaryIsPassedOver) {
  fs::create_directories(folder_);
  const fs::path decoy = root_ / "decoy";
  write_all(decoy, "outside");
  // Fixing the time stamp makes the temporary name predictable: process id, this number, then a
  // counter that starts at 0.
  constexpr std::uint64_t kNanos = 42;
  const fs::path planted = folder_ / (".settings-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(kNanos) + "-0.json");
  fs::create_symlink(decoy, planted);
  Config config;
  config.theme = "neon";
  ASSERT_TRUE(detail::save_settings_at(location_, config, kNanos).has_value());
  // Had the save opened the planted name in the ordinary way, the settings would have landed in
  // the decoy.
  EXPECT_EQ(read_all(decoy), "outside");
  EXPECT_EQ(read_config(location_).value(), config);
  // Renaming the planted link into place would have turned the settings file into a link, so this
  // must be a real file.
  EXPECT_FALSE(fs::is_symlink(location_.file));
  fs::remove(planted);
}

// Users may keep the settings file elsewhere and link to it. Renaming a temporary over the link
// would cut that connection, so the save has to work on the link's target.
TEST_F(SettingsStoreTest, SaveReplacesTheTargetOfALink) {
  Config config;
  config.theme = "neon";
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(folder_);

  // A link to an existing file: that file is replaced, the link stays.
  write_all(elsewhere / "real.json", "{}");
  fs::create_symlink(elsewhere / "real.json", location_.file);
  ASSERT_TRUE(save_settings(location_, config).has_value());
  EXPECT_TRUE(fs::is_symlink(location_.file));
  EXPECT_EQ(read_config(location_).value(), config);
  // One side is read directly and the other through the link, which shows that both still lead to
  // the same file.
  EXPECT_EQ(read_all(elsewhere / "real.json"), read_all(location_.file));
  EXPECT_TRUE(leftovers().empty());

  // A relative link whose target does not exist yet: the target is created beside the link.
  fs::remove(location_.file);
  fs::create_symlink("made-by-save.json", location_.file);
  ASSERT_TRUE(save_settings(location_, config).has_value());
  EXPECT_TRUE(fs::is_symlink(location_.file));
  EXPECT_TRUE(fs::is_regular_file(folder_ / "made-by-save.json"));
  EXPECT_EQ(read_config(location_).value(), config);
}

TEST_F(SettingsStoreTest, FailedSavesLeaveTheFileAndNoTemporaryFile) {
  fs::create_directories(folder_);
  write_all(location_.file, "{}");
  Config config;
  config.theme = "paper";

  // All hundred temporary names of this moment are taken.
  constexpr std::uint64_t kNanos = 1234567890123456789ull;
  // Must match the names that the save builds, or the files below would block nothing.
  const std::string stem =
      ".settings-" + std::to_string(::getpid()) + "-" + std::to_string(kNanos) + "-";
  // Takes the counters 0 to 99.
  for (int n = 0; n < 100; ++n)
    write_all(folder_ / (stem + std::to_string(n) + ".json"), "");
  auto saved = detail::save_settings_at(location_, config, kNanos);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().display(),
            "creating a temporary file in " + folder_.string() + ": no free temporary file name");
  EXPECT_EQ(read_all(location_.file), "{}");
  // Exactly the hundred planted files: the failed save added none and removed none.
  EXPECT_EQ(leftovers().size(), 100u);
  // One free name is enough.
  fs::remove(folder_ / (stem + "99.json"));
  EXPECT_TRUE(detail::save_settings_at(location_, config, kNanos).has_value());
  EXPECT_EQ(leftovers().size(), 99u);
  // Cleared so that the check for leftovers at the end sees only what the next save leaves.
  for (int n = 0; n < 99; ++n)
    fs::remove(folder_ / (stem + std::to_string(n) + ".json"));

  // The rename cannot replace a folder that holds something.
  fs::remove(location_.file);
  // Here writing the temporary succeeds and the failure comes at the rename, so the save must
  // delete its own temporary. Only the start of the message is compared; the system's wording
  // after it is left open.
  fs::create_directories(fs::path(location_.file) / "inner");
  saved = save_settings(location_, config);
  ASSERT_FALSE(saved.has_value());
  EXPECT_TRUE(saved.error().display().starts_with("replacing " + location_.file + ": "))
      << saved.error().display();
  EXPECT_TRUE(leftovers().empty());
}

// Each update reads the whole record, changes its part and writes everything back. If two of them
// overlapped, the later write would bring back old values of the other's fields, and a final value
// below would be wrong.
TEST_F(SettingsStoreTest, ConcurrentUpdatesOfDifferentFieldsAllLand) {
  constexpr int kRounds = 125;
  using Step = std::function<SettingsResult<void>(int)>;
  // One step per group of fields, with no field shared between two steps. The final record
  // therefore does not depend on how the threads interleave, only on each thread's last round.
  const std::vector<Step> steps = {
      [&](int i) {
        const std::string n = std::to_string(i);
        return update_atlassian_credentials(location_, "e" + n, "j" + n, "c" + n);
      },
      [&](int i) { return update_theme(location_, static_cast<Theme>(i % 3)); },
      [&](int i) {
        return update_overview_filters(location_, "p" + std::to_string(i),
                                       static_cast<ResourceTypeFilter>(i % 5),
                                       static_cast<PriorityFilter>(i % 6));
      },
      [&](int i) { return update_backups_dir(location_, "b" + std::to_string(i)); },
      [&](int i) { return update_data_dir(location_, "d" + std::to_string(i)); },
      [&](int i) { return update_due_windows(location_, i, -i); },
      [&](int i) { return update_data_version(location_, i); },
      [&](int i) { return update_reminder_panel_project(location_, "r" + std::to_string(i)); },
  };
  // Sized before the threads start, and each thread writes only its own element, so no lock is
  // needed. The counts are read after the joins.
  std::vector<int> failures(steps.size(), 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < steps.size(); ++t) {
    // The index is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i)
        failures[t] += steps[t](i).has_value() ? 0 : 1;
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(failures, std::vector<int>(steps.size(), 0));

  // The last round is 124. For the enumerations, 124 % 3 = 1 gives "neon", 124 % 5 = 4 gives
  // "deadlines" and 124 % 6 = 4 gives "none".
  Config expected;
  expected.atlassian_email = "e124";
  expected.atlassian_jira_token = "j124";
  expected.atlassian_confluence_token = "c124";
  expected.theme = "neon";
  expected.overview_filters = {"p124", "deadlines", "none"};
  expected.backups_dir = "b124";
  expected.json_data_dir = "d124";
  expected.due_windows = {124, -124};
  expected.data_version = 124;
  expected.reminder_panel_project = "r124";
  EXPECT_EQ(read_config(location_).value(), expected);
  EXPECT_TRUE(leftovers().empty());
}

TEST(SettingsWordsTest, WordsAreRecognisedByTheirExactBytes) {
  EXPECT_EQ(parse_theme("default").value(), Theme::Default);
  EXPECT_EQ(parse_theme("neon").value(), Theme::Neon);
  EXPECT_EQ(parse_theme("paper").value(), Theme::Paper);
  EXPECT_EQ(parse_resource_type_filter("all").value(), ResourceTypeFilter::All);
  EXPECT_EQ(parse_resource_type_filter("deadlines").value(), ResourceTypeFilter::Deadlines);
  EXPECT_EQ(parse_priority_filter("urgent").value(), PriorityFilter::Urgent);
  EXPECT_EQ(parse_priority_filter("none").value(), PriorityFilter::None);
  EXPECT_EQ(parse_priority_filter("all").value(), PriorityFilter::All);

  struct Refusal {
    std::function<std::string()> parse;
    std::string text;
  };
  // Generic, because the three parsers return different result types. An accepted word gives a
  // text that matches no expected message, so it fails the comparison.
  const auto error_of = [](auto result) {
    return result ? std::string("(accepted)") : result.error().display();
  };
  // Case and trailing spaces matter, and an empty word is refused too. The refused word is quoted
  // with escapes, so a quote or line break in it cannot break up the message.
  const std::vector<Refusal> refusals = {
      {[&] { return error_of(parse_theme("Neon")); }, "unknown theme \"Neon\""},
      {[&] { return error_of(parse_theme("neon ")); }, "unknown theme \"neon \""},
      {[&] { return error_of(parse_theme("")); }, "unknown theme \"\""},
      {[&] { return error_of(parse_theme("a\"b\n")); }, "unknown theme \"a\\\"b\\n\""},
      {[&] { return error_of(parse_resource_type_filter("Tasks")); },
       "unknown overview resource type \"Tasks\""},
      {[&] { return error_of(parse_priority_filter("Urgent")); },
       "unknown overview priority filter \"Urgent\""},
      {[&] { return error_of(parse_priority_filter("")); },
       "unknown overview priority filter \"\""},
  };
  for (const auto& refusal : refusals)
    EXPECT_EQ(refusal.parse(), refusal.text);

  // theme_index is lenient where parse_theme is strict: words that the parser refuses, such as the
  // empty one and "dark", select the default theme.
  Config config;
  for (const auto& [word, theme] : std::vector<std::pair<std::string, Theme>>{
           {"", Theme::Default}, {"dark", Theme::Default}, {"paper", Theme::Paper}}) {
    config.theme = word;
    EXPECT_EQ(theme_index(config), theme) << word;
  }
}

// Copies the folder out at once, since getpwuid returns a pointer to storage that later calls may
// overwrite. A user without an entry gives an empty string.
std::string passwd_home() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry == nullptr ? std::string() : std::string(entry->pw_dir);
}

// Runs with a scratch environment and puts the old one back.
class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      // Copied before unsetenv, which may invalidate the pointer from getenv. An empty optional
      // means that the variable was not set, which differs from being set to an empty text.
      saved_.emplace_back(name, value == nullptr ? std::optional<std::string>()
                                                 : std::optional<std::string>(value));
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  // Has to include every variable that a case sets; one left out would carry over into later cases
  // and would not be restored.
  static constexpr const char* kNames[] = {"APPDATA", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(EnvironmentTest, SettingsLocationFollowsTheEnvironment) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> env;
    std::string folder;
    std::string key;
  };
  // APPDATA comes first unless it is empty, and may be relative. XDG_CONFIG_HOME and XDG_DATA_HOME
  // count only when absolute; otherwise the folders under the home are used. A trailing slash is
  // not doubled. With APPDATA=/d/ and XDG_DATA_HOME=/d both paths would share one folder, so the
  // key's folder gets the suffix -key.
  const std::vector<Case> cases = {
      {{{"APPDATA", "/roam"}, {"XDG_CONFIG_HOME", "/xdg"}, {"HOME", "/h"}},
       "/roam/brindlecastward",
       "/h/.local/share/brindlecastward/token.key"},
      {{{"APPDATA", "/roam/"}, {"XDG_DATA_HOME", "/data"}, {"HOME", "/h"}},
       "/roam/brindlecastward",
       "/data/brindlecastward/token.key"},
      {{{"APPDATA", ""}, {"XDG_CONFIG_HOME", "/xdg"}, {"HOME", "/h"}},
       "/xdg/brindlecastward",
       "/h/.local/share/brindlecastward/token.key"},
      {{{"XDG_CONFIG_HOME", "relative"}, {"XDG_DATA_HOME", "rel"}, {"HOME", "/h/"}},
       "/h/.config/brindlecastward",
       "/h/.local/share/brindlecastward/token.key"},
      // The key never lies in the settings folder, which is the default data folder.
      {{{"APPDATA", "/h/.local/share"}, {"HOME", "/h"}},
       "/h/.local/share/brindlecastward",
       "/h/.local/share/brindlecastward-key/token.key"},
      {{{"APPDATA", "/d/"}, {"XDG_DATA_HOME", "/d"}},
       "/d/brindlecastward",
       "/d/brindlecastward-key/token.key"},
      // Without HOME the password database names the home folder.
      {{},
       passwd_home() + "/.config/brindlecastward",
       passwd_home() + "/.local/share/brindlecastward/token.key"},
      {{{"APPDATA", "relative-roam"}, {"HOME", "/h"}},
       "relative-roam/brindlecastward",
       "/h/.local/share/brindlecastward/token.key"},
  };
  for (const auto& c : cases) {
    // Clears all four first, because a case lists only the variables it sets and would otherwise
    // inherit those of the case before.
    for (const char* name : kNames)
      ::unsetenv(name);
    for (const auto& [name, value] : c.env)
      ::setenv(name, value, 1);
    const SettingsLocation location = settings_path();
    EXPECT_EQ(location.folder, c.folder);
    EXPECT_EQ(location.file, c.folder + "/settings.json");
    EXPECT_EQ(location.token_key_file, c.key);
    EXPECT_EQ(default_data_dir(location), c.folder);
    EXPECT_EQ(default_backups_dir(location), c.folder + "-backups");
  }
}

}  // namespace
}  // namespace settings
