#pragma once
// The one process-wide settings lock.

#include <mutex>

namespace settings {

// Serialises every read-change-save of the settings file: the start-up load
// and every update operation take it; reads for display do not. Not
// re-entrant: nothing that holds it calls an operation that takes it. The
// only lock that may be held while taking it is the migration lock.
extern std::mutex SETTINGS_LOCK;

}  // namespace settings
