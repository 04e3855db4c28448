#pragma once
// The rows of every area of commands, one span per file under commands/areas/ (the build
// generates the list). Each area file defines `std::span<const CommandEntry> <file>_commands()`
// in this namespace, returning a table with static storage.

#include <span>

#include "commands/call.h"

namespace commands::areas {

std::span<const std::span<const CommandEntry>> all();

}  // namespace commands::areas
