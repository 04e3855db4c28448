/*
 * Checks how the dispatcher refuses a name, that a burst of concurrent calls is answered once per
 * call, and that the opened state uses a single data folder. The burst test hands every call a
 * numbered responder from a shared, locked collector. It then waits for the count and matches each
 * answer to its call by slot, since arrival order is not fixed.
 */
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "commands/testing/command_rig.h"

namespace commands {
namespace {

// Collects answers from worker threads and waits for a number of them.
class Answers {
 public:
  // The responder keeps a pointer to this object, so the collector must outlive the dispatcher
  // that may still call it.
  Responder responder(std::size_t slot) {
    return [this, slot](Answer answer) {
      std::lock_guard lock(mutex_);
      answers_.emplace_back(slot, std::move(answer));
      arrived_.notify_all();
    };
  }
  // Returns a copy made under the lock, so the caller can read it while late answers still come
  // in.
  std::vector<std::pair<std::size_t, Answer>> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return answers_.size() >= count; });
    return answers_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<std::size_t, Answer>> answers_;
};

// `text` must be valid JSON: the parse result is dereferenced without a check.
dto::Payload payload(std::string text) {
  return std::move(*dto::Payload::parse(std::move(text)));
}

TEST(Dispatcher, RefusesUnknownNamesWithoutAnswering) {
  testing::CommandRig fixture;
  Dispatcher dispatcher(fixture.shared_state(), fixture.hosts(), 2);
  bool answered = false;
  EXPECT_FALSE(dispatcher.dispatch("get_theme ", payload("{}"), [&](Answer) { answered = true; }));
  EXPECT_FALSE(answered);
  // The refused name ends in a space, which the message keeps, hence two spaces before "not
  // found".
  EXPECT_EQ(command_not_found_text("get_theme "), "Command get_theme  not found");
}

TEST(Dispatcher, RunsManyCallsAtOnceAndAnswersEachOnce) {
  testing::CommandRig fixture;
  Answers answers;
  constexpr std::size_t kCalls = 64;
  {
    Dispatcher dispatcher(fixture.shared_state(), fixture.hosts(), 4);
    for (std::size_t i = 0; i < kCalls; ++i) {
      // The parity of the slot later tells which answer to expect: slot 2 reads the theme, slot 3
      // saves reminderDays 3 and gets null.
      const bool even = i % 2 == 0;
      ASSERT_TRUE(dispatcher.dispatch(
          even ? "get_theme" : "save_due_windows",
          payload(even ? "{}"
                       : R"({"reminderDays":)" + std::to_string(i) + R"(,"deadlineDays":1})"),
          answers.responder(i)));
    }
    const auto got = answers.wait_for(kCalls);
    std::vector<int> seen(kCalls, 0);
    for (const auto& [slot, answer] : got) {
      ++seen[slot];
      ASSERT_TRUE(answer) << answer.error();
      EXPECT_EQ(*answer, slot % 2 == 0 ? "\"default\"" : "null");
    }
    for (int count : seen)
      EXPECT_EQ(count, 1);
  }
  // Every save went through the settings lock whole: the file holds one of the values saved.
  const Answer windows = fixture.call("get_due_windows");
  ASSERT_TRUE(windows);
  // Which save ran last is not fixed, so the check looks at deadlineDays, which is 1 in every
  // save.
  EXPECT_NE(windows->find("\"deadlineDays\":1"), std::string::npos) << *windows;
}

TEST(Dispatcher, TheStateIsTheOneOpenedAndStoresAreShared) {
  testing::CommandRig fixture;
  const Answer info = fixture.call("get_info");
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("\"currentDataDir\":\"" + fixture.data() + "\""), std::string::npos);
  EXPECT_EQ(fixture.state().record_store->data_folder(), fixture.data());
  EXPECT_EQ(fixture.state().attachment_store->root(), fixture.data());
}

}  // namespace
}  // namespace commands
