// The file chooser shown for real on a private X server (Xvfb): requests
// come from worker threads while this thread runs the GTK loop, as in the
// program, and the dialogs are answered the way a user or the program would.

#include "platform/file_chooser.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Starts one private X server and one GTK for the whole suite, then drives real dialogs and
// compares what run_file_chooser returns. In most tests a WorkerCall blocks a second thread in the
// request while loop_until pumps the default main context here, first until the dialog is on
// screen and, once it has been answered, until the result has arrived. One test instead calls from
// this thread and answers from an idle callback. A worker's request can progress only while this
// thread runs the loop, so its dialog must be answered before the worker is joined.
extern char** environ;

// GTK, GLib and the libraries below them keep memory until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this function by its C name. Adjacent literals join into one string, and
  // each "\n" ends one rule, so a new library needs its own newline.
  return "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libgdk_pixbuf-2.0.so\n"
         "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangocairo-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libcairo.so\n"
         "leak:libharfbuzz.so\n"
         "leak:libX11.so\n"
         "leak:libatk-1.0.so\n"
         "leak:libatk-bridge-2.0.so\n"
         "leak:libepoxy.so\n";
}

namespace {

using platform::ChooserAction;
using platform::ChooserFilter;
using platform::ChooserResult;
using platform::FileChooserRequest;
using platform::run_file_chooser;
using namespace std::chrono_literals;

// -1 while no server runs. The teardown signals positive values only, because kill(-1, ...) would
// reach every process this user may signal.
pid_t xvfb_pid = -1;

// Starts Xvfb on the first free display and points DISPLAY at it; "" or the
// reason it could not.
std::string start_xvfb() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    return "pipe failed";
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy at descriptor 3 does not inherit close-on-exec, so it survives into Xvfb, while the
  // pipe's original ends close there. The 3 must match the argument after -displayfd.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"Xvfb",    "-displayfd", "3",           "-nolisten", "tcp",
                        "-screen", "0",          "1280x800x24", nullptr};
  // posix_spawnp returns the error number instead of setting errno, hence the test against 0.
  int spawned =
      posix_spawnp(&xvfb_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this end closed, the child holds the only writer. If Xvfb exits early, the read below
  // sees end of file at once instead of waiting for the timeout.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    xvfb_pid = -1;
    return "Xvfb could not be started";
  }
  std::string number;
  pollfd waiting{fds[0], POLLIN, 0};
  // The number may arrive in pieces, so reading goes on until the newline. Each wait lasts at most
  // 20000 ms; a hang-up also wakes poll, and read then returns 0 and ends the loop.
  while (number.find('\n') == std::string::npos && poll(&waiting, 1, 20000) == 1) {
    char buffer[16];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) {
      break;
    }
    number.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  // Without the newline the number may be cut short, "1" from "12" for instance, so it is not
  // used. xvfb_pid stays set here, which lets the suite's teardown still end the server.
  if (number.find('\n') == std::string::npos) {
    return "Xvfb named no display";
  }
  // "42\n" becomes ":42".
  setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
  return "";
}

bool xvfb_installed() {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // For "/usr/bin:/bin", 13 characters long, the first entry ends at 8 and the second starts at 9
  // and ends at 13; start then becomes 14 and the loop stops.
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) {
      end = folders.size();
    }
    if (access((folders.substr(start, end - start) + "/Xvfb").c_str(), X_OK) == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// Runs the GTK loop on this thread until `done` holds or 20 s have passed.
template <typename Done>
bool loop_until(Done done) {
  auto deadline = std::chrono::steady_clock::now() + 20s;
  // The iteration below blocks until some source is ready. A worker setting its flag wakes
  // nothing, so this 5 ms tick makes sure that the condition and the deadline are looked at again.
  guint tick = g_timeout_add(
      5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  // Asked once more, so a condition that came true during the last iteration still counts.
  return done();
}

class FileChooserTest : public testing::Test {
 protected:
  // Returns quietly when Xvfb is absent, since SetUp checks for it again and fails each test with
  // a message. Other failures are kept in setup_failure_ for the same purpose.
  static void SetUpTestSuite() {
    if (!xvfb_installed()) {
      return;
    }
    // The environment must be settled before GTK starts and before any worker thread exists. The
    // memory backend keeps the user's stored settings out of the tests and unchanged by them.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    // GDK could otherwise connect to the user's Wayland session instead of the private X server.
    unsetenv("WAYLAND_DISPLAY");
    // With the portal, the dialog would belong to another process and chooser_window could not
    // find it among this program's windows.
    unsetenv("GTK_USE_PORTAL");
    setup_failure_ = start_xvfb();
    if (setup_failure_.empty() && !gtk_init_check(nullptr, nullptr)) {
      setup_failure_ = "GTK could not open the display";
    }
  }

  static void TearDownTestSuite() {
    if (xvfb_pid > 0) {
      kill(xvfb_pid, SIGTERM);
      // Reaps the server, so that no zombie remains.
      waitpid(xvfb_pid, nullptr, 0);
      xvfb_pid = -1;
    }
  }

  void SetUp() override {
    ASSERT_TRUE(xvfb_installed()) << "Xvfb is needed (scripts/setup installs it)";
    ASSERT_EQ(setup_failure_, "");
    // Process id and test name keep parallel runs apart. Removing the folder first clears what an
    // earlier process with the same id may have left.
    folder_ = std::filesystem::temp_directory_path() /
              ("file-chooser-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }

  void TearDown() override {
    // Still empty when an assertion in SetUp failed before the folder was named.
    if (!folder_.empty()) {
      std::filesystem::remove_all(folder_);
    }
  }

  std::string make_file(const std::string& name) {
    std::string path = folder_.string() + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path) << "x";
    return path;
  }

  std::filesystem::path folder_;
  static inline std::string setup_failure_;
};

// The GTK window showing a chooser with `title`, when it is on screen.
GtkWindow* chooser_window(const std::string& title) {
  GtkWindow* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    const char* shown = gtk_window_get_title(window);
    // Requiring a mapped window makes this usable both to wait for a dialog to appear and to check
    // that it has gone, since a hidden window may still exist. An untitled window has a null
    // title, which must not reach the comparison.
    if (GTK_IS_FILE_CHOOSER_DIALOG(window) && gtk_widget_get_mapped(GTK_WIDGET(window)) &&
        shown != nullptr && title == shown) {
      found = window;
    }
  }
  // Frees the list only; the windows in it are GTK's.
  g_list_free(windows);
  return found;
}

// The filters a chooser offers, read back through GTK's own serialisation.
std::vector<ChooserFilter> offered_filters(GtkFileChooser* chooser) {
  std::vector<ChooserFilter> filters;
  GSList* list = gtk_file_chooser_list_filters(chooser);
  for (GSList* item = list; item != nullptr; item = item->next) {
    auto* filter = GTK_FILE_FILTER(item->data);
    ChooserFilter read{gtk_file_filter_get_name(filter), {}};
    GVariant* form = gtk_file_filter_to_gvariant(filter);
    GVariantIter* rules = nullptr;
    const char* name = nullptr;
    // The form is a name and an array of (kind, text) rules, such as ("Images", [(0, "*.png"), (0,
    // "*.svg")]). The & borrows strings from the form, so they are copied before it is released.
    g_variant_get(form, "(&sa(us))", &name, &rules);
    guint32 kind = 0;
    const char* text = nullptr;
    while (g_variant_iter_next(rules, "(u&s)", &kind, &text)) {
      // A rule of another kind becomes a marker that equals no expected pattern, so the comparison
      // in the test fails visibly.
      read.patterns.push_back(kind == 0 ? text : "<not a pattern>");
    }
    g_variant_iter_free(rules);
    // The form arrives with a floating reference; sinking it makes that reference ours, and the
    // unref then frees it.
    g_variant_unref(g_variant_ref_sink(form));
    filters.push_back(read);
  }
  g_slist_free(list);
  return filters;
}

// A request running on a worker thread, as a command's picker does.
struct WorkerCall {
  explicit WorkerCall(FileChooserRequest request) {
    // Set before the thread starts, and called on the main thread, so `dialog` needs no lock.
    request.on_shown = [this](GtkFileChooserNative* shown) { dialog = shown; };
    thread = std::thread([this, request = std::move(request)] {
      result = run_file_chooser(request);
      // Set after `result` is stored. Whoever has seen `finished` as true may therefore read
      // `result` without a lock.
      finished = true;
    });
  }
  ~WorkerCall() {
    if (thread.joinable()) {
      // Joining does not run the GTK loop, so it returns only if the request has been answered or
      // can finish without this thread.
      thread.join();
    }
  }

  GtkFileChooserNative* dialog = nullptr;  // main thread only
  ChooserResult result;
  std::atomic<bool> finished = false;
  std::thread thread;
};

void emit_response(GtkFileChooserNative* dialog, int response) {
  // Goes straight to the signal's handlers and does not hide the dialog by itself, unlike a
  // response given to the dialog's window.
  g_signal_emit_by_name(dialog, "response", response);
}

// Sets `path` on the chooser and waits until the chooser reports it chosen:
// the folder it lies in is read asynchronously.
bool choose(GtkFileChooserNative* dialog, const std::string& path) {
  gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(dialog), path.c_str());
  return loop_until([&] {
    // Null while nothing is selected; otherwise a new string on each call, freed before the next
    // look.
    char* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    bool same = chosen != nullptr && path == chosen;
    g_free(chosen);
    return same;
  });
}

TEST_F(FileChooserTest, ShowsTheRequestedTitleFiltersAndParent) {
  GtkWidget* parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(parent), "Main window");
  gtk_widget_show(parent);

  struct Case {
    FileChooserRequest request;
    GtkFileChooserAction action;
  };
  const ChooserFilter markdown{"Markdown", {"*.md", "*.MD", "*.markdown", "*.MARKDOWN"}};
  const ChooserFilter images{"Images", {"*.png", "*.svg"}};
  std::vector<Case> cases;
  cases.push_back({{"Link a markdown file",
                    ChooserAction::OpenFile,
                    {markdown, images},
                    GTK_WINDOW(parent),
                    {}},
                   GTK_FILE_CHOOSER_ACTION_OPEN});
  cases.push_back({{"Select data directory", ChooserAction::SelectFolder, {}, nullptr, {}},
                   GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER});
  cases.push_back(
      {{"Choisir l’image «projet» ✓", ChooserAction::OpenFile, {images}, GTK_WINDOW(parent), {}},
       GTK_FILE_CHOOSER_ACTION_OPEN});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.title);
    WorkerCall call(c.request);
    // Both are needed: `dialog` is the handle to drive, and the window must be mapped before its
    // properties are read.
    ASSERT_TRUE(loop_until([&] { return call.dialog && chooser_window(c.request.title); }));
    GtkFileChooserNative* dialog = call.dialog;
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);

    EXPECT_STREQ(gtk_native_dialog_get_title(GTK_NATIVE_DIALOG(dialog)), c.request.title.c_str());
    EXPECT_EQ(gtk_file_chooser_get_action(chooser), c.action);
    EXPECT_FALSE(gtk_file_chooser_get_select_multiple(chooser));
    EXPECT_EQ(offered_filters(chooser), c.request.filters);
    GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
    if (c.request.filters.empty()) {
      EXPECT_EQ(current, nullptr);
    } else {
      ASSERT_NE(current, nullptr);
      EXPECT_EQ(gtk_file_filter_get_name(current), c.request.filters.front().name);
    }
    EXPECT_TRUE(gtk_native_dialog_get_modal(GTK_NATIVE_DIALOG(dialog)));
    EXPECT_EQ(gtk_native_dialog_get_transient_for(GTK_NATIVE_DIALOG(dialog)), c.request.parent);
    // The same properties are checked on the window GTK built, not just on the native dialog
    // object that was configured.
    GtkWindow* shown = chooser_window(c.request.title);
    EXPECT_TRUE(gtk_window_get_modal(shown));
    EXPECT_EQ(gtk_window_get_transient_for(shown), c.request.parent);

    // Hiding queues the idle check for a missing response. The cancel emitted next answers first,
    // and the queued check then finds the run answered and does nothing.
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(dialog));
    emit_response(dialog, GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(loop_until([&] { return call.finished.load(); }));
    EXPECT_EQ(call.result, ChooserResult(std::nullopt));
  }
  gtk_widget_destroy(parent);
}

TEST_F(FileChooserTest, EveryWayOfCancellingAnswersNothingAndTakesTheDialogAway) {
  struct Case {
    const char* name;
    // Takes both handles, because some cases act on the native dialog and others on its window, as
    // a user's click would.
    void (*cancel)(GtkFileChooserNative*, GtkWindow*);
  };
  const Case cases[] = {
      {"hidden, then a cancel emitted",
       [](GtkFileChooserNative* d, GtkWindow*) {
         gtk_native_dialog_hide(GTK_NATIVE_DIALOG(d));
         emit_response(d, GTK_RESPONSE_CANCEL);
       }},
      {"hidden without any response",
       [](GtkFileChooserNative* d, GtkWindow*) { gtk_native_dialog_hide(GTK_NATIVE_DIALOG(d)); }},
      {"a cancel emitted while still shown",
       [](GtkFileChooserNative* d, GtkWindow*) { emit_response(d, GTK_RESPONSE_CANCEL); }},
      {"the window closed",
       [](GtkFileChooserNative*, GtkWindow* w) {
         // Closing gives a response other than ACCEPT, and each such response counts as cancelled.
         gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_DELETE_EVENT);
       }},
      {"the dialog's Cancel pressed",
       [](GtkFileChooserNative*, GtkWindow* w) {
         gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CANCEL);
       }},
      {"a chosen file, then cancelled",
       [](GtkFileChooserNative* d, GtkWindow*) {
         gtk_native_dialog_hide(GTK_NATIVE_DIALOG(d));
         emit_response(d, GTK_RESPONSE_CANCEL);
       }},
  };
  std::string file = make_file("notes.md");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkerCall call({"Pick something", ChooserAction::OpenFile, {}, nullptr, {}});
    ASSERT_TRUE(loop_until([&] { return call.dialog && chooser_window("Pick something"); }));
    // The case is recognised by the start of its name, so renaming it would skip the selection.
    // Its point is that a selected file is not returned after a cancel.
    if (std::string(c.name).starts_with("a chosen file")) {
      ASSERT_TRUE(choose(call.dialog, file));
    }
    c.cancel(call.dialog, chooser_window("Pick something"));
    ASSERT_TRUE(loop_until([&] { return call.finished.load(); }));
    EXPECT_EQ(call.result, ChooserResult(std::nullopt));
    // The next case reuses this title and would otherwise find the old window.
    EXPECT_TRUE(loop_until([] { return chooser_window("Pick something") == nullptr; }));
  }
}

TEST_F(FileChooserTest, AnAcceptedEntryComesBackAsTheSystemsBytes) {
  // The names mix valid UTF-8 with bytes that are not, such as \xff, which UTF-8 never contains. A
  // path converted on the way would no longer equal the one created.
  struct Case {
    std::string name;
    ChooserAction action;
    bool press_open;  // the dialog's own button rather than an emitted answer
  };
  const Case cases[] = {
      {"plain.md", ChooserAction::OpenFile, false},
      {"with space and \xc3\xbc.md", ChooserAction::OpenFile, false},
      {"not-utf8-\xff\xfe-\xc3(.md", ChooserAction::OpenFile, false},
      {"not-utf8-\xff\xfe.md", ChooserAction::OpenFile, true},
      {"folder-\xe9t\xe9", ChooserAction::SelectFolder, false},
      {"folder two", ChooserAction::SelectFolder, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path;
    if (c.action == ChooserAction::SelectFolder) {
      path = folder_.string() + "/" + c.name;
      std::filesystem::create_directory(path);
    } else {
      path = make_file(c.name);
    }
    WorkerCall call({"Choose", c.action, {}, nullptr, {}});
    ASSERT_TRUE(loop_until([&] { return call.dialog && chooser_window("Choose"); }));
    ASSERT_TRUE(choose(call.dialog, path));
    if (c.press_open) {
      // Answers through the dialog's window, so GTK itself hides the dialog and passes the
      // response on; the other branch emits the signal directly.
      gtk_dialog_response(GTK_DIALOG(chooser_window("Choose")), GTK_RESPONSE_ACCEPT);
    } else {
      emit_response(call.dialog, GTK_RESPONSE_ACCEPT);
    }
    ASSERT_TRUE(loop_until([&] { return call.finished.load(); }));
    EXPECT_EQ(call.result, ChooserResult(path));
    EXPECT_TRUE(loop_until([] { return chooser_window("Choose") == nullptr; }));
  }
}

TEST_F(FileChooserTest, ACallerOnTheMainThreadIsAnsweredInANestedLoop) {
  std::string file = make_file("main-thread.md");
  struct Driver {
    GtkFileChooserNative* dialog;
    std::string file;
  };
  // Lives on this stack frame while the idle callback uses it, which holds because
  // run_file_chooser returns only after that callback has answered.
  Driver driver{nullptr, file};
  FileChooserRequest request{"From the main thread", ChooserAction::OpenFile, {}, nullptr, {}};
  request.on_shown = [&driver](GtkFileChooserNative* shown) {
    driver.dialog = shown;
    // on_shown runs before the nested loop starts, so the answer is left to an idle that the loop
    // will run.
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* d = static_cast<Driver*>(data);
          if (choose(d->dialog, d->file)) {
            emit_response(d->dialog, GTK_RESPONSE_ACCEPT);
          } else {
            // Without this cancel a failed selection would leave the nested loop waiting; with it
            // the call returns and the comparison below fails.
            emit_response(d->dialog, GTK_RESPONSE_CANCEL);
          }
          return G_SOURCE_REMOVE;
        },
        &driver);
  };
  EXPECT_EQ(run_file_chooser(request), ChooserResult(file));
  EXPECT_NE(driver.dialog, nullptr);
}

TEST_F(FileChooserTest, DialogsOpenAtTheSameTimeEachGetTheirOwnAnswer) {
  std::string first_file = make_file("first.md");
  std::string second_file = make_file("second.md");
  WorkerCall first({"First", ChooserAction::OpenFile, {}, nullptr, {}});
  WorkerCall second({"Second", ChooserAction::OpenFile, {}, nullptr, {}});
  WorkerCall third({"Third", ChooserAction::SelectFolder, {}, nullptr, {}});
  // Waiting for the windows is enough to use the `dialog` fields too: each is set in the same
  // main-thread callback that shows its dialog.
  ASSERT_TRUE(loop_until([&] {
    return chooser_window("First") && chooser_window("Second") && chooser_window("Third");
  }));
  // The second is answered before the first, so answers handed out in order of opening would be
  // noticed.
  ASSERT_TRUE(choose(second.dialog, second_file));
  emit_response(second.dialog, GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(loop_until([&] { return second.finished.load(); }));
  EXPECT_FALSE(first.finished);
  EXPECT_FALSE(third.finished);

  // The third gets no response. Its cancel comes from an idle that runs while the loop waits for
  // the first dialog's selection, and must not disturb that one.
  gtk_native_dialog_hide(GTK_NATIVE_DIALOG(third.dialog));
  ASSERT_TRUE(choose(first.dialog, first_file));
  emit_response(first.dialog, GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(loop_until([&] { return first.finished && third.finished; }));

  EXPECT_EQ(first.result, ChooserResult(first_file));
  EXPECT_EQ(second.result, ChooserResult(second_file));
  EXPECT_EQ(third.result, ChooserResult(std::nullopt));
}

}  // namespace
