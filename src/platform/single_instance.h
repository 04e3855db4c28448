#pragma once
// One running program per data folder. A start claims its data folder before it opens anything
// in it: it takes the folder's lock (folder_lock.h) and, when the session has a message bus,
// registers on that bus an application id made from the folder. A later start over the same
// folder then reaches the running program over the bus and asks it to bring its window forward,
// or, with no bus between them, finds the folder held. Programs over different folders have
// different locks and ids and run side by side.
//
// The lock decides who owns the folder; the bus only carries the request to come forward.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

typedef struct _GtkWindow GtkWindow;

namespace platform {

// Why a start is not the program of its folder.
enum class InstanceRefusal {
  // The folder's program answered on the session bus and was asked to bring its window forward.
  forwarded,
  // Another program holds the folder, and no bus reached it.
  held,
};

// The application id of the program over `folder`: `identifier`, ".folder_" and the SHA-256 of
// the folder's canonical path (the path as given when it cannot be resolved) in lower-case hex,
// so that every name of one folder, through links included, gives one id. A valid application
// id when `identifier` is one.
std::string instance_application_id(std::string_view identifier, std::string_view folder);

// Whether the session has a message bus to use: DBUS_SESSION_BUS_ADDRESS is set and not empty,
// or $XDG_RUNTIME_DIR/bus is a socket. Nothing is started to find out (no bus is launched for
// the display). Reads the environment on every call.
bool session_bus_present();

// This process's claim on its data folder. Main thread only.
class InstanceClaim {
 public:
  // Claims `folder` for the program `identifier`. Fails with the refusal when another program
  // over the folder runs. A folder that cannot be locked (it is missing, or its file system has
  // no locks) is claimed all the same; lock_failure() then gives the system's reason.
  static std::expected<std::unique_ptr<InstanceClaim>, InstanceRefusal> take(
      std::string_view identifier, std::string_view folder);

  // The system's reason why the folder is not locked, when it is not: then only the bus, if
  // there is one, keeps a second program away.
  const std::optional<std::error_code>& lock_failure() const;

  // From now on a later start over the folder that reaches this program brings `window`
  // forward. REQUIRES: the window lives as long as the claim.
  void bring_forward_on_request(GtkWindow* window);

  // Lets go of the folder and of the bus name.
  ~InstanceClaim();
  InstanceClaim(const InstanceClaim&) = delete;
  InstanceClaim& operator=(const InstanceClaim&) = delete;

  struct State;

 private:
  explicit InstanceClaim(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform
