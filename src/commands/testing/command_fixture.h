#pragma once
// Test fixtures for command bodies: an AppState over a fresh temporary folder (settings and data
// inside it, a clock that advances one second per reading, ids "id-1", "id-2", ...), hosts that
// record instead of acting, and a way to run one command by name with a JSON payload the way the
// dispatcher does. Test code only; not thread-safe except where a class says so.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/call.h"
#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "commands/state.h"

namespace commands::testing {

// Starts at 2024-03-05T10:00:00Z and moves on one second per reading. Thread-safe.
class SteppingClock final : public store::Clock {
 public:
  gocompat::json::GoTime now() const override {
    return gocompat::json::GoTime{1709632800 + next_.fetch_add(1), 0, 0};
  }

 private:
  mutable std::atomic<std::int64_t> next_{0};
};

// "id-1", "id-2", ... Thread-safe.
class CountingIds final : public store::IdGenerator {
 public:
  store::StoreResult<std::string> new_id() const override {
    return "id-" + std::to_string(next_.fetch_add(1) + 1);
  }

 private:
  mutable std::atomic<int> next_{0};
};

// Every dialog answers `answer` (nothing = cancelled). Thread-safe.
class FixedDialogs final : public files::DialogHost {
 public:
  std::optional<std::string> answer;
  std::expected<std::optional<std::string>, std::string> open_file(
      std::string_view, const std::optional<files::FileFilter>&) override {
    return answer;
  }
  std::expected<std::optional<std::string>, std::string> choose_folder(std::string_view) override {
    return answer;
  }
};

// Records what would have been opened. Thread-safe.
class RecordingLauncher final : public opener::Launcher {
 public:
  opener::OpenResult open(std::string_view target) override {
    std::lock_guard lock(mutex_);
    opened_.emplace_back(target);
    return {};
  }
  std::vector<std::string> opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
};

// Every channel records its messages (and whether it was ended) under its number. Thread-safe.
class RecordingChannels final : public ChannelOpener {
 public:
  struct Record {
    std::vector<std::string> messages;
    bool ended = false;
  };
  std::shared_ptr<Channel> open(std::uint64_t channel_id) override {
    return std::make_shared<Recording>(*this, channel_id);
  }
  Record channel(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    for (const auto& [number, record] : records_)
      if (number == id)
        return record;
    return {};
  }

 private:
  class Recording final : public Channel {
   public:
    Recording(RecordingChannels& owner, std::uint64_t id) : owner_(owner), id_(id) {}
    void send(std::string message_json) override {
      std::lock_guard lock(owner_.mutex_);
      owner_.record(id_).messages.push_back(std::move(message_json));
    }
    void end() override {
      std::lock_guard lock(owner_.mutex_);
      owner_.record(id_).ended = true;
    }

   private:
    RecordingChannels& owner_;
    std::uint64_t id_;
  };
  Record& record(std::uint64_t id) {
    for (auto& [number, record] : records_)
      if (number == id)
        return record;
    return records_.emplace_back(id, Record{}).second;
  }
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, Record>> records_;
};

// A temporary folder holding settings/ (the settings folder) and data/ (the data folder), with an
// AppState over them. The folder is removed at destruction.
class CommandFixture {
 public:
  CommandFixture()
      : root_(make_root()),
        dialogs_(std::make_shared<FixedDialogs>()),
        launcher_(std::make_shared<RecordingLauncher>()),
        channels_(std::make_shared<RecordingChannels>()) {
    ::settings::SettingsLocation location{
        .file = (root_ / "settings" / "settings.json").string(),
        .folder = (root_ / "settings").string(),
        .token_key_file = (root_ / "key" / "token.key").string(),
    };
    auto state =
        AppState::create(std::move(location), data_dir(), std::make_shared<SteppingClock>(),
                         std::make_shared<CountingIds>());
    if (!state)
      ADD_FAILURE() << state.error();
    else
      state_ = std::shared_ptr<const AppState>(std::move(*state));
  }
  ~CommandFixture() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  CommandFixture(const CommandFixture&) = delete;
  CommandFixture& operator=(const CommandFixture&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::string data_dir() const { return (root_ / "data").string(); }
  const AppState& state() const { return *state_; }
  std::shared_ptr<const AppState> shared_state() const { return state_; }
  FixedDialogs& dialogs() { return *dialogs_; }
  RecordingLauncher& launcher() { return *launcher_; }
  RecordingChannels& channels() { return *channels_; }
  Hosts hosts() const { return Hosts{dialogs_, launcher_, channels_}; }

  // Runs the command on this thread as the dispatcher would: "Command {} not found" for a name
  // without a body, else the body's answer. `payload_json` must parse.
  Answer call(std::string_view name, std::string payload_json = "{}") {
    const CommandEntry* entry = find_command(name);
    if (entry == nullptr)
      return std::unexpected(command_not_found_text(name));
    auto payload = dto::Payload::parse(std::move(payload_json));
    if (!payload) {
      ADD_FAILURE() << "payload does not parse";
      return std::unexpected(std::string("payload does not parse"));
    }
    const Call call{entry->name, *payload, *state_, *dialogs_, *launcher_, *channels_};
    return run_command(*entry, call);
  }

 private:
  static std::filesystem::path make_root() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ordelin-commands-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr)
      ADD_FAILURE() << "mkdtemp failed";
    return pattern;
  }

  std::filesystem::path root_;
  std::shared_ptr<FixedDialogs> dialogs_;
  std::shared_ptr<RecordingLauncher> launcher_;
  std::shared_ptr<RecordingChannels> channels_;
  std::shared_ptr<const AppState> state_;
};

}  // namespace commands::testing
