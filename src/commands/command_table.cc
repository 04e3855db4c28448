/*
 * Joins the rows of the command areas to the catalogue of signatures and answers exact name
 * lookups from the result. index_commands() first files each row under its catalogue place and
 * then walks the catalogue once, so the order of the areas leaves no trace. The program's own
 * index is built inside table() on first use, and command_table(), find_command() and
 * find_signature() all read that one.
 */
#include "commands/command_table.h"

#include <cstdio>
#include <cstdlib>

#include "commands/areas/areas.h"

namespace commands {

using dto::description::CommandSignature;

const CommandEntry* CommandIndex::find(std::string_view name) const {
  const auto found = by_name.find(name);
  return found == by_name.end() ? nullptr : &entries[found->second];
}

const CommandSignature* CommandIndex::signature(std::string_view name) const {
  const auto found = by_name.find(name);
  return found == by_name.end() ? nullptr : signatures[found->second];
}

std::expected<CommandIndex, std::string> index_commands(
    std::span<const CommandSignature> catalogue,
    std::span<const std::span<const CommandEntry>> areas) {
  // emplace() keeps the first place of a name the catalogue repeats, so the later place never
  // receives a row.
  std::unordered_map<std::string_view, std::size_t> place;
  for (std::size_t i = 0; i < catalogue.size(); ++i)
    place.emplace(catalogue[i].name, i);

  // Per catalogue place, the row registered for it.
  std::vector<const CommandEntry*> rows(catalogue.size(), nullptr);
  for (std::span<const CommandEntry> area : areas) {
    for (const CommandEntry& row : area) {
      const auto found = place.find(row.name);
      if (found == place.end())
        return std::unexpected("not in the catalogue: " + std::string(row.name));
      if (rows[found->second] != nullptr)
        return std::unexpected("registered twice: " + std::string(row.name));
      rows[found->second] = &row;
    }
  }

  CommandIndex index;
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    if (rows[i] == nullptr)
      continue;
    // The size is taken before the push, so it is the place this row is about to fill. With rows
    // for catalogue places 0, 1 and 3, the last one goes to place 2.
    index.by_name.emplace(rows[i]->name, index.entries.size());
    index.entries.push_back(*rows[i]);
    index.signatures.push_back(&catalogue[i]);
  }
  return index;
}

namespace {

const CommandIndex& table() {
  // The language runs this initialiser once, even when several threads race to the first call.
  static const CommandIndex built = [] {
    auto index = index_commands(dto::description::command_signatures(), areas::all());
    if (!index) {
      std::fprintf(stderr, "command table: %s\n", index.error().c_str());
      std::abort();
    }
    return std::move(*index);
  }();
  return built;
}

}  // namespace

std::span<const CommandEntry> command_table() {
  return table().entries;
}

const CommandEntry* find_command(std::string_view name) {
  return table().find(name);
}

const CommandSignature* find_signature(std::string_view name) {
  return table().signature(name);
}

}  // namespace commands
