#pragma once
// What the core sends to the page: channel messages and events, as script calls evaluated in the
// page strictly in the order they were queued, and the script that the page finds before any of
// its own runs (window.__ordelin). Texts and numbering only; the evaluation itself is done by
// whoever attaches an evaluator (the window's web view).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::webview {

// The JSON string form of `text` ("a\"b"); bytes that are not UTF-8 become U+FFFD.
std::string json_quote(std::string_view text);

// The script that defines window.__ordelin in the top frame. `token` is handed back with every
// call so that the core answers only calls made through this script.
std::string bridge_script(std::string_view token);

// A queue of scripts for the page. post() is safe from any thread; the scripts are evaluated in
// post order on the main thread, in batches drained by one idle callback. Scripts posted before
// an evaluator is attached wait for it.
class PageScripts {
 public:
  using Evaluator = std::function<void(const std::string& script)>;
  // How the drain is scheduled; the default adds an idle callback to GLib's default main
  // context. Tests may drain by hand instead.
  using Scheduler = std::function<void(PageScripts& self)>;

  PageScripts();
  explicit PageScripts(Scheduler scheduler);
  PageScripts(const PageScripts&) = delete;
  PageScripts& operator=(const PageScripts&) = delete;

  void post(std::string script);
  // Main thread. Replaces the evaluator; queued scripts go to the new one.
  void attach(Evaluator evaluator);
  // Main thread: hands every queued script to the evaluator, oldest first.
  void drain();

 private:
  std::mutex mutex_;
  std::vector<std::string> queue_;
  bool scheduled_ = false;
  Evaluator evaluator_;
  Scheduler scheduler_;
};

// The core's end of one page channel. Messages are numbered from 0 in send order and delivered in
// that order; end() tells the page how many were sent. Nothing is sent after end(). Thread-safe.
class PageChannel {
 public:
  PageChannel(std::shared_ptr<PageScripts> scripts, std::uint64_t id);
  // `message_json` is one complete JSON value.
  void send(std::string_view message_json);
  void end();

 private:
  std::shared_ptr<PageScripts> scripts_;
  std::uint64_t id_;
  std::mutex mutex_;
  std::uint64_t next_ = 0;
  bool ended_ = false;
};

// The page call that delivers an event to its listeners: window.__ordelin.__event(name, payload).
std::string event_script(std::string_view event, std::string_view payload_json);

}  // namespace platform::webview
