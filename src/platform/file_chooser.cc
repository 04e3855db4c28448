#include "platform/file_chooser.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {
namespace {

using Answer = std::function<void(ChooserResult)>;

// One shown dialog, on the main thread. Shared by the dialog's signal
// handlers and the idle checks they queue, so that whichever runs last frees
// it; `answered` makes sure the caller hears exactly one answer.
struct ChooserRun {
  GtkFileChooserNative* dialog = nullptr;
  Answer answer;
  bool answered = false;
  gulong response_handler = 0;
  gulong visible_handler = 0;
};
using RunRef = std::shared_ptr<ChooserRun>;

void free_run_ref(gpointer data) {
  delete static_cast<RunRef*>(data);
}
void free_run_ref_closure(gpointer data, GClosure*) {
  free_run_ref(data);
}

// Dropping the dialog while it is still emitting its own "response" would
// pull the object from under GTK, so the last reference goes in an idle.
gboolean release_dialog(gpointer data) {
  auto* dialog = static_cast<GtkFileChooserNative*>(data);
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog));
  g_object_unref(dialog);
  return G_SOURCE_REMOVE;
}

void finish(RunRef run, ChooserResult result) {
  if (run->answered) {
    return;
  }
  run->answered = true;
  GtkFileChooserNative* dialog = std::exchange(run->dialog, nullptr);
  g_signal_handler_disconnect(dialog, run->response_handler);
  g_signal_handler_disconnect(dialog, run->visible_handler);
  // A response emitted by the program itself leaves the dialog on screen.
  gtk_native_dialog_hide(GTK_NATIVE_DIALOG(dialog));
  g_idle_add(release_dialog, dialog);
  Answer answer = std::move(run->answer);
  answer(std::move(result));
}

ChooserResult chosen_path(GtkFileChooser* chooser) {
  GFile* file = gtk_file_chooser_get_file(chooser);
  if (file == nullptr) {
    return std::unexpected(std::string("the dialog answered without a chosen entry"));
  }
  char* path = g_file_get_path(file);
  ChooserResult result;
  if (path != nullptr) {
    result = std::string(path);
  } else {
    char* uri = g_file_get_uri(file);
    result = std::unexpected(std::string("not a file on this computer: ") + uri);
    g_free(uri);
  }
  g_free(path);
  g_object_unref(file);
  return result;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  RunRef run = *static_cast<RunRef*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    finish(run, chosen_path(GTK_FILE_CHOOSER(dialog)));
  } else {
    finish(run, std::nullopt);
  }
}

gboolean cancel_unless_answered(gpointer data) {
  finish(*static_cast<RunRef*>(data), std::nullopt);
  return G_SOURCE_REMOVE;
}

// gtk_native_dialog_hide() takes the dialog away without a response; the
// caller would then wait for ever. A real response follows its own
// visibility change at once, so an idle check tells the two apart.
void on_visible_changed(GObject* dialog, GParamSpec*, gpointer data) {
  if (gtk_native_dialog_get_visible(GTK_NATIVE_DIALOG(dialog))) {
    return;
  }
  g_idle_add_full(G_PRIORITY_DEFAULT, cancel_unless_answered,
                  new RunRef(*static_cast<RunRef*>(data)), free_run_ref);
}

// Main thread only. `answer` is called exactly once, possibly before this
// returns.
void show_chooser(const FileChooserRequest& request, Answer answer) {
  if (!gtk_init_check(nullptr, nullptr)) {
    answer(std::unexpected(std::string("the file dialog cannot be shown: no display")));
    return;
  }
  GtkFileChooserAction action = request.action == ChooserAction::SelectFolder
                                    ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(request.title.c_str(), request.parent, action, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  for (const ChooserFilter& filter : request.filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const std::string& pattern : filter.patterns) {
      gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);
    if (&filter == &request.filters.front()) {
      gtk_file_chooser_set_filter(chooser, gtk_filter);
    }
  }

  auto run = std::make_shared<ChooserRun>();
  run->dialog = dialog;
  run->answer = std::move(answer);
  run->response_handler =
      g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), new RunRef(run),
                            free_run_ref_closure, GConnectFlags(0));
  run->visible_handler =
      g_signal_connect_data(dialog, "notify::visible", G_CALLBACK(on_visible_changed),
                            new RunRef(run), free_run_ref_closure, GConnectFlags(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  if (request.on_shown && !run->answered) {
    request.on_shown(dialog);
  }
}

bool on_main_thread() {
  return g_main_context_is_owner(g_main_context_default()) || gettid() == getpid();
}

ChooserResult run_here(const FileChooserRequest& request) {
  std::optional<ChooserResult> result;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  show_chooser(request, [&result, loop](ChooserResult answer) {
    result = std::move(answer);
    g_main_loop_quit(loop);
  });
  if (!result) {
    g_main_loop_run(loop);
  }
  g_main_loop_unref(loop);
  return std::move(*result);
}

// A request from another thread, shared by it and the main thread; whichever
// lets go last frees it.
struct Posted {
  FileChooserRequest request;
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<ChooserResult> result;
};
using PostedRef = std::shared_ptr<Posted>;

void free_posted(gpointer data) {
  delete static_cast<PostedRef*>(data);
}

gboolean show_posted(gpointer data) {
  PostedRef posted = *static_cast<PostedRef*>(data);
  show_chooser(posted->request, [posted](ChooserResult answer) {
    {
      std::lock_guard lock(posted->mutex);
      posted->result = std::move(answer);
    }
    posted->answered.notify_all();
  });
  return G_SOURCE_REMOVE;
}

ChooserResult run_posted(FileChooserRequest request) {
  auto posted = std::make_shared<Posted>();
  posted->request = std::move(request);
  // An idle source rather than g_main_context_invoke: while no loop runs,
  // invoke would call GTK right here, on the wrong thread.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, show_posted, new PostedRef(posted), free_posted);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
  std::unique_lock lock(posted->mutex);
  posted->answered.wait(lock, [&] { return posted->result.has_value(); });
  return std::move(*posted->result);
}

}  // namespace

ChooserResult run_file_chooser(FileChooserRequest request) {
  if (on_main_thread()) {
    return run_here(request);
  }
  return run_posted(std::move(request));
}

}  // namespace platform
