#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_table.h"
#include "dto/command_descriptions.h"

namespace commands {
namespace {

using dto::description::CommandSignature;
using dto::description::ResultKind;

Answer nothing(const Call&) {
  return "null";
}

CommandSignature signature(std::string_view name) {
  return CommandSignature{name, {}, ResultKind::kUnit, nullptr, {}};
}

// A name of any length is found, byte for byte; the index keeps the catalogue's order whatever
// the order of the areas, and a catalogue name without a row is not in it.
TEST(CommandIndex, FindsNamesOfAnyLengthInCatalogueOrder) {
  const std::string long_name(40, 'x');
  const std::vector<CommandSignature> catalogue = {signature("ls"), signature("get_info"),
                                                   signature("no_body_yet"), signature(long_name)};
  const CommandEntry first[] = {{long_name, nothing}};
  const CommandEntry second[] = {{"get_info", nothing}, {"ls", nothing}};
  const std::array<std::span<const CommandEntry>, 2> areas = {first, second};

  const auto index = index_commands(catalogue, areas);
  ASSERT_TRUE(index) << index.error();
  std::vector<std::string_view> names;
  for (const CommandEntry& entry : index->entries)
    names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"ls", "get_info", long_name}));
  for (std::size_t place : {0u, 1u, 3u}) {
    const std::string_view name = catalogue[place].name;
    ASSERT_NE(index->find(name), nullptr) << name;
    EXPECT_EQ(index->find(name)->name, name);
    EXPECT_EQ(index->signature(name), &catalogue[place]) << name;
  }
  for (std::string_view refused :
       {std::string_view("no_body_yet"), std::string_view("l"), std::string_view("ls "),
        std::string_view(long_name).substr(1), std::string_view("LS"), std::string_view()}) {
    EXPECT_EQ(index->find(refused), nullptr) << refused;
    EXPECT_EQ(index->signature(refused), nullptr) << refused;
  }
}

TEST(CommandIndex, RefusesARowOutsideTheCatalogueAndATwiceRegisteredName) {
  const std::vector<CommandSignature> catalogue = {signature("get_info"), signature("set_theme")};
  const CommandEntry known[] = {{"get_info", nothing}};
  const CommandEntry stray[] = {{"get_infos", nothing}};
  const CommandEntry again[] = {{"set_theme", nothing}, {"get_info", nothing}};

  const std::array<std::span<const CommandEntry>, 2> with_stray = {known, stray};
  const auto strayed = index_commands(catalogue, with_stray);
  ASSERT_FALSE(strayed);
  EXPECT_EQ(strayed.error(), "not in the catalogue: get_infos");

  const std::array<std::span<const CommandEntry>, 2> twice = {known, again};
  const auto doubled = index_commands(catalogue, twice);
  ASSERT_FALSE(doubled);
  EXPECT_EQ(doubled.error(), "registered twice: get_info");
}

// The program's table: the argument readers' signature of a command comes from the same map as
// the dispatcher's entry, and it is the catalogue's own.
TEST(CommandIndex, TheTableAnswersEntryAndSignatureFromOneMap) {
  const auto catalogue = dto::description::command_signatures();
  ASSERT_FALSE(command_table().empty());
  for (const CommandEntry& entry : command_table()) {
    const CommandSignature* found = find_signature(entry.name);
    ASSERT_NE(found, nullptr) << entry.name;
    EXPECT_EQ(found->name, entry.name);
    EXPECT_GE(found, catalogue.data());
    EXPECT_LT(found, catalogue.data() + catalogue.size());
    EXPECT_EQ(find_command(entry.name), &entry);
  }
  EXPECT_EQ(find_signature("get_info "), nullptr);
  EXPECT_EQ(find_command("get_info "), nullptr);
}

// Every command of the catalogue answers through a body of its own: none is left unregistered.
TEST(CommandIndex, EveryCatalogueCommandIsRegistered) {
  std::vector<std::string_view> missing;
  for (const CommandSignature& signature : dto::description::command_signatures()) {
    if (find_command(signature.name) == nullptr)
      missing.push_back(signature.name);
  }
  EXPECT_EQ(missing, std::vector<std::string_view>{});
  EXPECT_EQ(command_table().size(), dto::description::command_signatures().size());
}

}  // namespace
}  // namespace commands
