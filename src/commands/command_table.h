#pragma once
// The command table: every command whose body exists, in registration order (the catalogue's
// order), and the exact lookup of a name. Built once on first use; read-only afterwards and safe
// from any thread.
//
// Each area of commands contributes its rows from a file of its own under commands/areas/; the
// build collects those files, so adding an area touches nothing else.

#include <span>
#include <string_view>

#include "commands/call.h"

namespace commands {

// The registered commands in the catalogue's order. Every name is one of the catalogue's and
// none appears twice (checked when the table is built; a violation aborts at start-up).
std::span<const CommandEntry> command_table();

// The entry whose name equals `name` byte for byte (no trimming, no case folding), or null.
// Costs one length check and a few comparisons; never allocates.
const CommandEntry* find_command(std::string_view name);

}  // namespace commands
