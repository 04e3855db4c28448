#pragma once
// A command rig for the task, planning and project command tests: the application state over a
// fresh temporary data folder, with a clock the test sets and ids handed out in order, behind
// the real dispatcher. Calls go in as command names and JSON payload texts, exactly as the page
// sends them, and come back as answers. Test code only.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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

namespace commands::testing {

// Gives the instant it was last set to; starts at 2025-01-02T03:04:05Z.
class SetClock final : public store::Clock {
 public:
  gocompat::json::GoTime now() const override {
    return gocompat::json::GoTime{seconds_.load(), 0, 0};
  }
  void set_seconds(std::int64_t seconds) { seconds_.store(seconds); }
  void advance(std::int64_t seconds = 1) { seconds_.fetch_add(seconds); }

 private:
  std::atomic<std::int64_t> seconds_{1735787045};
};

// "id-0001", "id-0002", ... in the order asked for, from any thread.
class CountingIds final : public store::IdGenerator {
 public:
  store::StoreResult<std::string> new_id() const override {
    char text[16];
    std::snprintf(text, sizeof text, "id-%04u", ++made_);
    return std::string(text);
  }

 private:
  mutable std::atomic<unsigned> made_{0};
};

// Every dialog answers what was set last (cancelled at first) and is remembered.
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

class RefusingLauncher final : public opener::Launcher {
 public:
  opener::OpenResult open(std::string_view) override {
    ADD_FAILURE() << "no command of these areas opens anything";
    return {};
  }
};

class NoChannels final : public ChannelOpener {
 public:
  std::shared_ptr<Channel> open(std::uint64_t) override {
    ADD_FAILURE() << "no command of these areas takes a channel";
    return nullptr;
  }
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

class CommandRig {
 public:
  CommandRig() {
    auto made = AppState::create(
        ::settings::SettingsLocation{
            .file = root_ / "settings/settings.json",
            .folder = root_ / "settings",
            .token_key_file = "",
        },
        data(), clock_, std::make_shared<CountingIds>());
    if (!made) {
      ADD_FAILURE() << made.error();
      std::abort();
    }
    state_ = std::shared_ptr<const AppState>(std::move(*made));
    dispatcher_ =
        std::make_unique<Dispatcher>(state_,
                                     Hosts{.dialogs = dialogs_,
                                           .launcher = std::make_shared<RefusingLauncher>(),
                                           .channels = std::make_shared<NoChannels>()},
                                     8);
  }

  // Sends the call and waits for its answer. REQUIRES: `payload_json` is one JSON value and
  // `command` a registered name.
  Answer call(std::string_view command, std::string payload_json = "{}") {
    return std::move(start(command, std::move(payload_json)).get());
  }

  // Sends a call with a payload of any form (raw bytes included) and waits for its answer.
  Answer call_payload(std::string_view command, dto::Payload payload) {
    return std::move(start_payload(command, std::move(payload)).get());
  }

  // Starts every call before waiting for any; the answers in the order of the calls.
  std::vector<Answer> parallel(const std::vector<std::pair<std::string, std::string>>& calls) {
    std::vector<std::future<Answer>> pending;
    pending.reserve(calls.size());
    for (const auto& [command, payload] : calls)
      pending.push_back(start(command, payload));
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
  std::string data() const { return root_ / "data"; }
  std::string outside(std::string_view relative) const { return root_ / std::string(relative); }
  SetClock& clock() { return *clock_; }
  ScriptedDialogs& dialogs() { return *dialogs_; }

 private:
  std::future<Answer> start(std::string_view command, std::string payload_json) {
    auto payload = dto::Payload::parse(std::move(payload_json));
    if (!payload) {
      ADD_FAILURE() << "payload of " << command << " is not JSON";
      std::abort();
    }
    return start_payload(command, std::move(*payload));
  }

  std::future<Answer> start_payload(std::string_view command, dto::Payload payload) {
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
  std::shared_ptr<SetClock> clock_ = std::make_shared<SetClock>();
  std::shared_ptr<ScriptedDialogs> dialogs_ = std::make_shared<ScriptedDialogs>();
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
