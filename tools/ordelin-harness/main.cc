// ordelin-harness: the program's commands without its window, for tests from outside.
//
// Opens the data exactly as the program's start-up does (the same settings, found through the
// same environment), then reads one JSON object per line on standard input and runs it through the
// real dispatcher, printing one line per call:
//   {"cmd": NAME, "args": {...}}        -> {"ok": ANSWER} or {"err": TEXT}
//   {"parallel": [{"cmd":..}, ...]}     -> all started at once; one answer line each, in the
//                                          order given
//   anything else that is not blank     -> one {"err": TEXT}, so every line is answered
// A call may carry "pick": PATH (or null) and "pick_hex": HEX BYTES: what every dialog of that call
// answers (default: cancelled). Nothing outside is ever opened: each open is printed as
// {"opened": TARGET}. Channel messages are printed as they are sent, {"channel": N, "message": M},
// and a channel's end as {"channel": N, "end": COUNT}. ORDELIN_HARNESS_NOW fixes the clock
// (harness_clock.h).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/startup_state.h"
#include "dto/wire_writer.h"
#include "harness_clock.h"
#include "json/scanner.h"
#include "json/unquote.h"
#include "platform/allocator.h"

namespace {

namespace json = gocompat::json;

// Every line of output goes through here, whole.
class Output {
 public:
  void line(std::string_view text) { line_of({text}); }
  // One line made of the pieces, written one after another: a large answer is never copied
  // into a line of its own.
  void line_of(std::initializer_list<std::string_view> pieces) {
    std::lock_guard lock(mutex_);
    for (std::string_view piece : pieces)
      std::fwrite(piece.data(), 1, piece.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

 private:
  std::mutex mutex_;
};

std::string json_string(std::string_view text) {
  std::string out;
  dto::wire::write_string(out, text);
  return out;
}

// The dialogs of the calls being run answer this.
class ScriptedDialogs final : public commands::files::DialogHost {
 public:
  void set(std::optional<std::string> answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }
  std::expected<std::optional<std::string>, std::string> open_file(
      std::string_view, const std::optional<commands::files::FileFilter>&) override {
    return current();
  }
  std::expected<std::optional<std::string>, std::string> choose_folder(std::string_view) override {
    return current();
  }

 private:
  std::optional<std::string> current() {
    std::lock_guard lock(mutex_);
    return answer_;
  }
  std::mutex mutex_;
  std::optional<std::string> answer_;
};

class PrintingLauncher final : public opener::Launcher {
 public:
  explicit PrintingLauncher(Output& output) : output_(output) {}
  opener::OpenResult open(std::string_view target) override {
    output_.line("{\"opened\":" + json_string(target) + "}");
    return {};
  }

 private:
  Output& output_;
};

class PrintingChannel final : public commands::Channel {
 public:
  PrintingChannel(Output& output, std::uint64_t id) : output_(output), id_(id) {}
  void send(std::string message_json) override {
    std::lock_guard lock(mutex_);
    ++sent_;
    output_.line("{\"channel\":" + std::to_string(id_) + ",\"message\":" + message_json + "}");
  }
  void end() override {
    std::lock_guard lock(mutex_);
    output_.line("{\"channel\":" + std::to_string(id_) + ",\"end\":" + std::to_string(sent_) + "}");
  }

 private:
  Output& output_;
  std::uint64_t id_;
  std::mutex mutex_;
  std::uint64_t sent_ = 0;
};

class PrintingChannels final : public commands::ChannelOpener {
 public:
  explicit PrintingChannels(Output& output) : output_(output) {}
  std::shared_ptr<commands::Channel> open(std::uint64_t channel_id) override {
    return std::make_shared<PrintingChannel>(output_, channel_id);
  }

 private:
  Output& output_;
};

const json::ScannedValue* member(const json::ScannedValue& object, std::string_view key) {
  if (object.kind != json::JsonKind::Object)
    return nullptr;
  const json::ScannedValue* found = nullptr;
  for (const json::ScannedMember& m : object.members) {
    if (json::unquote::unquote(json::scan::string_body(m.key)) == key)
      found = &m.value;
  }
  return found;
}

std::string text_of(const json::ScannedValue& value) {
  return json::unquote::unquote(json::scan::string_body(value));
}

std::optional<std::string> from_hex(std::string_view hex) {
  if (hex.size() % 2 != 0)
    return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const std::string pair(hex.substr(i, 2));
    char* end = nullptr;
    const long value = std::strtol(pair.c_str(), &end, 16);
    if (end != pair.c_str() + 2)
      return std::nullopt;
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

// Writes the answer line of one answered call.
void write_answer(Output& output, const commands::Answer& answer) {
  if (answer)
    output.line_of({"{\"ok\":", *answer, "}"});
  else
    output.line_of({"{\"err\":", json_string(answer.error()), "}"});
}

// Standard input, read one line at a time. A long line (a file's bytes) grows its text in large
// steps: a step's copy is small beside the line, and the room not yet written takes no memory.
class LineReader {
 public:
  // Reads the next line, without its line feed, into `line`; false at the end of the input.
  bool next(std::string& line) {
    line.clear();
    bool read_any = false;
    while (true) {
      if (at_ == held_) {
        // What is there, not a whole chunk: a caller may wait for this line's answer.
        const ssize_t got = ::read(STDIN_FILENO, chunk_, sizeof chunk_);
        if (got < 0 && errno == EINTR)
          continue;
        held_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        at_ = 0;
        if (held_ == 0)
          return read_any;
      }
      read_any = true;
      const char* start = chunk_ + at_;
      const auto* end = static_cast<const char*>(std::memchr(start, '\n', held_ - at_));
      const std::size_t keep = end == nullptr ? held_ - at_ : static_cast<std::size_t>(end - start);
      if (line.size() + keep > line.capacity())
        line.reserve(std::max(line.capacity() * 16, line.size() + keep));
      line.append(start, keep);
      at_ += keep;
      if (end != nullptr) {
        ++at_;
        return true;
      }
    }
  }

 private:
  char chunk_[64 * 1024];
  std::size_t held_ = 0;
  std::size_t at_ = 0;
};

class Harness {
 public:
  Harness(std::shared_ptr<const commands::AppState> state, Output& output)
      : output_(output),
        dialogs_(std::make_shared<ScriptedDialogs>()),
        dispatcher_(std::move(state),
                    commands::Hosts{dialogs_, std::make_shared<PrintingLauncher>(output),
                                    std::make_shared<PrintingChannels>(output)}) {}

  // Starts one call of the line `whole`; the future gives its answer.
  std::future<commands::Answer> start(const dto::Payload& whole, const json::ScannedValue& call) {
    std::promise<commands::Answer> promise;
    std::future<commands::Answer> answer = promise.get_future();
    const json::ScannedValue* cmd = member(call, "cmd");
    if (cmd == nullptr || cmd->kind != json::JsonKind::String) {
      promise.set_value(std::unexpected("harness: a call needs \"cmd\" as a string"));
      return answer;
    }
    if (!set_dialog_answer(call)) {
      promise.set_value(std::unexpected("harness: \"pick_hex\" is no hex text"));
      return answer;
    }
    const std::string name = text_of(*cmd);
    const json::ScannedValue* args = member(call, "args");
    auto payload = args == nullptr ? dto::Payload::parse("{}")
                                   : std::expected<dto::Payload, json::JsonError>(whole.sub(*args));
    if (!payload) {
      promise.set_value(std::unexpected("harness: " + json::to_string(payload.error())));
      return answer;
    }
    auto shared = std::make_shared<std::promise<commands::Answer>>(std::move(promise));
    if (!dispatcher_.dispatch(name, std::move(*payload), [shared](commands::Answer given) {
          shared->set_value(std::move(given));
        })) {
      shared->set_value(std::unexpected(commands::command_not_found_text(name)));
    }
    return answer;
  }

  void run_line(std::string text) {
    // The line is read as one payload, so that the byte arrays of a call's arguments (a member of
    // "args") are decoded straight into bytes. A line it refuses is scanned alone for the
    // harness's own answer.
    auto whole = dto::Payload::parse(std::move(text), 2);
    if (!whole) {
      output_.line("{\"err\":" + json_string("harness: " + json::to_string(whole.error())) + "}");
      return;
    }
    const json::ScannedValue& parsed = whole->root();
    if (const json::ScannedValue* parallel = member(parsed, "parallel")) {
      // One answer per call: a value that holds no calls would be answered by no line at all.
      if (parallel->kind != json::JsonKind::Array || parallel->elements.empty()) {
        output_.line(
            "{\"err\":" + json_string("harness: \"parallel\" needs an array of one or more calls") +
            "}");
        return;
      }
      std::vector<std::future<commands::Answer>> answers;
      for (const json::ScannedValue& call : parallel->elements)
        answers.push_back(start(*whole, call));
      for (auto& answer : answers)
        write_answer(output_, answer.get());
      return;
    }
    write_answer(output_, start(*whole, parsed).get());
  }

 private:
  bool set_dialog_answer(const json::ScannedValue& call) {
    std::optional<std::string> answer;
    if (const json::ScannedValue* hex = member(call, "pick_hex")) {
      answer = from_hex(text_of(*hex));
      if (!answer)
        return false;
    } else if (const json::ScannedValue* pick = member(call, "pick");
               pick != nullptr && pick->kind == json::JsonKind::String) {
      answer = text_of(*pick);
    }
    dialogs_->set(std::move(answer));
    return true;
  }

  Output& output_;
  std::shared_ptr<ScriptedDialogs> dialogs_;
  commands::Dispatcher dispatcher_;
};

}  // namespace

int main() {
  platform::keep_freed_memory();
  auto clock = harness::clock_from_environment();
  if (!clock) {
    std::fprintf(stderr, "ordelin-harness: %s\n", clock.error().c_str());
    return 2;
  }
  auto opened = commands::open_startup_state(commands::load_startup_settings(), *clock);
  if (!opened) {
    std::fprintf(stderr, "Ordelin could not start: %s\n", opened.error().c_str());
    return 1;
  }
  Output output;
  Harness harness(std::shared_ptr<const commands::AppState>(std::move(opened->state)), output);
  LineReader reader;
  std::string line;
  while (reader.next(line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos)
      continue;
    harness.run_line(std::move(line));
  }
  return 0;
}
