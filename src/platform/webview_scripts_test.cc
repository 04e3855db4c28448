/*
 * Exercises the script texts, the drain scheduling and the channel numbering without a web view,
 * through a queue that is drained by hand and records what reaches its evaluator. The channel
 * tests compare whole script strings, so a change to the form of a call has to be made here as
 * well as in the page bridge. The tests after them cover helpers outside the queue: the origin
 * check, the refusal text, the profile folder and starting a thread with a given stack.
 */
#include "platform/webview_scripts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/webview.h"

namespace platform::webview {
namespace {

// The text with a NUL is built with its length, 9, because construction from the bare literal
// would stop at the NUL.
TEST(JsonQuote, EscapesWhatJsonAndScriptSourceNeed) {
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"say \"hi\" \\ now", "\"say \\\"hi\\\" \\\\ now\""},
      {"a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
      {std::string("nul\0bell\x07", 9), "\"nul\\u0000bell\\u0007\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      // Not UTF-8: a lone continuation byte, a cut sequence, an overlong form, a surrogate.
      {"a\x80z", "\"a\\ufffdz\""},
      {"a\xe2\x82", "\"a\\ufffd\\ufffd\""},
      {"\xc0\xaf", "\"\\ufffd\\ufffd\""},
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
      {"line\xe2\x80\xa8para\xe2\x80\xa9", "\"line\\u2028para\\u2029\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_quote(c.text), c.quoted) << c.text;
  }
}

// The quote inside the token shows that it is escaped rather than pasted in, and the absent mark
// shows that the template was filled.
TEST(BridgeScript, CarriesTheTokenAsAStringAndDefinesTheBridge) {
  const std::string script = bridge_script("ab\"cd");
  EXPECT_NE(script.find("const token = \"ab\\\"cd\";"), std::string::npos);
  EXPECT_EQ(script.find("@TOKEN@"), std::string::npos);
  for (const char* name : {"__ordelin", "invoke", "transformCallback", "Channel", "listen",
                           "__channelMessage", "__channelEnd", "__event", "setBackgroundColor"}) {
    EXPECT_NE(script.find(name), std::string::npos) << name;
  }
}

TEST(EventScript, NamesTheEventAsJsonAndPassesThePayload) {
  EXPECT_EQ(event_script("a\"b", "{\"x\":1}"), "window.__ordelin.__event(\"a\\\"b\", {\"x\":1});");
  EXPECT_EQ(event_script("e", ""), "window.__ordelin.__event(\"e\", null);");
}

// A queue drained by hand: what the idle callback does on the main thread.
struct ManualQueue {
  // Counts the requests for a drain; none runs until a test calls drain() itself.
  int scheduled = 0;
  // This lambda and the one in attach() capture this, so the struct must stay where it was built.
  std::shared_ptr<PageScripts> scripts =
      std::make_shared<PageScripts>([this](PageScripts&) { ++scheduled; });
  std::vector<std::string> evaluated;
  void attach() {
    scripts->attach([this](const std::string& script) { evaluated.push_back(script); });
  }
};

// Scripts a and b cause no request until attach() makes the first. Script c joins that pending
// drain, and d needs a second request because the first drain has finished.
TEST(PageScripts, WaitsForTheEvaluatorAndSchedulesOneDrainPerBatch) {
  ManualQueue queue;
  queue.scripts->post("a");
  queue.scripts->post("b");
  EXPECT_EQ(queue.scheduled, 0);
  queue.attach();
  EXPECT_EQ(queue.scheduled, 1);
  queue.scripts->post("c");
  EXPECT_EQ(queue.scheduled, 1);
  queue.scripts->drain();
  EXPECT_EQ(queue.evaluated, (std::vector<std::string>{"a", "b", "c"}));
  queue.scripts->post("d");
  EXPECT_EQ(queue.scheduled, 2);
  queue.scripts->drain();
  EXPECT_EQ(queue.evaluated.back(), "d");
}

TEST(PageChannel, NumbersMessagesInSendOrderAndEndsWithTheirCount) {
  ManualQueue queue;
  queue.attach();
  PageChannel channel(queue.scripts, 7);
  channel.send("{\"step\":1}");
  channel.send("\"two\"");
  channel.end();
  // Both calls after the first end() must leave no trace, so five calls produce three scripts.
  channel.send("3");
  channel.end();
  queue.scripts->drain();
  EXPECT_EQ(queue.evaluated,
            (std::vector<std::string>{"window.__ordelin.__channelMessage(7, 0, {\"step\":1});",
                                      "window.__ordelin.__channelMessage(7, 1, \"two\");",
                                      "window.__ordelin.__channelEnd(7, 2);"}));
}

// The threads send identical text, so only the number tells messages apart. Position i must carry
// number i whichever thread sent it, which can be relied on only while numbering and queueing are
// one step.
TEST(PageChannel, MessagesFromSeveralThreadsKeepTheirNumbersInQueueOrder) {
  ManualQueue queue;
  queue.attach();
  auto channel = std::make_shared<PageChannel>(queue.scripts, 3);
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([channel] {
      for (int i = 0; i < 250; ++i) {
        channel->send("0");
      }
    });
  }
  for (std::thread& sender : senders) {
    sender.join();
  }
  channel->end();
  queue.scripts->drain();
  // Four threads times 250 messages, plus the end call.
  ASSERT_EQ(queue.evaluated.size(), 1001u);
  for (std::size_t i = 0; i < 1000; ++i) {
    EXPECT_EQ(queue.evaluated[i],
              "window.__ordelin.__channelMessage(3, " + std::to_string(i) + ", 0);");
  }
  EXPECT_EQ(queue.evaluated.back(), "window.__ordelin.__channelEnd(3, 1000);");
}

// Scheme and host match without regard to case, and the host must match whole, not just at its
// start. A blob address that wraps the app's own origin is refused too.
TEST(AppOrigin, OnlyTheAppSchemeAndHostWithoutUserOrPort) {
  const struct {
    const char* uri;
    bool same;
  } cases[] = {
      {"app://ordelin/index.html", true},
      {"app://ordelin/", true},
      {"app://ordelin", true},
      {"APP://Ordelin/assets/x.js?v=1#top", true},
      {"app://ordelin.evil/", false},
      {"app://evil/ordelin", false},
      {"app://user@ordelin/", false},
      {"app://ordelin:8080/", false},
      {"https://ordelin/", false},
      {"file:///index.html", false},
      {"about:blank", false},
      {"data:text/html,hi", false},
      {"blob:app://ordelin/1234", false},
      {"", false},
      {"not a uri", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_app_origin(c.uri), c.same) << c.uri;
  }
}

TEST(Grants, RefusalNamesTheCommand) {
  EXPECT_EQ(refusal_text("shell:window|set_title"),
            "shell command shell:window|set_title is not allowed");
}

// A relative XDG_DATA_HOME is passed over in favour of .local/share under HOME, as the XDG rules
// ask. The expected answer changes within one process, so profile_folder must not keep its first
// result.
TEST(ProfileFolder, LiesUnderTheLocalDataFolder) {
  ::setenv("XDG_DATA_HOME", "/tmp/ordelin-data-home", 1);
  EXPECT_EQ(profile_folder("com.quemarl.ordelin"), "/tmp/ordelin-data-home/com.quemarl.ordelin");
  ::setenv("XDG_DATA_HOME", "relative", 1);
  ::setenv("HOME", "/tmp/ordelin-home", 1);
  EXPECT_EQ(profile_folder("com.quemarl.ordelin"),
            "/tmp/ordelin-home/.local/share/com.quemarl.ordelin");
}

// The work writes to locals by reference and the test reads them straight afterwards, so
// run_on_thread must have finished the work by the time it returns.
TEST(RunOnThread, RunsTheWorkOnAThreadWithTheAskedStack) {
  std::size_t stack = 0;
  std::thread::id id;
  ASSERT_TRUE(run_on_thread("test-thread", 8 * 1024 * 1024, [&] {
    id = std::this_thread::get_id();
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  }));
  EXPECT_NE(id, std::this_thread::get_id());
  // A lower bound, since the system may give a larger stack than the 8 MiB asked for.
  EXPECT_GE(stack, 8u * 1024 * 1024);
}

}  // namespace
}  // namespace platform::webview
