#include "shell/close_flush.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace shell {

// One close under way. Lives as long as the plug-in, which lives until the process ends.
struct CloseFlushPlugin::Closing {
  GtkWidget* window = nullptr;
  bool asked = false;
  bool done = false;
};

namespace {

using Closing = CloseFlushPlugin::Closing;

// The window goes, once; its end ends the event loop.
void close_now(Closing& closing) {
  if (closing.done || closing.window == nullptr) {
    return;
  }
  closing.done = true;
  gtk_widget_destroy(closing.window);
}

void on_page_answered(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  // The page's answer, or why it gave none (the script failed, the web process is gone): either
  // way the window goes now.
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) {
    g_object_unref(value);
  }
  if (error != nullptr) {
    g_error_free(error);
  }
  close_now(*static_cast<Closing*>(data));
}

gboolean on_bound_passed(gpointer data) {
  close_now(*static_cast<Closing*>(data));
  return G_SOURCE_REMOVE;
}

gboolean on_delete(GtkWidget* window, GdkEvent*, gpointer data) {
  Closing& closing = *static_cast<Closing*>(data);
  if (closing.asked) {
    return TRUE;  // the page was asked already; its answer or the bound closes the window
  }
  closing.asked = true;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
  if (child == nullptr || !WEBKIT_IS_WEB_VIEW(child)) {
    closing.done = true;
    return FALSE;  // no page to ask: the window goes as usual
  }
  g_timeout_add(static_cast<guint>(kCloseFlushBound.count()), on_bound_passed, &closing);
  webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(child), kCloseFlushScript, -1,
                                                 nullptr, nullptr, nullptr, nullptr,
                                                 on_page_answered, &closing);
  return TRUE;
}

}  // namespace

CloseFlushPlugin::CloseFlushPlugin() : closing_(std::make_unique<Closing>()) {}

CloseFlushPlugin::~CloseFlushPlugin() = default;

void CloseFlushPlugin::window_created(GtkWindow* window) {
  closing_->window = GTK_WIDGET(window);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), closing_.get());
}

}  // namespace shell
