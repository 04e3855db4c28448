/*
 * Carries script text from the core to the page and builds the bridge that the page calls back
 * through. A PageChannel numbers its messages and posts each as a call on window.__ordelin;
 * PageScripts queues the calls under a mutex and asks its scheduler for one drain, which hands the
 * batch to the attached evaluator. Until attach() supplies an evaluator, scripts wait in the
 * queue. Event names and the token pass through json_quote, while payloads and channel messages
 * are inserted as they are and must already be JSON.
 */
#include "platform/webview_scripts.h"

#include <glib.h>

#include <cstdio>
#include <utility>

namespace platform::webview {
namespace {

// Both the drain and the answers of calls are dispatched at this priority: GLib runs ready
// sources of one priority in the order they were added, so a call's answer reaches the page only
// after every channel message queued before it.
constexpr int kPagePriority = G_PRIORITY_DEFAULT;

// The page half of the channel protocol. Messages stay in pending until the number in next turns
// up: if 1 arrives before 0 it waits, and 0 then releases both. A channel is forgotten once next
// reaches the count given by __channelEnd, so an end that overtakes messages does not lose them,
// and a number below next is dropped as a repeat. invoke() expects a reply object: it throws err
// when that key exists and otherwise resolves to ok. The @TOKEN@ mark is filled in by
// bridge_script.
constexpr std::string_view kBridgeScript = R"JS((() => {
  'use strict';
  if (window.top !== window || window.__ordelin !== undefined) return;
  const handler = window.webkit.messageHandlers.ordelin;
  const post = handler.postMessage.bind(handler);
  const token = @TOKEN@;
  const hasOwn = Object.prototype.hasOwnProperty;
  const callbacks = new Map();
  let nextCallback = 1;

  function transformCallback(fn, once = false) {
    const id = nextCallback++;
    callbacks.set(id, (value) => {
      if (once) callbacks.delete(id);
      return typeof fn === 'function' ? fn(value) : undefined;
    });
    return id;
  }

  function messageOf(error) {
    if (typeof error === 'string') return error;
    if (error && typeof error.message === 'string') return error.message;
    return String(error);
  }

  function invoke(cmd, args = {}) {
    let sent;
    try {
      // Through JSON, so that a channel handle travels as its reference text.
      const text = JSON.stringify(args === undefined ? {} : args);
      sent = post({ cmd: String(cmd), args: text === undefined ? {} : JSON.parse(text), token });
    } catch (error) {
      return Promise.reject(messageOf(error));
    }
    return Promise.resolve(sent).then(
      (reply) => {
        if (reply && hasOwn.call(reply, 'err')) throw reply.err;
        return reply ? reply.ok : undefined;
      },
      (error) => {
        throw messageOf(error);
      },
    );
  }

  const channels = new Map();
  let nextChannel = 1;

  class Channel {
    constructor() {
      this.id = nextChannel++;
      this.onmessage = () => {};
      channels.set(this.id, { channel: this, next: 0, pending: new Map(), end: null });
    }
    toJSON() {
      return '__CHANNEL__:' + this.id;
    }
  }

  function settle(id, state) {
    while (state.pending.has(state.next)) {
      const message = state.pending.get(state.next);
      state.pending.delete(state.next);
      state.next += 1;
      try {
        state.channel.onmessage(message);
      } catch (error) {
        console.error(error);
      }
    }
    if (state.end !== null && state.next >= state.end) channels.delete(id);
  }

  function channelMessage(id, seq, message) {
    const state = channels.get(id);
    if (!state || seq < state.next) return;
    state.pending.set(seq, message);
    settle(id, state);
  }

  function channelEnd(id, count) {
    const state = channels.get(id);
    if (!state) return;
    state.end = count;
    settle(id, state);
  }

  const listeners = new Map();

  async function listen(event, handler) {
    const callback = transformCallback(handler);
    const eventId = await invoke('shell:event|listen', { event, handler: callback });
    if (!listeners.has(event)) listeners.set(event, []);
    listeners.get(event).push({ eventId, callback });
    return () => {
      const list = listeners.get(event) || [];
      const at = list.findIndex((entry) => entry.eventId === eventId);
      if (at >= 0) list.splice(at, 1);
      callbacks.delete(callback);
      return invoke('shell:event|unlisten', { event, eventId }).catch(() => {});
    };
  }

  function emit(event, payload) {
    return invoke('shell:event|emit', { event, payload }).then(() => undefined);
  }

  function deliverEvent(event, payload) {
    for (const { eventId, callback } of (listeners.get(event) || []).slice()) {
      const fn = callbacks.get(callback);
      if (!fn) continue;
      try {
        fn({ event, id: eventId, payload });
      } catch (error) {
        console.error(error);
      }
    }
  }

  function setBackgroundColor(color) {
    return Promise.all([
      invoke('shell:webview|set_background_color', { color }),
      invoke('shell:window|set_background_color', { color }),
    ]).then(() => undefined);
  }

  const api = Object.freeze({
    invoke,
    transformCallback,
    Channel,
    listen,
    emit,
    setBackgroundColor,
    __channelMessage: channelMessage,
    __channelEnd: channelEnd,
    __event: deliverEvent,
  });
  Object.defineProperty(window, '__ordelin', { value: api, writable: false, configurable: false });
})();
)JS";

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 when there is none
// (overlong forms, surrogates and values above U+10FFFF are not well formed).
std::size_t utf8_sequence_length(std::string_view text) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Reads the first byte unchecked, so `text` must not be empty.
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    // These bounds apply to the second byte alone. After E0 it starts at A0, which refuses
    // overlong forms; after ED it stops at 9F, which refuses surrogates, so ED A0 80 yields 0.
    low = lead == 0xe0 ? 0xa0 : 0x80;
    high = lead == 0xed ? 0x9f : 0xbf;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    low = lead == 0xf0 ? 0x90 : 0x80;
    high = lead == 0xf4 ? 0x8f : 0xbf;
  } else {
    // ASCII leads land here as well, so the caller has to handle bytes below 0x80 itself.
    return 0;
  }
  // The size test comes first, so that at(1) does not read past the end of a cut sequence.
  if (text.size() < length || at(1) < low || at(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xbf) {
      return 0;
    }
  }
  return length;
}

// The callback holds a bare pointer, so the queue must outlive a drain still waiting in the main
// loop. G_SOURCE_REMOVE makes it run once; a later drain needs a new call.
void schedule_idle(PageScripts& scripts) {
  g_idle_add_full(
      kPagePriority,
      [](gpointer data) -> gboolean {
        static_cast<PageScripts*>(data)->drain();
        return G_SOURCE_REMOVE;
      },
      &scripts, nullptr);
}

}  // namespace

std::string json_quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      const std::size_t length = utf8_sequence_length(text.substr(i));
      if (length == 0) {
        out += "\\ufffd";
        // Skips one byte only, so the rest of a broken sequence is judged again: E2 82 at the end
        // of the text gives two replacements.
        ++i;
      } else if (text.substr(i, length) == "\xe2\x80\xa8" ||
                 text.substr(i, length) == "\xe2\x80\xa9") {
        // Valid in JSON, but a line end in older script parsers; the page reads these as script.
        out += text[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
        i += length;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
          out += escaped;
        } else {
          out += static_cast<char>(byte);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

std::string bridge_script(std::string_view token) {
  std::string script(kBridgeScript);
  const std::size_t at = script.find("@TOKEN@");
  // The 7 is the length of the mark, and json_quote brings the surrounding quotes. The mark must
  // stay in the template: without it `at` is npos and replace throws.
  script.replace(at, 7, json_quote(token));
  return script;
}

// The payload goes in verbatim, so it has to be one complete JSON value; an empty one turns into
// null.
std::string event_script(std::string_view event, std::string_view payload_json) {
  return "window.__ordelin.__event(" + json_quote(event) + ", " +
         std::string(payload_json.empty() ? "null" : payload_json) + ");";
}

PageScripts::PageScripts() : scheduler_(schedule_idle) {}

PageScripts::PageScripts(Scheduler scheduler) : scheduler_(std::move(scheduler)) {}

void PageScripts::post(std::string script) {
  bool schedule = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(script));
    // Asks for a drain only when an evaluator exists and no drain is pending. The flag stays set
    // until drain() clears it, so a burst of posts costs one callback.
    schedule = !scheduled_ && evaluator_ != nullptr;
    scheduled_ = scheduled_ || schedule;
  }
  // Called after the lock is released, so that a scheduler which drains at once does not lock the
  // same mutex twice.
  if (schedule) {
    scheduler_(*this);
  }
}

void PageScripts::attach(Evaluator evaluator) {
  bool schedule = false;
  {
    std::lock_guard lock(mutex_);
    evaluator_ = std::move(evaluator);
    // Covers scripts posted while there was no evaluator, for which post() scheduled nothing.
    schedule = !scheduled_ && !queue_.empty();
    scheduled_ = scheduled_ || schedule;
  }
  if (schedule) {
    scheduler_(*this);
  }
}

void PageScripts::drain() {
  std::vector<std::string> batch;
  Evaluator evaluator;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
    // Cleared before the batch runs, so that a script posted during evaluation schedules a drain
    // of its own instead of being left in the queue.
    scheduled_ = false;
    evaluator = evaluator_;
  }
  if (!evaluator) {
    // Puts the batch back in front of whatever was posted meanwhile: batch a, b and queue c give
    // a, b, c. Nothing is scheduled here; attach() finds the queue filled and does that.
    std::lock_guard lock(mutex_);
    batch.insert(batch.end(), std::make_move_iterator(queue_.begin()),
                 std::make_move_iterator(queue_.end()));
    queue_.swap(batch);
    return;
  }
  // Runs without the lock, so an evaluator may itself post.
  for (const std::string& script : batch) {
    evaluator(script);
  }
}

PageChannel::PageChannel(std::shared_ptr<PageScripts> scripts, std::uint64_t id)
    : scripts_(std::move(scripts)), id_(id) {}

void PageChannel::send(std::string_view message_json) {
  // Numbered and queued under one lock, so that the numbers follow the queue's order.
  std::lock_guard lock(mutex_);
  if (ended_) {
    return;
  }
  // The channel's lock is held while post() takes the queue's and may call the scheduler, so a
  // scheduler must not call back into the same channel.
  scripts_->post("window.__ordelin.__channelMessage(" + std::to_string(id_) + ", " +
                 std::to_string(next_++) + ", " + std::string(message_json) + ");");
}

void PageChannel::end() {
  std::lock_guard lock(mutex_);
  if (ended_) {
    return;
  }
  ended_ = true;
  // next_ is now the count: after messages 0 and 1 the page is told 2, and drops the channel once
  // both are delivered.
  scripts_->post("window.__ordelin.__channelEnd(" + std::to_string(id_) + ", " +
                 std::to_string(next_) + ");");
}

}  // namespace platform::webview
