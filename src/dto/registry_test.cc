/*
 * Checks the registry through the entries and texts it produces, using small records and shapes
 * whose fillers and builders report when and how they run. Each test starts from its own registry,
 * so entries do not leak between tests. Source locations are read from the entry and spliced into
 * the expected text, so moving a describer to another line breaks no expectation.
 */
#include "dto/registry.h"

#include <gtest/gtest.h>

#include <string>

#include "dto/description_record.h"
#include "dto/description_shapes.h"
#include "dto/description_text.h"

namespace dto::description {
namespace {

// A record whose `children` list refers to the record itself, and a counter of how often its
// definition builder runs.
int tree_builds = 0;
// Declared first because kTree takes the builder's address and the builder in turn mentions kTree.
TypeDescription build_tree(DescriptionRegistry& r);
constexpr RecordDescriber kTree{"test::a", "Tree", " A tree.", build_tree};
// Mentioning kTree in its own builder makes the record recursive. The entry is already in progress
// by then, so the list element comes back as a reference instead of starting the builder again.
TypeDescription build_tree(DescriptionRegistry& r) {
  ++tree_builds;
  return RecordDefinition{
      NamedFields{{"id", describe_field({}, describe_text(r))},
                  {"children", describe_field({.skip_when = kSkipEmptyList, .type_override = true},
                                              describe_list(r, kTree))}}};
}

TypeDescription build_leaf(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{{"name", describe_field({}, describe_text(r))}}};
}
// The two describers share name and builder and differ in module, so their identities are what
// tells the entries apart.
constexpr RecordDescriber kLeafA{"test::a", "Leaf", "", build_leaf};
constexpr RecordDescriber kLeafB{"test::b", "Leaf", "", build_leaf};

// "file:line:column" of an entry's source location, as entry_text() writes it; the tests of the
// locations themselves are the record descriptions' own.
std::string location_text(const NamedRecordDescription& entry) {
  return entry.location.file + ":" + std::to_string(entry.location.line) + ":" +
         std::to_string(entry.location.column);
}

// Text is described in place under its own identity, so this piece appears for a text field even
// with the inline switch off.
constexpr char kStringDescription[] = R"({"inline":"std::string","as":"string"})";

TEST(DescriptionRegistry, SelfReferenceRegistersOnceAndRefersToItself) {
  // The counter outlives the test, so a repeated run in one process needs the reset.
  tree_builds = 0;
  DescriptionRegistry registry;
  TypeDescription first = kTree.reference(registry);
  TypeDescription second = kTree.reference(registry);
  EXPECT_EQ(first, second);
  // The first reference builds the definition while the entry is filled; the second finds the
  // entry and answers without building.
  EXPECT_EQ(tree_builds, 1);
  EXPECT_EQ(description_text(first), R"({"ref":"test::a::Tree"})");

  const auto* entry = registry.find("test::a::Tree");
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->complete);
  // The text nests as the builder does: children is an in-place list whose element is a bare
  // reference to Tree. Its skip rule shows up twice, as the optional flag and as an attribute.
  EXPECT_EQ(
      entry_text(entry->description),
      std::string(R"({"identity":"test::a::Tree","name":"Tree","module":"test::a",)") +
          R"("doc":" A tree.","source":")" + location_text(entry->description) +
          R"(","definition":{"record":[)" + R"(["id",{"type":)" + kStringDescription + R"(}],)" +
          R"(["children",{"type":{"inline":"std::vector","as":{"list":{"ref":"test::a::Tree"}}},)" +
          R"("optional":true,"attrs":{"skip_when":"empty_list","type_override":true}}]]}})");

  // The record, the list shape (no definition) and the standard text entry (no definition).
  ASSERT_EQ(registry.size(), 3u);
  const auto& list = registry.find(kListIdentity)->description;
  EXPECT_EQ(entry_text(list),
            R"({"identity":"std::vector","name":"vector","module":"std","params":["T"],)"
            R"("source":")" +
                location_text(list) + R"("})");
  const auto& text = registry.find(kTextIdentity)->description;
  EXPECT_EQ(entry_text(text), R"({"identity":"std::string","name":"string","module":"std",)"
                              R"("source":")" +
                                  location_text(text) + R"("})");
  EXPECT_FALSE(registry.inline_switch());
}

TEST(DescriptionRegistry, InProgressEntryIsWhatASelfReferenceFinds) {
  DescriptionRegistry registry;
  bool seen_in_progress = false;
  Filler fill = [&](DescriptionRegistry& r, NamedRecordDescription& e) {
    const auto* entry = r.find("x::Self");
    // The name is empty because the filler sets it further down, and on e, a separate object that
    // is stored only after the filler returns.
    seen_in_progress = entry != nullptr && !entry->complete && entry->description.name.empty();
    // A use of itself while in progress answers a reference and runs no filler again.
    EXPECT_EQ(r.register_type("x::Self", {}, false, nullptr, nullptr, {}),
              TypeDescription(EntryReference{"x::Self", {}}));
    e.name = "Self";
  };
  registry.register_type("x::Self", {}, false, fill, nullptr, {"f", 1, 2});
  EXPECT_TRUE(seen_in_progress);
  EXPECT_EQ(registry.find("x::Self")->description.name, "Self");
  // The nested call passed an empty location, but the entry keeps the one from the call that made
  // it.
  EXPECT_EQ(registry.find("x::Self")->description.location, (SourceLocation{"f", 1, 2}));
}

TEST(DescriptionRegistry, SameNameInTwoModulesIsTwoEntries) {
  DescriptionRegistry registry;
  EXPECT_NE(kLeafA.reference(registry), kLeafB.reference(registry));
  ASSERT_NE(registry.find("test::a::Leaf"), nullptr);
  ASSERT_NE(registry.find("test::b::Leaf"), nullptr);
  // One builder serves both modules, so the definitions are equal although the references differ.
  EXPECT_EQ(registry.find("test::a::Leaf")->description.definition,
            registry.find("test::b::Leaf")->description.definition);
}

// The inline rules: whether a use answers a reference or the builder's description in place,
// and what the switch is while the builder runs.
TEST(DescriptionRegistry, InlineRequestAndSwitch) {
  struct Case {
    bool switch_on;
    bool inline_request;
    bool want_inline;
    bool want_switch_in_builder;
  };
  // The rows cover the four pairings of switch and request. The answer is in place when either is
  // set, and the switch stays on in the builder when both are. In the third row the switch alone
  // forces expansion, and the builder then sees it off.
  const Case cases[] = {
      {false, false, false, false},
      {false, true, true, false},
      {true, false, true, false},
      {true, true, true, true},
  };
  for (const Case& c : cases) {
    // A registry per case, since the filler runs only for a new identity.
    DescriptionRegistry registry;
    bool switch_in_builder = false;
    // Starts as true, so the check below fails both when the filler sees the switch on and when it
    // does not run.
    bool switch_in_filler = true;
    DefinitionBuilder build = [&](DescriptionRegistry& r) -> TypeDescription {
      switch_in_builder = r.inline_switch();
      return primitive(Primitive::kU8);
    };
    Filler fill = [&](DescriptionRegistry& r, NamedRecordDescription&) {
      switch_in_filler = r.inline_switch();
    };
    auto use = [&] {
      return registry.register_type("x::T", {{"A", primitive(Primitive::kBool)}}, c.inline_request,
                                    fill, build, {});
    };
    TypeDescription got = c.switch_on ? registry.with_inline_switch(use) : use();
    SCOPED_TRACE(std::to_string(c.switch_on) + std::to_string(c.inline_request));
    EXPECT_FALSE(switch_in_filler);
    EXPECT_FALSE(registry.inline_switch());
    if (c.want_inline) {
      // The argument A is missing here because an in-place answer carries what the builder
      // returned and not the arguments.
      EXPECT_EQ(description_text(got), R"({"inline":"x::T","as":"u8"})");
      // Checked in this branch alone, because the builder does not run for an answer by reference.
      EXPECT_EQ(switch_in_builder, c.want_switch_in_builder);
    } else {
      EXPECT_EQ(description_text(got), R"({"ref":"x::T","args":[["A","bool"]]})");
    }
  }
}

TEST(DescriptionRegistry, ChannelEntryKeepsNoDefinitionAndIsAnsweredByReference) {
  DescriptionRegistry registry;
  // Asked inline at its making, the channel still answers by reference.
  TypeDescription got = registry.register_type(
      kChannelIdentity, {{"Event", primitive(Primitive::kI32)}}, true,
      [](DescriptionRegistry&, NamedRecordDescription& e) {
        e.name = kChannelName;
        e.module_path = kChannelModulePath;
        // Gives the registry a definition to drop; without it the check for no definition would
        // pass whatever the registry did.
        e.definition = empty_tuple();
      },
      [](DescriptionRegistry&) { return empty_tuple(); }, {});
  EXPECT_EQ(description_text(got), R"({"ref":"shell::ipc::Channel","args":[["Event","i32"]]})");
  EXPECT_FALSE(registry.find(kChannelIdentity)->description.definition.has_value());

  // Through the standard channel description: the marker shape the filler used stays behind.
  DescriptionRegistry fresh;
  TypeDescription channel = describe_channel_of(fresh, [](DescriptionRegistry&) -> TypeDescription {
    return EntryReference{"m::Event", {}};
  });
  EXPECT_EQ(description_text(channel),
            R"({"ref":"shell::ipc::Channel","args":[["Event",{"ref":"m::Event"}]]})");
  const auto& channel_entry = fresh.find(kChannelIdentity)->description;
  EXPECT_EQ(entry_text(channel_entry),
            R"({"identity":"shell::ipc::Channel","name":"Channel","module":"shell::ipc",)"
            R"("params":["Event"],"source":")" +
                location_text(channel_entry) + R"("})");
  ASSERT_NE(fresh.find(kMarkerIdentity), nullptr);
  const auto& marker_entry = fresh.find(kMarkerIdentity)->description;
  EXPECT_EQ(entry_text(marker_entry),
            R"({"identity":"dto::description::TypeMarker","name":"TypeMarker",)"
            R"("module":"dto::description","params":["T"],)"
            R"("source":")" +
                location_text(marker_entry) + R"("})");
  // The channel and the marker. The event lambda returns a bare reference to m::Event without
  // registering it, so no third entry appears.
  EXPECT_EQ(fresh.size(), 2u);
}

TEST(DescriptionRegistry, AttributeInsertReplaces) {
  FieldDescription f = describe_field({.wire_name = "a", .skip_when = kSkipAbsent}, empty_tuple());
  // Replaces the write name alone: read_as keeps the "a" from wire_name while write_as reads "b".
  f.attributes.insert_or_assign(kRenameForWriting, std::string("b"));
  EXPECT_EQ(field_text(f), R"({"type":{"tuple":[]},"optional":true,)"
                           R"("attrs":{"read_as":"a","skip_when":"absent","write_as":"b"}})");
}

}  // namespace
}  // namespace dto::description
