#pragma once
// The road from the process entry to the window's event loop: settings, the claim on the data
// folder (one program per folder), the start-up colour, the application state, the command set,
// the framework's configuration, the application context (built on a thread of its own with an
// 8 MiB stack) and the loop. Shutdown is the end of the loop: the process ends inside it with
// status 0 and no state is torn down.

#include <expected>
#include <functional>
#include <string>

#include "commands/state.h"

namespace shell {

// A change a test program makes to the application state once it is open and before anything
// else holds it. The program itself passes none.
using StateAdjustment = std::move_only_function<void(commands::AppState&)>;

// The stack of the thread that builds the application context.
inline constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

// Whether the program was started for a WebDriver session: one of its arguments is exactly
// "--automation". Any other argument is ignored.
bool automation_requested(int argc, const char* const* argv);

// The start-up sequence, with `adjust` (when given) applied to the state once it is open and
// before the command set is built. Returns only with an error: "it is already running over the
// data folder {}" when another program holds the settings' data folder and cannot be reached,
// "storage: {}" when the data cannot be opened, or the framework's text when it cannot build the
// application. Ends the process with status 0, opening no window, when the data folder's program
// was reached over the session bus and asked to bring its window forward; with status 101 when
// the context thread cannot be made or its work fails, and when the setup hook fails; with
// status 0 when the main window closes (once the page has saved, see close_flush.h).
std::expected<void, std::string> run(bool automation, StateAdjustment adjust = {});

// The program's entry: run(), and on its error "Ordelin could not start: {}" on standard error
// and status 1; status 101 when start-up fails unexpectedly on the main thread.
int main_entry(int argc, const char* const* argv, StateAdjustment adjust = {});

}  // namespace shell
