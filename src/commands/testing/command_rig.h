#pragma once
// The rig of the command tests: the application state over a fresh temporary folder (settings/ the
// settings folder, data/ the data folder, key/ the token key), with the test clock held at
// 2025-01-02T03:04:05Z until the test moves it and ids "id-0001", "id-0002", ... in the order
// asked for, behind the real dispatcher. Calls go in as command names and JSON payload texts,
// exactly as the page sends them, and come back as answers. Dialogs answer what the test scripted.
// A command that opens something outside the program or takes a channel fails the test, unless the
// rig was made to record such openings. Test code only.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/state.h"
#include "json/go_time.h"
#include "json/scanner.h"
#include "json/unquote.h"
#include "store/test_support.h"
#include "store/testing/test_clock.h"
#include "store/testing/test_ids.h"

namespace commands::testing {

// Every dialog answers what was set last (cancelled at first) and is remembered. Thread-safe.
class ScriptedDialogs final : public commands::files::DialogHost {
 public:
  struct Shown {
    std::string title;
    std::optional<commands::files::FileFilter> filter;
  };

  void answer_with(std::expected<std::optional<std::string>, std::string> answer) {
    const std::lock_guard guard(lock_);
    answer_ = std::move(answer);
  }
  std::vector<Shown> shown() const {
    const std::lock_guard guard(lock_);
    return shown_;
  }

  std::expected<std::optional<std::string>, std::string> open_file(
      std::string_view title, const std::optional<commands::files::FileFilter>& filter) override {
    const std::lock_guard guard(lock_);
    shown_.push_back({std::string(title), filter});
    return answer_;
  }
  std::expected<std::optional<std::string>, std::string> choose_folder(
      std::string_view title) override {
    const std::lock_guard guard(lock_);
    shown_.push_back({std::string(title), std::nullopt});
    return answer_;
  }

 private:
  mutable std::mutex lock_;
  std::expected<std::optional<std::string>, std::string> answer_{std::optional<std::string>()};
  std::vector<Shown> shown_;
};

// What a rig does when a command opens something outside the program or takes a channel.
enum class Openings {
  kRefused,   // the test fails
  kRecorded,  // the launcher and the channels record it
};

// Records what would have been opened, or fails the test when refusing. Thread-safe.
class RecordingLauncher final : public opener::Launcher {
 public:
  explicit RecordingLauncher(Openings openings) : refuse_(openings == Openings::kRefused) {}

  opener::OpenResult open(std::string_view target) override {
    if (refuse_)
      ADD_FAILURE() << "no command of this test opens anything; asked to open " << target;
    std::lock_guard lock(mutex_);
    opened_.emplace_back(target);
    return {};
  }
  std::vector<std::string> opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }

 private:
  const bool refuse_;
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
};

// Every channel records its messages (and whether it was ended) under its number; when refusing,
// opening one fails the test and gives none. Thread-safe.
class RecordingChannels final : public ChannelOpener {
 public:
  struct Record {
    std::vector<std::string> messages;
    bool ended = false;
  };

  explicit RecordingChannels(Openings openings) : refuse_(openings == Openings::kRefused) {}

  std::shared_ptr<Channel> open(std::uint64_t channel_id) override {
    if (refuse_) {
      ADD_FAILURE() << "no command of this test takes a channel; asked for " << channel_id;
      return nullptr;
    }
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

  const bool refuse_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, Record>> records_;
};

// Every file below `folder` by its path relative to it, with its bytes; folders as "{path}/"
// with no content, so that an empty folder made or removed shows too.
inline std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string relative = std::filesystem::relative(entry.path(), folder).string();
    if (entry.is_directory())
      files[relative + "/"] = "";
    else
      files[relative] = store::testing::file_text(entry.path().string()).value_or("<unreadable>");
  }
  return files;
}

// How a rig is made; the defaults suit most tests.
struct RigSetup {
  Openings openings = Openings::kRefused;
  std::size_t workers = 8;                  // the dispatcher's shared workers
  std::function<void(AppState&)> adjust{};  // changes the new state before any call
  std::vector<std::string> projects{};      // projects made before any call, named as their ids
};

class CommandRig {
 public:
  // 2025-01-02T03:04:05Z.
  static constexpr gocompat::json::GoTime kStart{1735787045, 0, 0};

  explicit CommandRig(RigSetup setup = {})
      : launcher_(std::make_shared<RecordingLauncher>(setup.openings)),
        channels_(std::make_shared<RecordingChannels>(setup.openings)) {
    auto made = AppState::create(
        ::settings::SettingsLocation{
            .file = root_ / "settings/settings.json",
            .folder = root_ / "settings",
            .token_key_file = root_ / "key/token.key",
        },
        data(), clock_, std::make_shared<store::testing::TestIds>("id-", 4));
    if (!made) {
      ADD_FAILURE() << made.error();
      std::abort();
    }
    if (setup.adjust)
      setup.adjust(**made);
    for (const std::string& id : setup.projects) {
      domain::Project project;
      project.id = id;
      project.name = id;
      if (auto created = (*made)->record_store->projects().create(std::move(project)); !created) {
        ADD_FAILURE() << created.error().display();
        std::abort();
      }
    }
    state_ = std::shared_ptr<const AppState>(std::move(*made));
    dispatcher_ = std::make_unique<Dispatcher>(state_, hosts(), setup.workers);
  }
  CommandRig(const CommandRig&) = delete;
  CommandRig& operator=(const CommandRig&) = delete;

  // Sends the call and waits for its answer. REQUIRES: `payload_json` is one JSON value and
  // `command` a registered name.
  Answer call(std::string_view command, std::string payload_json = "{}") {
    return std::move(post(command, std::move(payload_json)).get());
  }

  // Sends the call; its answer comes when the command has run. REQUIRES as for `call`.
  std::future<Answer> post(std::string_view command, std::string payload_json) {
    auto payload = dto::Payload::parse(std::move(payload_json));
    if (!payload) {
      ADD_FAILURE() << "payload of " << command << " is not JSON";
      std::abort();
    }
    return post_payload(command, std::move(*payload));
  }

  // Sends a call with a payload of any form (raw bytes included) and waits for its answer.
  Answer call_payload(std::string_view command, dto::Payload payload) {
    return std::move(post_payload(command, std::move(payload)).get());
  }

  // Starts every call before waiting for any; the answers in the order of the calls.
  std::vector<Answer> parallel(const std::vector<std::pair<std::string, std::string>>& calls) {
    std::vector<std::future<Answer>> pending;
    pending.reserve(calls.size());
    for (const auto& [command, payload] : calls)
      pending.push_back(post(command, payload));
    std::vector<Answer> answers;
    for (auto& answer : pending)
      answers.push_back(answer.get());
    return answers;
  }

  // The answer's JSON text; fails the test (and gives "") on an error answer.
  std::string ok(std::string_view command, std::string payload_json = "{}") {
    Answer answer = call(command, std::move(payload_json));
    EXPECT_TRUE(answer.has_value()) << command << ": " << answer.error();
    return answer.value_or("");
  }

  // The error text; fails the test (and gives "") on a success.
  std::string err(std::string_view command, std::string payload_json = "{}") {
    Answer answer = call(command, std::move(payload_json));
    EXPECT_FALSE(answer.has_value()) << command << " answered " << answer.value_or("");
    return answer ? "" : answer.error();
  }

  const AppState& state() const { return *state_; }
  std::shared_ptr<const AppState> shared_state() const { return state_; }
  // The rig's own hosts, for a dispatcher of the test's own.
  Hosts hosts() const { return Hosts{dialogs_, launcher_, channels_}; }
  std::string data() const { return root_ / "data"; }
  // A path in the rig's folder, outside the data folder.
  std::string outside(std::string_view relative) const { return root_ / std::string(relative); }
  store::testing::TestClock& clock() { return *clock_; }
  ScriptedDialogs& dialogs() { return *dialogs_; }
  RecordingLauncher& launcher() { return *launcher_; }
  RecordingChannels& channels() { return *channels_; }

 private:
  std::future<Answer> post_payload(std::string_view command, dto::Payload payload) {
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answer = promise->get_future();
    const bool posted = dispatcher_->dispatch(
        command, std::move(payload),
        [promise](Answer result) mutable { promise->set_value(std::move(result)); });
    if (!posted) {
      ADD_FAILURE() << "no command " << command;
      std::abort();
    }
    return answer;
  }

  store::testing::TempFolder root_;
  std::shared_ptr<store::testing::TestClock> clock_ =
      std::make_shared<store::testing::TestClock>(kStart);
  std::shared_ptr<ScriptedDialogs> dialogs_ = std::make_shared<ScriptedDialogs>();
  std::shared_ptr<RecordingLauncher> launcher_;
  std::shared_ptr<RecordingChannels> channels_;
  std::shared_ptr<const AppState> state_;
  // Last, so that calls still running finish before the state goes.
  std::unique_ptr<Dispatcher> dispatcher_;
};

namespace detail {

inline std::string member_span(const gocompat::json::ScannedValue& object, std::string_view key) {
  std::string found;
  if (object.kind != gocompat::json::JsonKind::Object)
    return found;
  for (std::size_t i = 0; i < object.members.size(); ++i) {
    const gocompat::json::ScannedMember& m = object.members[i];
    if (gocompat::json::unquote::unquote(gocompat::json::scan::string_body(m.key)) == key)
      found = std::string(m.value.span);
  }
  return found;
}

}  // namespace detail

// The raw JSON text of the member `key` of the object `json`; "" when it is missing.
inline std::string member(std::string_view json, std::string_view key) {
  auto root = gocompat::json::scan::scan(json);
  EXPECT_TRUE(root.has_value()) << json;
  return root ? detail::member_span(*root, key) : "";
}

// The member `key` of the object `json` as text: a string unquoted, anything else raw.
inline std::string text_member(std::string_view json, std::string_view key) {
  std::string raw = member(json, key);
  if (raw.size() >= 2 && raw.front() == '"')
    return gocompat::json::unquote::unquote(std::string_view(raw).substr(1, raw.size() - 2));
  return raw;
}

// text_member of each element of the array `json`, in order.
inline std::vector<std::string> each_member(std::string_view json, std::string_view key) {
  std::vector<std::string> out;
  auto root = gocompat::json::scan::scan(json);
  EXPECT_TRUE(root.has_value()) << json;
  if (!root || root->kind != gocompat::json::JsonKind::Array)
    return out;
  for (std::size_t i = 0; i < root->elements.size(); ++i)
    out.push_back(text_member(root->elements[i].span, key));
  return out;
}

}  // namespace commands::testing
