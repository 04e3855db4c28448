#pragma once
// The command table: every command whose body exists, in registration order (the catalogue's
// order), and the exact lookup of a name. One map answers both the dispatcher's question (which
// body) and the argument readers' (which signature). Built once on first use; read-only
// afterwards and safe from any thread.
//
// Each area of commands contributes its rows from a file of its own under commands/areas/; the
// build collects those files, so adding an area touches nothing else.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/call.h"
#include "dto/command_descriptions.h"

namespace commands {

// The rows of some areas joined with the signatures of a catalogue. Plain data: `by_name` maps a
// name to its place in `entries` and `signatures`, which are parallel and in catalogue order. The
// names' texts are the rows' own (static storage), so an index may be moved freely.
struct CommandIndex {
  std::vector<CommandEntry> entries;
  std::vector<const dto::description::CommandSignature*> signatures;
  std::unordered_map<std::string_view, std::size_t> by_name;

  // The entry whose name equals `name` byte for byte (no trimming, no case folding), or null.
  const CommandEntry* find(std::string_view name) const;
  // The catalogue signature of the entry of that name, or null.
  const dto::description::CommandSignature* signature(std::string_view name) const;
};

// Joins the rows of `areas` to `catalogue`. Fails, naming the row, when a row's name is not in the
// catalogue or two rows share a name; a catalogue name without a row is simply not in the index.
// Any name length is accepted.
std::expected<CommandIndex, std::string> index_commands(
    std::span<const dto::description::CommandSignature> catalogue,
    std::span<const std::span<const CommandEntry>> areas);

// The registered commands in the catalogue's order: every area's rows joined to
// dto::description::command_signatures(). A row that index_commands() refuses aborts at start-up.
std::span<const CommandEntry> command_table();

// The registered entry whose name equals `name` byte for byte, or null. Never allocates.
const CommandEntry* find_command(std::string_view name);

// The catalogue signature of the registered command `name`, or null; the same map as
// find_command() answers it.
const dto::description::CommandSignature* find_signature(std::string_view name);

}  // namespace commands
