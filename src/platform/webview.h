#pragma once
// A thin web-view application framework over GTK3 and WebKitGTK: an application builder that
// takes plug-ins, managed state, an invoke handler and a one-shot setup hook, then runs the GTK
// event loop on the calling thread. The page lives on the origin app://ordelin, served from an
// AssetSource; it reaches the core through window.__ordelin (see webview_script.h), whose calls
// arrive at the invoke handler, except the framework's own "shell:" commands, which are answered
// here when granted and refused otherwise.
//
// Everything but Reply and PageScripts belongs to the main thread. No GTK or WebKit type reaches
// this header beyond the opaque window pointer handed to plug-ins.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/webview_scripts.h"

typedef struct _GtkWindow GtkWindow;

namespace platform::webview {

struct Rgba {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// One file answered on the app origin. An empty policy sends no Content-Security-Policy header.
struct ServedFile {
  std::string body;
  std::string media_type;
  std::string content_security_policy;
};

// Where the page's files come from. Safe from any thread.
class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // The file for a request path as the web view asks for it ("/assets/x.js", "/", ""); none is
  // answered as a failed load.
  virtual std::optional<ServedFile> serve(std::string_view path) const = 0;
};

struct WindowConfig {
  std::string label;
  // The page the web view opens, relative to the app origin ("index.html").
  std::string page;
  std::string title;
  double width = 800;
  double height = 600;
  double min_width = 0;
  double min_height = 0;
  // Made by the framework when the application starts; otherwise the setup hook builds it.
  bool create_at_start = false;
};

// The fixed description of the application, built once before the framework starts.
struct Context {
  std::string product_name;
  std::string version;
  // Reverse-domain identifier; names the folder of the web view's profile.
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::shared_ptr<const AssetSource> assets;
  // The framework commands ("shell:event|emit", ...) the page may call.
  std::vector<std::string> granted_commands;
  // RGBA rows of the default window icon, none for no icon.
  struct Icon {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
  };
  std::optional<Icon> default_icon;
};

// The size of a large icon on this desktop (its dialog icons), in pixels; 32 when it gives none.
// Needs no display. Safe from any thread.
int large_icon_size();

// The PNG image `png` read into RGBA rows of `size` by `size` pixels, scaled when it is drawn at
// another size; none when it cannot be read or `size` is not positive. Safe from any thread.
std::optional<Context::Icon> icon_from_png(std::string_view png, int size);

// The answer to one call of the page: the answer's JSON text, or an error text the page's promise
// rejects with. Copies share one call; the first answer wins and later ones are dropped. A call
// whose every copy is dropped unanswered rejects with "the call ended without an answer".
// Safe from any thread: the answer is handed back to the main thread.
class Reply {
 public:
  struct State;
  explicit Reply(std::shared_ptr<State> state);
  void answer(std::expected<std::string, std::string> result) const;

 private:
  std::shared_ptr<State> state_;
};

struct Invocation {
  std::string command;
  // The call's arguments as JSON text ("{}" when the page gave none).
  std::string payload_json;
  Reply reply;
};

// Called on the main thread for every call of the page that is not a framework command.
// Must answer through the reply exactly once, on any thread, now or later.
using InvokeHandler = std::function<void(Invocation)>;

// Something that needs to know the application's windows (the native dialogs, to be modal to
// the window). Called on the main thread.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual void window_created(GtkWindow* window) = 0;
};

class App;
using SetupHook = std::move_only_function<std::expected<void, std::string>(App&)>;

// Values the application keeps until the process ends, one per type.
class ManagedState {
 public:
  template <class T>
  void manage(std::shared_ptr<T> value) {
    values_[std::type_index(typeid(T))] = std::const_pointer_cast<std::remove_const_t<T>>(value);
  }
  // The value of type T, or null.
  template <class T>
  std::shared_ptr<T> get() const {
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

struct WindowHandle {
  GtkWindow* window = nullptr;
};

// The running application as the setup hook sees it.
class App {
 public:
  virtual ~App() = default;
  virtual const Context& context() const = 0;
  virtual ManagedState& state() = 0;
  // Builds a window and its web view from `config`, with `background` behind the page until it
  // paints, and starts loading the configured page. Fails with the framework's text.
  virtual std::expected<WindowHandle, std::string> build_window(const WindowConfig& config,
                                                                Rgba background) = 0;
};

class Builder {
 public:
  Builder();
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  Builder& plugin(std::shared_ptr<Plugin> plugin);
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    state_.manage(std::move(value));
    return *this;
  }
  Builder& invoke_handler(InvokeHandler handler);
  Builder& setup(SetupHook hook);
  // Where channel messages and events are queued for the page; made by the caller so that the
  // command side can hold it before the window exists.
  Builder& page_scripts(std::shared_ptr<PageScripts> scripts);
  // Lets a WebDriver session drive the window. Off unless the program was started for it.
  Builder& allow_automation(bool allowed);

  // Opens the display, builds the web context, makes the windows marked for it, calls the setup
  // hook once the loop is ready, and runs the loop on this thread. Returns only when the
  // application cannot be built (the framework's text). When the main window closes the process
  // ends with status 0 inside the loop; when the setup hook fails it ends with status 101 after
  // the hook's text on standard error.
  std::expected<void, std::string> run(Context context);

 private:
  std::vector<std::shared_ptr<Plugin>> plugins_;
  ManagedState state_;
  InvokeHandler invoke_;
  SetupHook setup_;
  std::shared_ptr<PageScripts> scripts_;
  bool automation_ = false;
};

// "shell command {name} is not allowed": the refusal of a framework command outside the grants.
std::string refusal_text(std::string_view command);

// Whether `uri` lies on the app origin: scheme "app", host "ordelin", no user, no port.
bool is_app_origin(std::string_view uri);

// The folder of the web view's profile: `identifier` under the user's local data folder; none
// when there is no local data folder.
std::optional<std::string> profile_folder(std::string_view identifier);

// Runs `work` on a new thread named `name` with a stack of `stack_size` bytes and waits for it.
// Fails, without running `work`, when the thread cannot be created.
std::expected<void, std::error_code> run_on_thread(const char* name, std::size_t stack_size,
                                                   std::move_only_function<void()> work);

}  // namespace platform::webview
