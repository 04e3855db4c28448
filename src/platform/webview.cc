/*
 * Opens one GTK window with a WebKit view whose page comes from the app origin and talks to the
 * program through script messages. Builder collects the parts, and run() moves them into an
 * Application, which makes the web context and content manager first, then the window, and then
 * enters the GTK loop. A page call enters at on_message, is checked for token and origin, and goes
 * to the framework's own commands or to the invoke handler; its answer returns through Reply and a
 * hop to the main thread. WebKit callbacks hold the Application as a raw pointer, so it must
 * outlive the web context and is not deleted.
 */
#include "platform/webview.h"

#include <gtk/gtk.h>
#include <pthread.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <span>
#include <utility>

#include "platform/random.h"
#include "platform/user_folders.h"

namespace platform::webview {

namespace {

// The scheme and host appear again in kOrigin and in the script's allow pattern in build(); all of
// them have to change together, or the page loads without its bridge.
constexpr char kScheme[] = "app";
constexpr char kHost[] = "ordelin";
constexpr char kOrigin[] = "app://ordelin/";
// The signal connected in build() carries this same name as its detail; with different names no
// message would reach on_message.
constexpr char kMessageHandler[] = "ordelin";
constexpr char kMainWindowLabel[] = "main";
// The priority of the answers' hop to the main thread; the page's script queue drains at the
// same one, so an answer never overtakes a channel message sent before it.
constexpr int kAnswerPriority = G_PRIORITY_DEFAULT;

// A JSCValue owned here.
class JsValue {
 public:
  // Takes over the caller's reference without adding one, so a borrowed value needs g_object_ref
  // first, as on_message does. Null is allowed, and the readers below treat it as a missing value.
  explicit JsValue(JSCValue* value) : value_(value) {}
  ~JsValue() {
    if (value_ != nullptr) {
      g_object_unref(value_);
    }
  }
  // A copy would release the same reference a second time.
  JsValue(const JsValue&) = delete;
  JsValue& operator=(const JsValue&) = delete;
  JSCValue* get() const { return value_; }

  // Gives an empty holder when this value is not an object, so lookups can be chained without a
  // test at each step: target.property("label").string() is simply none when target is a number.
  JsValue property(const char* name) const {
    return JsValue(value_ != nullptr && jsc_value_is_object(value_)
                       ? jsc_value_object_get_property(value_, name)
                       : nullptr);
  }
  // Accepts a JavaScript string and converts nothing: the number 5 gives none, not "5".
  std::optional<std::string> string() const {
    if (value_ == nullptr || !jsc_value_is_string(value_)) {
      return std::nullopt;
    }
    // The text is allocated for the caller, so it is copied and then released with g_free.
    gchar* text = jsc_value_to_string(value_);
    std::string out = text != nullptr ? text : "";
    g_free(text);
    return out;
  }
  // NaN and infinities count as numbers in JavaScript and come through here; a caller that needs a
  // range has to test it.
  std::optional<double> number() const {
    if (value_ == nullptr || !jsc_value_is_number(value_)) {
      return std::nullopt;
    }
    return jsc_value_to_double(value_);
  }
  // The JSON text of the value; "null" for undefined or a value JSON cannot hold.
  std::string json() const {
    if (value_ == nullptr || jsc_value_is_undefined(value_)) {
      return "null";
    }
    gchar* text = jsc_value_to_json(value_, 0);
    std::string out = text != nullptr ? text : "null";
    g_free(text);
    return out;
  }

 private:
  JSCValue* value_;
};

std::optional<std::uint8_t> colour_byte(const JsValue& value) {
  const std::optional<double> number = value.number();
  // The range is tested before the cast, which is undefined for a double that does not fit. 255
  // passes, 127.5 fails the floor test, and NaN gets past both comparisons but fails there too,
  // since it is unequal to itself.
  if (!number || *number < 0 || *number > 255 || std::floor(*number) != *number) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(*number);
}

// [r, g, b] or [r, g, b, a], each an integer from 0 to 255.
std::optional<Rgba> read_colour(const JsValue& color) {
  if (color.get() == nullptr || !jsc_value_is_array(color.get())) {
    return std::nullopt;
  }
  // Limiting the length to 3 or 4 keeps the loop's index inside the four bytes below.
  const std::optional<double> length = color.property("length").number();
  if (!length || (*length != 3 && *length != 4)) {
    return std::nullopt;
  }
  // Alpha starts opaque and is overwritten when a fourth entry exists: [10, 20, 30] gives 10, 20,
  // 30, 255.
  std::array<std::uint8_t, 4> bytes{0, 0, 0, 255};
  for (guint i = 0; i < static_cast<guint>(*length); ++i) {
    const JsValue item(jsc_value_object_get_property_at_index(color.get(), i));
    const std::optional<std::uint8_t> byte = colour_byte(item);
    // One bad entry rejects the whole colour; no partly read colour gets out.
    if (!byte) {
      return std::nullopt;
    }
    bytes[i] = *byte;
  }
  return Rgba{bytes[0], bytes[1], bytes[2], bytes[3]};
}

// The divisor is a double because integer division would turn every channel below 255 into 0.
GdkRGBA gdk_colour(Rgba colour) {
  return GdkRGBA{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                 colour.alpha / 255.0};
}

// The page's process can fall back to white behind the page (as when the page's colour scheme
// turns between light and dark) while the view still holds the colour it was given, and the view
// ignores a request for the colour it holds. Such a request therefore passes through a neighbour
// one step away, so that it always reaches the page.
void set_view_colour(WebKitWebView* view, Rgba colour) {
  const GdkRGBA wanted = gdk_colour(colour);
  GdkRGBA held{};
  webkit_web_view_get_background_color(view, &held);
  // The view keeps eight bits a channel; its doubles come back a rounding away from ours.
  const auto byte = [](double channel) { return std::lround(channel * 255.0); };
  if (byte(held.red) == colour.red && byte(held.green) == colour.green &&
      byte(held.blue) == colour.blue && byte(held.alpha) == colour.alpha) {
    GdkRGBA neighbour = wanted;
    // Red moves down one step, 200 to 199, or up from 0 to 1, where there is nothing below. The
    // neighbour thus differs from the held colour in its eight-bit form too.
    neighbour.red = colour.red > 0 ? (colour.red - 1) / 255.0 : 1.0 / 255.0;
    webkit_web_view_set_background_color(view, &neighbour);
  }
  // Comes last, so the view ends with the wanted colour whether or not it passed through the
  // neighbour.
  webkit_web_view_set_background_color(view, &wanted);
}

// Sixteen random bytes written as 32 hex digits. An empty string means that no random bytes could
// be had, and build() stops on it.
std::string random_token() {
  std::array<std::byte, 16> bytes{};
  if (!fill_random(bytes)) {
    return {};
  }
  std::string token;
  for (const std::byte b : bytes) {
    // Two digits and the closing zero. The padding keeps a byte of 10 as "0a", so the token's
    // length is fixed.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(b));
    token += hex;
  }
  return token;
}

// The provider stays attached to the window and loading replaces its former rule, so each later
// colour reuses the same provider.
void set_window_colour(GtkWidget* window, GtkCssProvider* provider, Rgba colour) {
  char css[128];
  std::snprintf(css, sizeof css, "window { background-color: rgba(%u, %u, %u, %.4f); }", colour.red,
                colour.green, colour.blue, colour.alpha / 255.0);
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_widget_queue_draw(window);
}

// Turns the engine's feature `identifier` on or off; one this engine does not know is left alone.
void set_engine_feature(WebKitSettings* settings, const char* identifier, bool enabled) {
  // The list is owned here, while each feature taken from it is borrowed; the list is therefore
  // released after the loop, and the early exit is a break rather than a return.
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), identifier) == 0) {
      webkit_settings_set_feature_enabled(settings, feature, enabled ? TRUE : FALSE);
      break;
    }
  }
  webkit_feature_list_unref(features);
}

}  // namespace

// ---- Reply -------------------------------------------------------------------------------------

struct Reply::State {
  // Both references are handed on to the main thread with the answer; nothing here unrefs them,
  // so that no WebKit object is released off the main thread.
  WebKitScriptMessageReply* reply = nullptr;
  JSCContext* context = nullptr;
  // Copies of a Reply may answer from several threads at once; the exchange on this flag lets one
  // caller through to send() and turns the others away.
  std::atomic<bool> answered{false};

  // Moves both references out of the state, so it can run once; each caller wins the exchange on
  // `answered` first.
  void send(std::string reply_json);
  // Runs on whichever thread drops the last Reply copy. A call nobody answered still gets an error
  // here, so the page's promise does not wait forever.
  ~State() {
    if (!answered.exchange(true)) {
      send("{\"err\":" + json_quote("the call ended without an answer") + "}");
    }
  }
};

namespace {

// What one answer carries to the main thread. It owns both references until free_hop gives them
// back.
struct Hop {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string json;
};

// Parses the answer in the context the call came from. An application's error arrives here as a
// value too, in the form {"err": ...}; WebKit's own error reply is used when the text yields no
// value.
gboolean deliver_answer(gpointer data) {
  Hop* hop = static_cast<Hop*>(data);
  JSCValue* value = jsc_value_new_from_json(hop->context, hop->json.c_str());
  if (value != nullptr) {
    webkit_script_message_reply_return_value(hop->reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(hop->reply, "the answer is not JSON");
  }
  // One delivery for each hop; free_hop then runs as the source's destroy callback.
  return G_SOURCE_REMOVE;
}

// Runs after deliver_answer, on the same thread, which is what keeps the release of WebKit objects
// on the main thread.
void free_hop(gpointer data) {
  Hop* hop = static_cast<Hop*>(data);
  webkit_script_message_reply_unref(hop->reply);
  g_object_unref(hop->context);
  delete hop;
}

}  // namespace

// Called on the thread that is running the main loop, GLib delivers the answer before this
// returns; called from another thread, it queues the delivery at kAnswerPriority.
void Reply::State::send(std::string reply_json) {
  // The exchanges leave null pointers behind in the state, so the hop is the one owner from here
  // on.
  Hop* hop = new Hop{std::exchange(reply, nullptr), std::exchange(context, nullptr),
                     std::move(reply_json)};
  g_main_context_invoke_full(g_main_context_default(), kAnswerPriority, deliver_answer, hop,
                             free_hop);
}

Reply::Reply(std::shared_ptr<State> state) : state_(std::move(state)) {}

// Can be const because the flag lives in the shared state. The result goes into the reply as it is
// and must already be JSON text, while an error is plain text and gets quoted: "5" becomes
// {"ok":5}, and the error no becomes {"err":"no"}.
void Reply::answer(std::expected<std::string, std::string> result) const {
  if (state_->answered.exchange(true)) {
    return;
  }
  if (!result) {
    state_->send("{\"err\":" + json_quote(result.error()) + "}");
    return;
  }
  // Sized once: a long answer grown by appending would be copied twice and, past the
  // allocator's map threshold, land in fresh pages.
  constexpr std::string_view kHead = "{\"ok\":";
  std::string reply;
  // The last 1 is for the closing brace: for "null" this reserves 6 + 4 + 1 = 11 characters.
  reply.reserve(kHead.size() + result->size() + 1);
  reply.append(kHead).append(*result).push_back('}');
  state_->send(std::move(reply));
}

// ---- helpers -----------------------------------------------------------------------------------

std::string refusal_text(std::string_view command) {
  return "shell command " + std::string(command) + " is not allowed";
}

bool is_app_origin(std::string_view uri) {
  // GLib wants text that ends in a zero, which a string_view does not promise.
  const std::string text(uri);
  GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) {
    return false;
  }
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  // Compares whole parsed parts rather than a prefix, so a longer host that merely begins with the
  // right name fails. Letter case is ignored in scheme and host. A port of -1 means that none was
  // written.
  const bool same = scheme != nullptr && g_ascii_strcasecmp(scheme, kScheme) == 0 &&
                    host != nullptr && g_ascii_strcasecmp(host, kHost) == 0 &&
                    g_uri_get_userinfo(parsed) == nullptr && g_uri_get_port(parsed) == -1;
  // The scheme and host pointers belong to the parsed address, so the comparison has to be
  // finished before this release.
  g_uri_unref(parsed);
  return same;
}

std::optional<std::string> profile_folder(std::string_view identifier) {
  std::optional<std::string> base = user_data_folder();
  // An empty identifier would make the shared data folder itself the profile folder, mixed with
  // the data of other programs.
  if (!base || identifier.empty()) {
    return std::nullopt;
  }
  return *base + "/" + std::string(identifier);
}

// The calling thread blocks until `work` is done, so `work` may refer to the caller's local
// variables.
std::expected<void, std::error_code> run_on_thread(const char* name, std::size_t stack_size,
                                                   std::move_only_function<void()> work) {
  struct Start {
    std::move_only_function<void()> work;
  };
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes); error != 0) {
    return std::unexpected(std::error_code(error, std::generic_category()));
  }
  pthread_attr_setstacksize(&attributes, stack_size);
  // Lives on this stack and is handed over by address; the join below keeps it alive for as long
  // as the thread uses it.
  Start start{std::move(work)};
  pthread_t thread;
  const int error = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        static_cast<Start*>(data)->work();
        return nullptr;
      },
      &start);
  // The attributes are read while the thread is being created, so they can go now, on success and
  // failure alike.
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    return std::unexpected(std::error_code(error, std::generic_category()));
  }
  // The handle is valid until the join, even if the work has already ended. Linux takes names of
  // up to 15 characters; a longer one is refused, and the thread then runs on under its former
  // name.
  pthread_setname_np(thread, name);
  pthread_join(thread, nullptr);
  return {};
}

// ---- the running application -------------------------------------------------------------------

namespace {

class Application final : public App {
 public:
  Application(Context context, ManagedState state, std::vector<std::shared_ptr<Plugin>> plugins,
              InvokeHandler invoke, std::shared_ptr<PageScripts> scripts, bool automation)
      : context_(std::move(context)),
        state_(std::move(state)),
        plugins_(std::move(plugins)),
        invoke_(std::move(invoke)),
        scripts_(std::move(scripts)),
        automation_(automation) {}

  // Has to succeed before the setup hook may call build_window(), which needs the web context and
  // content manager made here.
  std::expected<void, std::string> build();

  const Context& context() const override { return context_; }
  ManagedState& state() override { return state_; }
  std::expected<WindowHandle, std::string> build_window(const WindowConfig& config,
                                                        Rgba background) override;

  // Filled by run() after build() and moved out by the first idle callback, so the hook runs once.
  SetupHook setup;

 private:
  // The handlers are static because GLib takes plain function pointers; `self` is the Application
  // registered with each of them.
  static void on_app_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                                    gpointer self);

  bool accepts(const JsValue& message) const;
  void framework_command(const std::string& command, const JsValue& args, const Reply& reply);
  void emit(const std::string& event, const std::string& payload_json);

  Context context_;
  ManagedState state_;
  std::vector<std::shared_ptr<Plugin>> plugins_;
  InvokeHandler invoke_;
  std::shared_ptr<PageScripts> scripts_;
  bool automation_;

  // Made once for each run; the injected script and accepts() have to use the same value.
  std::string token_;
  WebKitWebContext* web_context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  // Null until build_window() has run; accepts() refuses every message while it is.
  WebKitWebView* main_view_ = nullptr;
  GtkWidget* main_window_ = nullptr;
  // Kept so that a later colour command can load a new rule into the window's provider.
  GtkCssProvider* window_css_ = nullptr;
  // Listener ids by event name. emit() asks merely whether an event has a listener, and unlisten
  // removes by id.
  std::map<std::string, std::vector<std::uint64_t>> listeners_;
  std::uint64_t next_listener_ = 0;
};

std::expected<void, std::string> Application::build() {
  // Comes first because the bridge script below is built with the token.
  token_ = random_token();
  if (token_.empty()) {
    return std::unexpected("the page's token cannot be made");
  }
  // The profile (local storage, caches) stays in the local data folder, apart from the user's
  // settings and data; without one the web view keeps its own default.
  if (std::optional<std::string> folder = profile_folder(context_.identifier)) {
    // Sits inside the profile folder, so one folder holds everything the web view stores.
    const std::string cache = *folder + "/cache";
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", folder->c_str(), "base-cache-directory", cache.c_str(), nullptr);
    web_context_ = webkit_web_context_new_with_website_data_manager(manager);
    // The context holds its own reference to the manager.
    g_object_unref(manager);
  } else {
    web_context_ = webkit_web_context_new();
  }

  // Registered before any view exists, so the first load already finds its handler. There is no
  // destroy callback, as the context does not own the Application.
  webkit_web_context_register_uri_scheme(web_context_, kScheme, on_app_request, this, nullptr);
  // Secure, so the page gets the APIs of a secure context; CORS-enabled, so module scripts load.
  // Not local: a local scheme blocks module scripts.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  content_ = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kMessageHandler,
                                                                         nullptr);
  g_signal_connect(content_, "script-message-with-reply-received::ordelin", G_CALLBACK(on_message),
                   this);
  const std::string script = bridge_script(token_);
  // The pattern list ends with a null. It keeps the script, and the token in it, out of documents
  // from other origins. Injection at document start puts the bridge in place before the page's own
  // scripts run.
  const char* const allow[] = {"app://ordelin/*", nullptr};
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content_, user_script);
  webkit_user_script_unref(user_script);

  // The same flag also marks the view in build_window(); a session needs both the context's
  // permission and a view made for automation.
  if (automation_) {
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    g_signal_connect(web_context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }

  for (const WindowConfig& config : context_.windows) {
    if (config.create_at_start) {
      // Rgba{} is opaque black. A second window marked for the start makes build_window() fail,
      // and the whole build with it.
      if (auto built = build_window(config, Rgba{}); !built) {
        return std::unexpected(built.error());
      }
    }
  }
  return {};
}

std::expected<WindowHandle, std::string> Application::build_window(const WindowConfig& config,
                                                                   Rgba background) {
  // The checks come before anything is created, so a refused call leaves no half-made window and
  // can be tried again with another configuration.
  if (main_window_ != nullptr) {
    return std::unexpected("the application has one window, and it exists already");
  }
  if (config.width <= 0 || config.height <= 0) {
    return std::unexpected("the window " + config.label + " has no size");
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(std::lround(config.width)),
                              static_cast<int>(std::lround(config.height)));
  // One limit is enough: a minimum width of 400 with no minimum height gives hints of 400 by 0.
  // The mask makes GTK read the minimum size and ignore the other fields.
  if (config.min_width > 0 || config.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(std::lround(config.min_width));
    hints.min_height = static_cast<int>(std::lround(config.min_height));
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (context_.default_icon) {
    const Context::Icon& icon = *context_.default_icon;
    // Copies the pixels, so the icon does not depend on the context's vector.
    GBytes* pixels = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    // Eight bits a channel with alpha makes four bytes a pixel, and rows follow each other without
    // padding: a 32-pixel row takes 128 bytes. The vector must hold height times that.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                  icon.height, icon.width * 4);
    gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(pixels);
  }
  window_css_ = gtk_css_provider_new();
  gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                 GTK_STYLE_PROVIDER(window_css_),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // Set before the window is shown, so its first frame already has this colour instead of the
  // theme's.
  set_window_colour(window, window_css_, background);

  // These properties can be set only while the view is being constructed, hence g_object_new and
  // not a later setter.
  WebKitWebView* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                   content_, "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
#ifdef NDEBUG
  webkit_settings_set_enable_developer_extras(settings, FALSE);
#else
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // Scrolling areas scroll on the page's own thread. Scrolled apart from it, every area newly
  // shown (a list opening over the whole window, a screen's panes) has the compositor draw the
  // window again frame after frame for about a second, each frame composing every layer anew, a
  // blurred backdrop included; a key typed meanwhile waits for those frames. The page's long lists
  // draw only the rows near the view, so scrolling them on its thread costs little.
  set_engine_feature(settings, "AsyncOverflowScrolling", false);
  set_view_colour(view, background);

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  // The page (or a WebDriver session ending) asks to close: the window goes, and with it the loop.
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer toplevel) {
                     // Destroying the window fires the handler below, which makes gtk_main()
                     // return in run().
                     gtk_widget_destroy(GTK_WIDGET(toplevel));
                   }),
                   window);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }),
                   nullptr);
  // The container takes over the new view's floating reference, so the view lives as long as the
  // window holds it.
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  // Both pointers are set before the load starts, because accepts() needs the view for the page's
  // first message.
  main_view_ = view;
  main_window_ = window;
  // The length is passed along, so the script needs no scan for its end. No callback is given, so
  // a script's result or exception is not reported here.
  scripts_->attach([view](const std::string& script) {
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  });
  // Plug-ins learn of the window before the page loads, so a command of the page that needs a
  // parent window finds it known.
  for (const std::shared_ptr<Plugin>& plugin : plugins_) {
    plugin->window_created(GTK_WINDOW(window));
  }
  // kOrigin ends in a slash, so the configured page is written without one: "index.html" becomes
  // the origin followed by index.html.
  const std::string page = std::string(kOrigin) + config.page;
  webkit_web_view_load_uri(view, page.c_str());
  gtk_widget_show_all(window);
  // Keys go to the page at once, without a click into it first.
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return WindowHandle{GTK_WINDOW(window)};
}

void Application::on_app_request(WebKitURISchemeRequest* request, gpointer self) {
  const Application& app = *static_cast<Application*>(self);
  std::optional<ServedFile> file;
  // The handler is called for every address of the scheme, whatever its host, so the origin is
  // tested here as well.
  if (is_app_origin(webkit_uri_scheme_request_get_uri(request)) && app.context_.assets) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    file = app.context_.assets->serve(path != nullptr ? path : "");
  }
  if (!file) {
    // WebKit takes its own copy of the error, which leaves this one to be freed here.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // Read before the move below, which takes the body's contents away.
  const gint64 length = static_cast<gint64>(file->body.size());
  // The answer takes the decoded file over rather than a copy of it: the script bundle is large.
  auto* body = new std::string(std::move(file->body));
  // The bytes point into the heap string, which must not change from here on; the callback deletes
  // it when the last reference to the bytes goes.
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); },
      body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, file->media_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!file->content_security_policy.empty()) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                file->content_security_policy.c_str());
  }
  // The response takes ownership of the headers, so they are not released here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// A message counts when the view shows a page of the app origin and the message carries this run's
// token. The address is null before the first load, and that refuses too.
bool Application::accepts(const JsValue& message) const {
  if (main_view_ == nullptr) {
    return false;
  }
  const char* uri = webkit_web_view_get_uri(main_view_);
  if (uri == nullptr || !is_app_origin(uri)) {
    return false;
  }
  // Only the script injected into the top frame knows the token.
  const std::optional<std::string> token = message.property("token").string();
  return token && *token == token_;
}

gboolean Application::on_message(WebKitUserContentManager*, JSCValue* message,
                                 WebKitScriptMessageReply* reply, gpointer self) {
  Application& app = *static_cast<Application*>(self);
  // Made before any check, so a refused call is answered the same way as an accepted one.
  auto state = std::make_shared<Reply::State>();
  // WebKit lends the reply for the length of this callback, but the answer may come long after;
  // hence the extra references here and on the context.
  state->reply = webkit_script_message_reply_ref(reply);
  state->context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  const Reply answer(state);

  const JsValue call(JSC_VALUE(g_object_ref(message)));
  const std::optional<std::string> command = call.property("cmd").string();
  // A wrong token and a missing command get the same short text, which does not tell the page
  // which test failed.
  if (!app.accepts(call) || !command) {
    answer.answer(std::unexpected(std::string("refused")));
    return TRUE;
  }
  const JsValue args = call.property("args");
  // The prefix is reserved: such a command does not reach the invoke handler, even when it is not
  // granted.
  if (command->starts_with("shell:")) {
    app.framework_command(*command, args, answer);
    return TRUE;
  }
  // Missing arguments become an empty object, while an explicit null stays "null".
  std::string payload =
      args.get() == nullptr || jsc_value_is_undefined(args.get()) ? "{}" : args.json();
  if (app.invoke_) {
    // The handler gets its own copy of the reply, and this function's copy goes at return. If the
    // handler then drops its copy unanswered, the state's destructor rejects the call.
    app.invoke_(Invocation{*command, std::move(payload), answer});
  } else {
    answer.answer(std::unexpected("Command " + *command + " not found"));
  }
  // True tells WebKit that the reply is taken care of, now or later.
  return TRUE;
}

void Application::emit(const std::string& event, const std::string& payload_json) {
  // find() rather than the index operator, which would add an empty entry for every event emitted
  // without a listener.
  auto it = listeners_.find(event);
  if (it != listeners_.end() && !it->second.empty()) {
    // Posted once for the event, however many listeners it has.
    scripts_->post(event_script(event, payload_json));
  }
}

void Application::framework_command(const std::string& command, const JsValue& args,
                                    const Reply& reply) {
  const std::vector<std::string>& grants = context_.granted_commands;
  // Tested before the arguments are looked at, so a command outside the grants gets the same
  // refusal whatever it carries.
  if (std::find(grants.begin(), grants.end(), command) == grants.end()) {
    reply.answer(std::unexpected(refusal_text(command)));
    return;
  }
  const auto invalid = [&](std::string_view what) {
    reply.answer(
        std::unexpected("invalid args for shell command " + command + ": " + std::string(what)));
  };
  if (command == "shell:event|listen") {
    const std::optional<std::string> event = args.property("event").string();
    // The handler id has to be present as a number but is not stored; removal goes by the listener
    // id handed out below.
    if (!event || !args.property("handler").number()) {
      return invalid("expected an event name and a handler id");
    }
    // Counts across all events and starts at 1, so no two listeners share an id.
    const std::uint64_t id = ++next_listener_;
    listeners_[*event].push_back(id);
    reply.answer(std::to_string(id));
  } else if (command == "shell:event|unlisten") {
    const std::optional<std::string> event = args.property("event").string();
    const std::optional<double> id = args.property("eventId").number();
    if (!event || !id) {
      return invalid("expected an event name and a listener id");
    }
    auto it = listeners_.find(*event);
    // An unknown event or an id already removed is no error: the page gets null in each case, so a
    // repeated unlisten does no harm.
    if (it != listeners_.end()) {
      std::erase(it->second, static_cast<std::uint64_t>(*id));
    }
    reply.answer(std::string("null"));
  } else if (command == "shell:event|emit" || command == "shell:event|emit_to") {
    const std::optional<std::string> event = args.property("event").string();
    if (!event) {
      return invalid("expected an event name");
    }
    bool to_this_window = true;
    if (command == "shell:event|emit_to") {
      const JsValue target = args.property("target");
      // The target may be the label itself, "main", or an object with a label property. Any other
      // label, or none, sends nothing, yet the call is still answered with null.
      std::optional<std::string> label = target.string();
      if (!label) {
        label = target.property("label").string();
      }
      to_this_window = label && *label == kMainWindowLabel;
    }
    if (to_this_window) {
      // A missing payload is undefined and goes out as null.
      emit(*event, args.property("payload").json());
    }
    reply.answer(std::string("null"));
  } else {
    // Every granted command without a branch above comes here and is read as a colour command, so
    // a new command needs its own branch before this one.
    const std::optional<Rgba> colour = read_colour(args.property("color"));
    if (!colour) {
      return invalid("expected a color [r, g, b, a] of integers from 0 to 255");
    }
    if (command == "shell:webview|set_background_color" && main_view_ != nullptr) {
      set_view_colour(main_view_, *colour);
    } else if (command == "shell:window|set_background_color" && main_window_ != nullptr) {
      set_window_colour(main_window_, window_css_, *colour);
    }
    reply.answer(std::string("null"));
  }
}

gboolean Application::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // The page never leaves its own origin, in any frame; outside links are opened by the
      // desktop through a command. A file dropped onto the window is such a navigation too.
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // An address that is missing or cannot be parsed is treated like a foreign one and ignored.
      if (uri != nullptr && is_app_origin(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      // True ends the matter; with false WebKit would apply its default decision as well.
      return TRUE;
    }
    // The application has one window, so a link or script that asks for another gets none.
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      // Responses are left to WebKit's default handling.
      return FALSE;
  }
}

void Application::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                        gpointer self) {
  Application& app = *static_cast<Application*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app.context_.product_name.c_str());
  // The zeros stand for parts the version text lacks: "1.4" gives 1, 4 and 0.
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(app.context_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, static_cast<guint64>(major),
                                      static_cast<guint64>(minor), static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The session drives the one window; its view was made to be controlled by automation.
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                     // Read when the session asks for a view, not when it starts, so a window
                     // built in between is found.
                     return static_cast<Application*>(data)->main_view_;
                   }),
                   self);
}

}  // namespace

// ---- the builder -------------------------------------------------------------------------------

Builder::Builder() : scripts_(std::make_shared<PageScripts>()) {}

// Plug-ins are told of the window in the order they were added.
Builder& Builder::plugin(std::shared_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

// A later call replaces the earlier handler. Without one, each command that is not the framework's
// own is answered as not found.
Builder& Builder::invoke_handler(InvokeHandler handler) {
  invoke_ = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

// Has to come before run() and must not be null, since build_window() attaches the view to it
// without a test.
Builder& Builder::page_scripts(std::shared_ptr<PageScripts> scripts) {
  scripts_ = std::move(scripts);
  return *this;
}

Builder& Builder::allow_automation(bool allowed) {
  automation_ = allowed;
  return *this;
}

// Moves the plug-ins, state, handler and hook out of the builder, so one builder serves one run.
std::expected<void, std::string> Builder::run(Context context) {
  // Unlike gtk_init(), this reports a missing display to the caller instead of ending the process.
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::unexpected("the display cannot be opened");
  }
  // Never destroyed: the process ends inside the loop.
  auto* app = new Application(std::move(context), std::move(state_), std::move(plugins_),
                              std::move(invoke_), scripts_, automation_);
  if (auto built = app->build(); !built) {
    return std::unexpected(built.error());
  }
  app->setup = std::move(setup_);
  // Queued now but run on the loop's first turns. Its high priority puts it ahead of sources at
  // default priority, such as answers queued by other threads.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        Application& self = *static_cast<Application*>(data);
        // Moved into a local, so whatever the hook captured is released as soon as it has run.
        SetupHook hook = std::move(self.setup);
        if (hook) {
          if (auto done = hook(self); !done) {
            std::fprintf(stderr, "the application's setup failed: %s\n", done.error().c_str());
            // _Exit flushes no streams and runs no destructors or exit handlers, so the message is
            // pushed out by hand first.
            std::fflush(stderr);
            std::_Exit(101);
          }
        }
        return G_SOURCE_REMOVE;
      },
      app, nullptr);
  // Blocks until the window's destroy handler calls gtk_main_quit().
  gtk_main();
  // Nothing of the program runs after the loop: no state is torn down and nothing is saved.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace platform::webview
