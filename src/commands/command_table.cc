#include "commands/command_table.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "commands/areas/areas.h"
#include "dto/command_descriptions.h"

namespace commands {
namespace {

// Catalogue names are 8 to 28 bytes long; longer or shorter names are refused without a look.
constexpr std::size_t kShortest = 8;
constexpr std::size_t kLongest = 28;

struct Table {
  std::vector<CommandEntry> entries;
  // Per name length, the entries of that length.
  std::array<std::vector<const CommandEntry*>, kLongest + 1> by_length;
};

[[noreturn]] void table_fault(const char* what, std::string_view name) {
  std::fprintf(stderr, "command table: %s: %.*s\n", what, static_cast<int>(name.size()),
               name.data());
  std::abort();
}

Table build_table() {
  std::vector<CommandEntry> rows;
  for (std::span<const CommandEntry> area : areas::all())
    rows.insert(rows.end(), area.begin(), area.end());

  Table table;
  for (const auto& signature : dto::description::command_signatures()) {
    const CommandEntry* found = nullptr;
    for (const CommandEntry& row : rows) {
      if (row.name != signature.name)
        continue;
      if (found != nullptr)
        table_fault("registered twice", row.name);
      found = &row;
    }
    if (found != nullptr)
      table.entries.push_back(*found);
  }
  if (table.entries.size() != rows.size()) {
    for (const CommandEntry& row : rows) {
      bool known = false;
      for (const auto& signature : dto::description::command_signatures())
        known = known || signature.name == row.name;
      if (!known)
        table_fault("not in the catalogue", row.name);
    }
  }
  for (const CommandEntry& entry : table.entries) {
    if (entry.name.size() < kShortest || entry.name.size() > kLongest)
      table_fault("name length outside the catalogue's", entry.name);
    table.by_length[entry.name.size()].push_back(&entry);
  }
  return table;
}

const Table& table() {
  static const Table built = build_table();
  return built;
}

}  // namespace

std::span<const CommandEntry> command_table() {
  return table().entries;
}

const CommandEntry* find_command(std::string_view name) {
  if (name.size() < kShortest || name.size() > kLongest)
    return nullptr;
  for (const CommandEntry* entry : table().by_length[name.size()]) {
    if (entry->name == name)
      return entry;
  }
  return nullptr;
}

}  // namespace commands
