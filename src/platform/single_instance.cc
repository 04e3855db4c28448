#include "platform/single_instance.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <utility>

#include "platform/folder_lock.h"

namespace platform {

struct InstanceClaim::State {
  std::optional<FolderLock> lock;
  std::optional<std::error_code> lock_failure;
  // Registered on the bus as the folder's program; null without a bus.
  GApplication* application = nullptr;
  GtkWindow* window = nullptr;

  ~State() {
    if (application != nullptr) {
      g_object_unref(application);
    }
  }
};

namespace {

std::string canonical_path(std::string_view folder) {
  const std::string path(folder);
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    return path;
  }
  std::string out = resolved;
  ::free(resolved);
  return out;
}

// The application registered on the session bus under `id`: as the id's owner, or, when another
// process owns it, as the way to reach that one (g_application_get_is_remote). Null when there
// is no bus or the registration fails.
GApplication* register_on_bus(const std::string& id) {
  if (!session_bus_present()) {
    return nullptr;
  }
  GApplication* application = g_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  if (application == nullptr) {
    return nullptr;
  }
  GError* error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    g_clear_error(&error);
    g_object_unref(application);
    return nullptr;
  }
  return application;
}

// Asks the owner of the application's id to come forward, and waits until the request has left.
void forward(GApplication* application) {
  g_application_activate(application);
  if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
}

void on_activate(GApplication*, gpointer data) {
  const auto* state = static_cast<const InstanceClaim::State*>(data);
  if (state->window != nullptr) {
    gtk_window_present(state->window);
  }
}

}  // namespace

std::string instance_application_id(std::string_view identifier, std::string_view folder) {
  const std::string path = canonical_path(folder);
  gchar* hash = g_compute_checksum_for_string(G_CHECKSUM_SHA256, path.data(),
                                              static_cast<gssize>(path.size()));
  std::string id = std::string(identifier) + ".folder_" + hash;
  g_free(hash);
  return id;
}

bool session_bus_present() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') {
    return true;
  }
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') {
    return false;
  }
  const std::string bus = std::string(runtime) + "/bus";
  struct stat status {};
  return ::stat(bus.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

std::expected<std::unique_ptr<InstanceClaim>, InstanceRefusal> InstanceClaim::take(
    std::string_view identifier, std::string_view folder) {
  auto state = std::make_unique<State>();
  bool held = false;
  if (auto lock = FolderLock::take(folder)) {
    state->lock.emplace(std::move(*lock));
  } else if (FolderLock::held_elsewhere(lock.error())) {
    held = true;
  } else {
    state->lock_failure = lock.error();
  }

  state->application = register_on_bus(instance_application_id(identifier, folder));
  if (state->application != nullptr && g_application_get_is_remote(state->application)) {
    if (!state->lock) {
      forward(state->application);
      return std::unexpected(InstanceRefusal::forwarded);
    }
    // This process holds the folder, so the id's owner is a start over it on its way out (it
    // found the folder held and registered before this one could). The lock keeps later starts
    // away; without the id they cannot bring this window forward, only be refused.
    g_object_unref(std::exchange(state->application, nullptr));
  }
  if (held) {
    return std::unexpected(InstanceRefusal::held);
  }
  if (state->application != nullptr) {
    g_signal_connect(state->application, "activate", G_CALLBACK(on_activate), state.get());
    // The bus only carries requests to come forward: its end is no reason for this program to
    // end (a shared connection otherwise ends the process when the bus goes away).
    if (GDBusConnection* bus = g_application_get_dbus_connection(state->application)) {
      g_dbus_connection_set_exit_on_close(bus, FALSE);
    }
  }
  return std::unique_ptr<InstanceClaim>(new InstanceClaim(std::move(state)));
}

InstanceClaim::InstanceClaim(std::unique_ptr<State> state) : state_(std::move(state)) {}

InstanceClaim::~InstanceClaim() = default;

const std::optional<std::error_code>& InstanceClaim::lock_failure() const {
  return state_->lock_failure;
}

void InstanceClaim::bring_forward_on_request(GtkWindow* window) {
  state_->window = window;
}

}  // namespace platform
