/*
 * Runs the migration commands over real temporary data folders and checks the answer, the exact
 * event stream and the files left on disk. The fixture lays out a folder and opens an AppState
 * over it; a test then hands run_migration a RecordingChannel, which writes messages and the end
 * of the channel as lines of an EventLog. Comparing whole logs makes order and number count as
 * much as text. Tests that need a particular failure or delay pass their own step table in place
 * of the default one.
 */
#include "commands/migration.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dto/wire_writer.h"
#include "migration/archive_test_support.h"
#include "migration/test_fixtures.h"
#include "settings/settings_store.h"
#include "store/ids.h"
#include "store/test_support.h"
#include "store/testing/test_clock.h"

namespace commands::migration {
namespace {

using ::migration::MigrationStep;
using ::migration::StepResult;
using ::migration::testing::Files;
using ::migration::testing::files_below;
using ::migration::testing::lay_out;
using ::migration::testing::sample_instant;
using store::testing::TempFolder;
using store::testing::TestClock;

// The description the default step table gives its step to version 13. It is compared word for
// word in events and error texts, so rewording the step means changing it here too.
constexpr char kLastStep[] = "give every task a place in the manual order, keeping today's order";
// The archive's name carries the time of the fixture's clock, so it can be a constant only while
// that clock gives sample_instant().
constexpr char kArchive[] = "backup-20260304-050607.zip";

// Every message and the end of one or more channels, in the order they
// happened.
struct EventLog {
  // Two runs on different threads append to one log in SecondRunWaitsForTheFirst, so lines are
  // added under the lock. Tests read `lines` without it once the runs are over.
  std::mutex mutex;
  std::vector<std::string> lines;
  void add(std::string line) {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
  }
};

class RecordingChannel final : public Channel {
 public:
  // The tag goes in front of each line, so two channels can share one log and still be told apart.
  // The channel keeps a reference, so the log must outlive it.
  RecordingChannel(EventLog& log, std::string tag = "") : log_(log), tag_(std::move(tag)) {}
  void send(std::string message_json) override { log_.add(tag_ + message_json); }
  // The end is logged as a line of its own, so a missing, early or repeated end makes the
  // comparison fail. JSON messages begin with a brace and cannot be mistaken for it.
  void end() override { log_.add(tag_ + "end"); }

 private:
  EventLog& log_;
  std::string tag_;
};

// The result includes the surrounding quotes, so callers put it straight after a colon.
std::string json_text(const std::string& text) {
  std::string out;
  dto::wire::write_string(out, text);
  return out;
}

std::string start() {
  return R"({"name":"migration:start"})";
}
// The version is a bare number, not a string: done(13) gives
// {"name":"migration:done","payload":13}.
std::string done(int version) {
  return R"({"name":"migration:done","payload":)" + std::to_string(version) + "}";
}
std::string event(const std::string& name, const std::string& text) {
  return R"({"name":"migration:)" + name + R"(","payload":)" + json_text(text) + "}";
}
// `index` counts from 1, and `version` is the one the step leads to: the first of two steps, going
// to version 5, is progress(1, 2, 5, ...).
std::string progress(int index, int count, int version, const std::string& description) {
  return R"({"name":"migration:progress","payload":{"stepIndex":)" + std::to_string(index) +
         R"(,"stepCount":)" + std::to_string(count) + R"(,"version":)" + std::to_string(version) +
         R"(,"description":)" + json_text(description) + "}}";
}

class MigrationCommand : public ::testing::Test {
 protected:
  // The default layout: the data folder is the settings folder.
  void open(const Files& files) {
    // A further call replaces the folder of the one before, so a test that calls open() repeatedly
    // must drop its state first.
    dir = std::make_unique<TempFolder>();
    data = *dir / "data";
    // The files must be in place before AppState::create, so that the state opens over them as it
    // would at start-up.
    lay_out(data, files);
    ::settings::SettingsLocation location{data + "/settings.json", data, *dir / "token.key"};
    auto made = AppState::create(location, data, std::make_shared<TestClock>(sample_instant()),
                                 std::make_shared<store::RandomIds>());
    // A failed ASSERT returns from the function it stands in, which must therefore be void; the
    // opened state is handed over through the members instead.
    ASSERT_TRUE(made.has_value()) << made.error();
    state = std::move(*made);
  }

  std::string answer_of(const CommandResult<void>& result) {
    return result ? "null" : "error: " + result.error();
  }

  std::string archive_path() const { return data + "/_backup/" + kArchive; }

  // value() throws when the settings cannot be read, so this fits just those tests that leave a
  // readable settings.json behind.
  std::int64_t stored_version() const {
    return ::settings::read_config(state->settings_location).value().data_version;
  }

  // The data files, without the safety backups.
  Files data_files() const {
    // A run that gets as far as the backup leaves an archive below _backup. Counting it would make
    // the folder differ from its earlier snapshot even after a complete rollback.
    Files files = files_below(data);
    std::erase_if(files, [](const auto& file) { return file.first.starts_with("_backup/"); });
    return files;
  }

  // Members are destroyed in reverse order, so declaring the folder first keeps it on disk until
  // the state that was opened over it is gone.
  std::unique_ptr<TempFolder> dir;
  std::string data;
  std::unique_ptr<AppState> state;
};

TEST_F(MigrationCommand, OutcomesByDataState) {
  const std::string task = R"({"id": "t1", "title": "One", "createdAt": "2026-01-01T00:00:00Z"})";
  struct Case {
    std::string name;
    Files files;
    std::vector<std::string> events;  // "{data}" stands for the data folder
    bool needed_before;
    std::int64_t version_after;
  };
  const std::string refused_version =
      "Ordelin can't tell which version this data is from: dataVersion in "
      "settings.json is -1, "
      "which no version of Ordelin writes. Nothing was changed.";
  const Case cases[] = {
      {"fresh: nothing but the store's folders", {}, {start(), done(13)}, true, 13},
      {"current: a newer version than this build's",
       {{"settings.json", R"({"dataVersion": 14})"}, {"tasks/t1.json", task}},
       {start(), done(14)},
       false,
       14},
      {"a version no build writes",
       {{"settings.json", R"({"dataVersion": -1})"}},
       {start(), event("refused", refused_version)},
       true,
       -1},
      {"outdated: one step to run",
       {{"settings.json", R"({"dataVersion": 12})"}, {"tasks/t1.json", task}},
       {start(), event("backed-up", "{archive}"), progress(1, 1, 13, kLastStep), done(13)},
       true,
       13},
  };
  for (const Case& c : cases) {
    // The old state must go before open() replaces the folder it works on.
    state.reset();
    open(c.files);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(needs_migration(*state), c.needed_before);
    // Taken after open(), so a file that opening the state might add does not count as a change
    // made by the run.
    const Files before = data_files();

    EventLog log;
    RecordingChannel channel(log);
    EXPECT_EQ(answer_of(run_migration(*state, channel)), "null");
    std::vector<std::string> expected;
    for (std::string line : c.events) {
      // The archive's path is known only once open() has made the folder, so the table holds a
      // placeholder of nine characters. The path goes in without escaping, which equals its JSON
      // form as long as it holds no quote or backslash.
      if (auto at = line.find("{archive}"); at != std::string::npos)
        line.replace(at, 9, archive_path());
      expected.push_back(line);
    }
    expected.push_back("end");
    EXPECT_EQ(log.lines, expected);
    EXPECT_EQ(stored_version(), c.version_after);
    // Of the versions in the table just -1 lies below 13, so the refused data still needs
    // migration afterwards, while 13 and 14 do not.
    EXPECT_EQ(needs_migration(*state), c.version_after < 13);
    // The fresh case also ends at 13 after needing migration; asking for the task file singles out
    // the outdated one.
    if (c.version_after == 13 && c.needed_before && c.files.contains("tasks/t1.json")) {
      // The task was laid out without a position, so finding 1024 shows that the real step rewrote
      // the file and not merely that the version went up.
      EXPECT_NE(data_files().at("tasks/t1.json").find("\"position\": 1024"), std::string::npos);
      EXPECT_TRUE(store::testing::path_exists(archive_path()));
    } else if (c.name.starts_with("current") || c.name.starts_with("a version")) {
      EXPECT_EQ(data_files(), before);
    }
  }
}

TEST_F(MigrationCommand, UnreadableSettingsAreRefused) {
  open({{"settings.json", "{broken"}});
  // The cause is taken from the settings layer, so the test fixes how the run wraps that text but
  // not its wording.
  const std::string cause = ::settings::read_config(state->settings_location).error().display();
  EventLog log;
  RecordingChannel channel(log);
  EXPECT_EQ(answer_of(run_migration(*state, channel)), "null");
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{
                start(), event("refused", "Ordelin cannot read its settings: " + cause), "end"}));
  EXPECT_TRUE(needs_migration(*state));
  EXPECT_EQ(store::testing::file_text(data + "/settings.json"), "{broken");
}

// The second task file breaks off in the middle of its JSON, so the real step to version 13 fails
// by itself, with no step table made for the test.
TEST_F(MigrationCommand, FailingStepOverRealDataIsRolledBack) {
  const std::string task = R"({"id": "t1", "title": "One"})";
  open({{"settings.json", R"({"dataVersion": 12})"},
        {"tasks/t1.json", task},
        {"tasks/t2.json", "{\"id\": \"t2\", \"title\": "}});
  const Files before = data_files();
  EventLog log;
  RecordingChannel channel(log);
  EXPECT_EQ(answer_of(run_migration(*state, channel)), "null");

  // An ASSERT, because the lines below index into the log and must not run past its end.
  ASSERT_EQ(log.lines.size(), 5u);
  EXPECT_EQ(log.lines[0], start());
  EXPECT_EQ(log.lines[1], event("backed-up", archive_path()));
  EXPECT_EQ(log.lines[2], progress(1, 1, 13, kLastStep));
  // Only the beginning and the end of the message are compared; between them stands the JSON
  // reader's own account of the broken file.
  const std::string prefix = R"({"name":"migration:rolled-back","payload":"migration failed: )"
                             "migration 13 (" +
                             std::string(kLastStep) + "): " + data + "/tasks/t2.json: ";
  EXPECT_TRUE(log.lines[3].starts_with(prefix)) << log.lines[3];
  EXPECT_TRUE(
      log.lines[3].ends_with(" \u2014 data restored from backup at " + archive_path() + "\"}"))
      << log.lines[3];
  EXPECT_EQ(log.lines[4], "end");
  EXPECT_EQ(stored_version(), 12);
  EXPECT_EQ(data_files(), before);
  EXPECT_TRUE(store::testing::path_exists(archive_path()));
}

// Overwrites one file and adds another, so a rollback has to bring back old content and also
// remove what was not there before.
StepResult change_files(const ::migration::DataPaths& paths, const store::IdGenerator&) {
  store::testing::put_file(paths.data_dir + "/tasks/t1.json", "changed by the first step");
  store::testing::put_file(paths.data_dir + "/tasks/new.json", "added by the first step");
  return {};
}
StepResult fail(const ::migration::DataPaths& paths, const store::IdGenerator&) {
  return std::unexpected(::migration::MigrationError::text(paths.data_dir, "refused on purpose"));
}
// Puts a folder where settings.json was. Reading the file then fails whatever rights the test runs
// with, which taking away permissions would not ensure for root.
StepResult break_settings(const ::migration::DataPaths& paths, const store::IdGenerator&) {
  ::unlink(paths.settings_file->c_str());
  store::testing::put_folder(*paths.settings_file);
  return {};
}

// Both steps lie above the stored version 4, so both are run: the first changes files and
// succeeds, the second fails. The task file need not be JSON, as neither step parses it.
TEST_F(MigrationCommand, RollbackUndoesWhatEarlierStepsChanged) {
  open({{"settings.json", R"({"dataVersion": 4})"}, {"tasks/t1.json", "old"}});
  const Files before = data_files();
  const MigrationStep steps[] = {{"first", change_files, 5}, {"second", fail, 6}};
  EventLog log;
  RecordingChannel channel(log);
  EXPECT_EQ(answer_of(run_migration(*state, channel, steps)), "null");
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{
                start(), event("backed-up", archive_path()), progress(1, 2, 5, "first"),
                progress(2, 2, 6, "second"),
                event("rolled-back", "migration failed: migration 6 (second): " + data +
                                         ": refused on purpose \u2014 data restored from backup "
                                         "at " +
                                         archive_path()),
                "end"}));
  EXPECT_EQ(data_files(), before);
  EXPECT_EQ(stored_version(), 4);
}

// The step succeeds and the failure comes afterwards, so the log holds an error event and no
// rolled-back one.
TEST_F(MigrationCommand, VersionThatCannotBeRecordedAfterTheStepsIsAnError) {
  open({{"settings.json", R"({"dataVersion": 12})"}});
  const MigrationStep steps[] = {{"last", break_settings, 13}};
  EventLog log;
  RecordingChannel channel(log);
  ::testing::internal::CaptureStderr();
  const auto result = run_migration(*state, channel, steps);
  // Ends the capture straight after the run, so that the text compared below is what the run
  // printed and nothing from the checks.
  const std::string printed = ::testing::internal::GetCapturedStderr();
  // The settings layer's own text for a settings file it cannot read.
  const std::string cause = ::settings::read_config(state->settings_location).error().display();
  // `cause` comes from the same layer that the run reports from, so its beginning is checked on
  // its own before it serves as the expected text.
  EXPECT_TRUE(cause.starts_with("reading " + data + "/settings.json: ")) << cause;
  EXPECT_EQ(answer_of(result), "error: " + cause);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{start(), event("backed-up", archive_path()),
                                      progress(1, 1, 13, "last"), event("error", cause), "end"}));
  EXPECT_EQ(printed, "settings: failed to persist data version: " + cause + "\n");
}

// A plain file named _backup keeps the backup folder from being made. The step would fail if it
// were reached, but the log shows neither progress nor a rollback.
TEST_F(MigrationCommand, FailedSafetyBackupStopsBeforeAnyStep) {
  open({{"settings.json", R"({"dataVersion": 12})"}, {"_backup", "a file, not a folder"}});
  const MigrationStep steps[] = {{"never", fail, 13}};
  EventLog log;
  RecordingChannel channel(log);
  const std::string cause = data + "/_backup: File exists (os error 17)";
  EXPECT_EQ(answer_of(run_migration(*state, channel, steps)), "error: " + cause);
  EXPECT_EQ(log.lines, (std::vector<std::string>{start(), event("error", cause), "end"}));
  EXPECT_EQ(stored_version(), 12);
}

// Blocks the step until the test lets it go, so that a second run can be
// started meanwhile.
struct Gate {
  // Guards both flags. Step and test wait on the same condition variable for different flags, so
  // each waits with a predicate.
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool open = false;
};
// wait_at_gate receives nothing but the usual step arguments and finds the test's gate through
// this pointer. It must be set before a run starts and stay set until both threads are joined.
Gate* gate = nullptr;

StepResult wait_at_gate(const ::migration::DataPaths&, const store::IdGenerator&) {
  std::unique_lock lock(gate->mutex);
  gate->entered = true;
  gate->changed.notify_all();
  // Waiting releases the mutex, which the test needs in order to see `entered` and to set `open`.
  gate->changed.wait(lock, [] { return gate->open; });
  return {};
}

TEST_F(MigrationCommand, SecondRunWaitsForTheFirst) {
  open({{"settings.json", R"({"dataVersion": 12})"}});
  Gate the_gate;
  gate = &the_gate;
  const MigrationStep steps[] = {{"slow", wait_at_gate, 13}};
  EventLog log;
  RecordingChannel first_channel(log, "1 ");
  RecordingChannel second_channel(log, "2 ");
  std::thread first([&] { (void)run_migration(*state, first_channel, steps); });
  {
    std::unique_lock lock(the_gate.mutex);
    // Once the step has been entered, the first run holds the migration lock, so the second is
    // sure to come after it.
    the_gate.changed.wait(lock, [&] { return the_gate.entered; });
  }
  std::thread second([&] { (void)run_migration(*state, second_channel, steps); });
  // Gives the second run time to reach the lock; one that did not wait would put its "2 " lines
  // among the first run's. Too short a pause could hide such a mistake but cannot make the test
  // fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard lock(the_gate.mutex);
    the_gate.open = true;
  }
  the_gate.changed.notify_all();
  first.join();
  second.join();
  gate = nullptr;
  // The second run finds version 13 recorded by the first, so it reports done with no backup and
  // no step.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"1 " + start(), "1 " + event("backed-up", archive_path()),
                                      "1 " + progress(1, 1, 13, "slow"), "1 " + done(13), "1 end",
                                      "2 " + start(), "2 " + done(13), "2 end"}));
}

}  // namespace
}  // namespace commands::migration
