// The floor for the window benchmark: a bare GTK window with one web view that loads a small local
// page, and nothing else. With --automation it lets a WebDriver session drive that view, as the
// program does, so both are timed the same way.
//   window_floor [--automation] PAGE.html

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace {

WebKitWebView* view = nullptr;

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "window-floor");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer) { return view; }), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  bool automation = false;
  const char* page = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) {
      automation = true;
    } else {
      page = argv[i];
    }
  }
  if (page == nullptr) {
    std::fputs("usage: window_floor [--automation] PAGE.html\n", stderr);
    return 2;
  }
  gtk_init(&argc, &argv);
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(page, nullptr, &error);
  if (uri == nullptr) {
    std::fprintf(stderr, "window_floor: %s\n", error->message);
    g_error_free(error);
    return 2;
  }

  WebKitWebContext* context = webkit_web_context_get_default();
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                      "is-controlled-by-automation", automation ? TRUE : FALSE,
                                      nullptr));
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer toplevel) {
                     gtk_widget_destroy(GTK_WIDGET(toplevel));
                   }),
                   window);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }),
                   nullptr);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, uri);
  g_free(uri);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
