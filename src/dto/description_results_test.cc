/*
 * Checks the description builders by comparing their JSON-like text, and the registry they leave
 * behind, with literal expectations. Small helpers assemble the parts that many expectations
 * share, and tables of cases pair a builder with its expected output. Other tests build twice or
 * in sequence to show that an entry, once made, stays as it was. Each case starts from a fresh
 * registry, since entries left by an earlier case would show up in the next one's list.
 */
#include "dto/description_results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dto/description_content.h"
#include "dto/description_data.h"
#include "dto/description_shapes.h"
#include "dto/description_tasks.h"
#include "dto/description_text.h"
#include "dto/description_topics.h"

namespace dto::description {
namespace {

// "file:line:column" of an entry's source location, as entry_text() writes it; the tests of the
// locations themselves are the record descriptions' own.
std::string source_of(const NamedRecordDescription& entry) {
  // Read from the entry under test, so the expected text stays right when the registering call
  // moves to another line.
  return entry.location.file + ":" + std::to_string(entry.location.line) + ":" +
         std::to_string(entry.location.column);
}

namespace tasks = dto::tasks::descriptions;
namespace content = dto::content::descriptions;
namespace data = dto::data::descriptions;
namespace topics = dto::topics::descriptions;

// Text is written in place with its primitive, even as an argument of a type that is itself a
// reference.
const std::string kText = R"({"inline":"std::string","as":"string"})";

// Wraps the text of T in the result's reference; E is fixed. For `"bool"` it gives
// {"ref":"std::expected","args":[["T","bool"],["E",{"inline":"std::string","as":"string"}]]}.
std::string result_of(const std::string& t) {
  return R"({"ref":"std::expected","args":[["T",)" + t + R"(],["E",)" + kText + "]]}";
}

// Keeps the order in which the registry iterates. The expected lists are written in ascending
// order and compared element by element, so both the set of identities and their order must match.
std::vector<std::string> identities(const DescriptionRegistry& registry) {
  std::vector<std::string> out;
  for (const auto& [identity, entry] : registry.entries())
    out.push_back(identity);
  return out;
}

TEST(ResultDescriptions, EveryBuilderOnAFreshRegistry) {
  using Builder = TypeDescription (*)(DescriptionRegistry&);
  // `what` labels a failure, `text` is the description returned, and `entries` is the complete
  // list of identities after one build, including those reached through nested records.
  struct Case {
    const char* what;
    Builder build;
    std::string text;
    std::vector<std::string> entries;
  };
  // The lambdas capture nothing, so they convert to the plain function pointer in Case. StandupDto
  // shows how far one use reaches: its own fields need only text and a list of nodes, so std::map
  // enters through NodeDto. The optional wrapper adds no identity of its own.
  const Case cases[] = {
      {"unit",
       describe_result_unit,
       result_of(R"({"tuple":[]})"),
       {"std::expected", "std::string"}},
      {"string", describe_result_string, result_of(kText), {"std::expected", "std::string"}},
      {"bool", describe_result_bool, result_of(R"("bool")"), {"std::expected", "std::string"}},
      {"i32", describe_result_i32, result_of(R"("i32")"), {"std::expected", "std::string"}},
      {"list of BackupInfoDto",
       [](DescriptionRegistry& r) { return describe_result_list(r, data::kBackupInfoDto); },
       result_of(
           R"({"inline":"std::vector","as":{"list":{"ref":"ordelin::dto::data::BackupInfoDto"}}})"),
       {"ordelin::dto::data::BackupInfoDto", "std::expected", "std::string", "std::vector"}},
      {"optional StandupDto",
       [](DescriptionRegistry& r) { return describe_result_option(r, tasks::kStandupDto); },
       result_of(R"({"nullable":{"ref":"ordelin::dto::tasks::StandupDto"}})"),
       {"ordelin::dto::content::NodeDto", "ordelin::dto::tasks::StandupDto", "std::expected",
        "std::map", "std::string", "std::vector"}},
      {"TopicDto",
       [](DescriptionRegistry& r) { return describe_result(r, topics::kTopicDto); },
       result_of(R"({"ref":"ordelin::dto::topics::TopicDto"})"),
       {"ordelin::dto::content::NodeDto", "ordelin::dto::topics::TopicDto",
        "ordelin::dto::topics::TopicLinkDto", "std::expected", "std::map", "std::string",
        "std::vector"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DescriptionRegistry registry;
    // The build has to come first, because the checks below read the entries it creates.
    EXPECT_EQ(description_text(c.build(registry)), c.text);
    EXPECT_EQ(identities(registry), c.entries);
    // Shapes have no definition except the result shape, whatever value came first.
    const auto& result = registry.find(kResultIdentity)->description;
    // The definition names the parameters, not the actual types: the "bool" case also expects
    // {"param":"T"} under "ok".
    EXPECT_EQ(entry_text(result),
              R"({"identity":"std::expected","name":"expected","module":"std","params":["T","E"],)"
              R"("source":")" +
                  source_of(result) +
                  R"(","definition":{"record":[)"
                  R"(["ok",{"type":{"param":"T"}}],["err",{"type":{"param":"E"}}]]}})");
    // Only cases that use a list have this entry; for "unit" the lookup finds nothing and the
    // block is skipped.
    if (const auto* list = registry.find(kListIdentity)) {
      EXPECT_FALSE(list->description.definition.has_value());
      EXPECT_EQ(list->description.generic_parameters, (std::vector<GenericParameter>{{"T"}}));
    }
  }
}

// A second use of the same shape or record changes nothing in the registry and describes alike.
TEST(ResultDescriptions, RepeatedUsesChangeNothing) {
  using Builder = TypeDescription (*)(DescriptionRegistry&);
  // One builder for each way a type can appear: nullable record, inline list, reference with
  // arguments, and inline map.
  const Builder builders[] = {
      [](DescriptionRegistry& r) { return describe_option(r, tasks::kStandupDto); },
      [](DescriptionRegistry& r) { return describe_list(r, tasks::kTaskDto); },
      [](DescriptionRegistry& r) { return describe_result(r, topics::kTopicDto); },
      describe_content_map,
  };
  for (Builder build : builders) {
    DescriptionRegistry registry;
    TypeDescription first = build(registry);
    // A separate copy is needed here, since the second build works on the original and the
    // comparison must see the state before it.
    DescriptionRegistry after_first = registry;
    EXPECT_EQ(build(registry), first);
    EXPECT_EQ(registry, after_first);
  }
}

TEST(ResultDescriptions, LaterValueTypesLeaveTheResultEntryAlone) {
  DescriptionRegistry registry;
  describe_result_unit(registry);
  // Copied by value; a reference would compare the entry with itself after the later calls. T goes
  // from the empty tuple to a list and then to a nullable record, while the entry must keep its
  // first content.
  NamedRecordDescription made = registry.find(kResultIdentity)->description;
  describe_result_list(registry, content::kNodeDto);
  describe_result_option(registry, content::kProjectDto);
  EXPECT_EQ(registry.find(kResultIdentity)->description, made);
}

// Asked for in place, a result type is the record of "ok" and then "err".
TEST(ResultDescriptions, InlineResultIsTheOutcomeRecord) {
  DescriptionRegistry registry;
  // The switch turns the result's own reference into an inline form, but the list's element
  // remains a reference to NodeDto, so records aren't unfolded here.
  TypeDescription got = registry.with_inline_switch(
      [&registry] { return describe_result_list(registry, content::kNodeDto); });
  EXPECT_EQ(description_text(got), R"({"inline":"std::expected","as":{"record":[)"
                                   R"(["ok",{"type":{"inline":"std::vector","as":{"list":)"
                                   R"({"ref":"ordelin::dto::content::NodeDto"}}}}],)"
                                   R"(["err",{"type":)" +
                                       kText + "}]]}}");
  // The switch must be off again after the call, or later descriptions would be written in place
  // by mistake.
  EXPECT_FALSE(registry.inline_switch());
}

TEST(ShapeDescriptions, StandardForms) {
  struct Case {
    const char* what;
    TypeDescription (*build)(DescriptionRegistry&);
    std::string text;
  };
  // The channel is the one shape here that stays a reference; the others are written in place
  // without the caller setting the switch.
  const Case cases[] = {
      {"text", describe_text, kText},
      {"list of text", describe_text_list,
       R"({"inline":"std::vector","as":{"list":)" + kText + "}}"},
      {"content map", describe_content_map,
       R"({"inline":"std::map","as":{"map":[)" + kText + R"(,{"marker":"any"}]}})"},
      {"marker", [](DescriptionRegistry& r) { return describe_marker_of(r, empty_tuple()); },
       R"({"inline":"dto::description::TypeMarker","as":{"tuple":[]}})"},
      {"channel of migration events", data::describe_channel,
       R"({"ref":"shell::ipc::Channel","args":[["Event",)"
       R"({"ref":"ordelin::dto::data::MigrationEventDto"}]]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DescriptionRegistry registry;
    EXPECT_EQ(description_text(c.build(registry)), c.text);
    // Text and marker turn the switch on themselves, so this shows that they restore it.
    EXPECT_FALSE(registry.inline_switch());
  }
  // A new registry, because those in the loop are gone; the entry text expected below ends after
  // the source, with no "definition" key.
  DescriptionRegistry registry;
  describe_content_map(registry);
  const auto& map = registry.find(kMapIdentity)->description;
  EXPECT_EQ(entry_text(map),
            R"({"identity":"std::map","name":"map","module":"std","params":["K","V"],)"
            R"("source":")" +
                source_of(map) + R"("})");
}

}  // namespace
}  // namespace dto::description
