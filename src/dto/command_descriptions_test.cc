/*
 * Pins the command table and the catalogue built from it, so that an accidental change to a name,
 * an argument, a result type or a registered record shows up as a failed comparison. Most tests
 * read one catalogue that is built on first use and shared, and look up single commands in it by
 * name; others go through the raw signatures, which still hold the parameters that the
 * descriptions leave out. The last test builds its own registries, because it compares their whole
 * contents. The totals and lists are written out by hand and have to be updated together with the
 * table.
 */
#include "dto/command_descriptions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "dto/description_text.h"

namespace dto::description {
namespace {

// Building once keeps the tests cheap and is harmless because they get a constant reference. It
// also makes them independent of their order: whichever test runs first does the build.
const std::vector<CommandDescription>& catalogue() {
  // Declared before the catalogue because the catalogue's initializer fills it.
  static DescriptionRegistry registry;
  static const std::vector<CommandDescription> built = collect_command_types(registry);
  return built;
}

// A linear search by declared name. The reference points into the shared catalogue, so it stays
// valid for the whole test run.
const CommandDescription& command(std::string_view name) {
  for (const auto& c : catalogue())
    if (c.name == name)
      return c;
  // A missing name marks the test as failed but does not stop it, so the function still has to
  // return something.
  ADD_FAILURE() << "no command " << name;
  // The first command stands in for the missing one, so that callers hold a valid reference;
  // comparisons that follow may then fail as well, and the message above names the cause.
  return catalogue().front();
}

// The T argument of a result description.
const TypeDescription& success_type(const CommandDescription& c) {
  // Relies on the result being set and being a reference with T in first place, which the test of
  // the asynchronous entries checks for each command. at() throws for an empty list instead of
  // reading past its end.
  return c.result->as<EntryReference>().arguments.at(0).second;
}

// The descriptions follow the signature table, one for one and in its order.
TEST(CommandDescriptions, RegistrationOrderAndNames) {
  // Both lists are collected as strings and compared whole, so a failure prints the two orders
  // side by side.
  std::vector<std::string> names;
  for (const auto& c : catalogue())
    names.push_back(c.name);
  std::vector<std::string> signed_names;
  for (const auto& s : command_signatures())
    signed_names.emplace_back(s.name);
  EXPECT_EQ(names, signed_names);
  // The count is checked apart from the comparison above, which would also pass if a row vanished
  // from the table and so from both lists.
  ASSERT_EQ(command_signatures().size(), 140u);
  for (const auto& s : command_signatures()) {
    // The bounds are the real extremes of the table: `get_info` and `open_url` have 8 characters,
    // `save_topic_description_nodes` has 28.
    EXPECT_GE(s.name.size(), 8u) << s.name;
    EXPECT_LE(s.name.size(), 28u) << s.name;
    // No present name has 25 characters, though 24 and 26 are allowed. A new command of that
    // length fails here even when the rest is right.
    EXPECT_NE(s.name.size(), 25u) << s.name;
  }
}

// Checks what collect_command_types() sets alike for all commands, and the outer shape of each
// result: a std::expected with T and E, where E is the text type.
TEST(CommandDescriptions, EveryEntryIsAsyncWithATextErrorAndNoDeprecation) {
  const std::string text = R"({"inline":"std::string","as":"string"})";
  for (const auto& c : catalogue()) {
    // Adds the command's name to the failures below, which would otherwise not tell which entry of
    // the loop they belong to.
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.is_async);
    EXPECT_FALSE(c.deprecation.has_value());
    // An assertion, not an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(c.result.has_value());
    const auto& ref = c.result->as<EntryReference>();
    EXPECT_EQ(ref.identity, "std::expected");
    // Stops the test before the two indexed reads below if the count is wrong.
    ASSERT_EQ(ref.arguments.size(), 2u);
    EXPECT_EQ(ref.arguments[0].first, "T");
    EXPECT_EQ(ref.arguments[1].first, "E");
    EXPECT_EQ(description_text(ref.arguments[1].second), text);
    for (const auto& [name, type] : c.arguments) {
      // Seen from the description side: the two framework parameters must have been dropped by the
      // builder.
      EXPECT_NE(name, "state");
      EXPECT_NE(name, "app");
    }
  }
}

// Counts the commands by success type and by number of arguments. Both tables add up to 140, so a
// retyped command moves a unit from one entry to another, while a new one raises a sum.
TEST(CommandDescriptions, Totals) {
  std::map<std::string, int> by_kind;
  std::map<std::size_t, int> by_argument_count;
  std::set<std::string> distinct_results;
  for (const auto& c : catalogue()) {
    const TypeDescription& t = success_type(c);
    // The order of the questions matters: the last one reads the type as an inline reference,
    // which holds only after the tuple, primitive, nullable and entry cases are ruled out.
    // Primitives use their own description as the name, quotes included, which is why the expected
    // keys below read \"bool\" and \"i32\" with quotes.
    std::string kind = t.is<TupleDescription>()                            ? "nothing"
                       : t.is<PrimitiveDescription>()                      ? description_text(t)
                       : t.is<NullableDescription>()                       ? "optional"
                       : t.is<EntryReference>()                            ? "record"
                       : t.as<InlineReference>().identity == "std::string" ? "text"
                                                                           : "list";
    ++by_kind[kind];
    ++by_argument_count[c.arguments.size()];
    // The text of the whole result, with its error part, serves as the identity, so equal result
    // types fall together in the set.
    distinct_results.insert(description_text(*c.result));
  }
  // The sum is 69 + 10 + 1 + 2 + 3 + 32 + 23 = 140.
  EXPECT_EQ(by_kind, (std::map<std::string, int>{{"nothing", 69},
                                                 {"text", 10},
                                                 {"\"bool\"", 1},
                                                 {"\"i32\"", 2},
                                                 {"optional", 3},
                                                 {"record", 32},
                                                 {"list", 23}}));
  // State and handle do not count as arguments. The sum is 20 + 55 + 37 + 19 + 7 + 1 + 1 = 140.
  EXPECT_EQ(by_argument_count, (std::map<std::size_t, int>{
                                   {0, 20}, {1, 55}, {2, 37}, {3, 19}, {4, 7}, {5, 1}, {6, 1}}));
  // `move_node` has six parameters in its signature, of which the state is dropped. It and
  // `create_reminder` are the single commands in the last two entries above.
  EXPECT_EQ(command("move_node").arguments.size(), 5u);
  EXPECT_EQ(command("create_reminder").arguments.size(), 6u);
  // Four types have no record (nothing, text, bool, i32). The next test lists 21 records used
  // alone, 20 in lists and 3 as optional, and 4 + 21 + 20 + 3 = 48.
  EXPECT_EQ(distinct_results.size(), 48u);
}

// Each record has exactly the result builders of its row: one record, list, optional.
TEST(CommandDescriptions, RecordsByResultBuilder) {
  // Works on the signatures, where the record is still a pointer to its describer, and groups
  // record names by the way they are returned. Sets are used because many commands share a record
  // and a way.
  std::map<std::string, std::set<std::string>> used;
  for (const auto& s : command_signatures()) {
    // Results without a record belong to no row. Skipping them here also lets the expression below
    // treat whatever is neither one record nor a list as optional.
    if (!s.result_record)
      continue;
    const char* builder = s.result == ResultKind::kRecord ? "one"
                          : s.result == ResultKind::kList ? "list"
                                                          : "optional";
    used[builder].insert(std::string(s.result_record->name));
  }
  EXPECT_EQ(used["one"],
            (std::set<std::string>{
                "ActorDto",        "AttachmentDto",      "ChecklistItemDto", "DeadlineDto",
                "DueWindowsDto",   "LinkPreviewDto",     "MeetingNoteDto",   "MessageDto",
                "NodeDto",         "OverviewFiltersDto", "ProjectDto",       "ReminderDto",
                "SettingsInfoDto", "StandupDto",         "StatusDto",        "TaskDto",
                "TaskGroupDto",    "ThreadDto",          "TopicDto",         "TopicLinkDto",
                "WikiPageDto"}));
  EXPECT_EQ(used["list"],
            (std::set<std::string>{"ActorDto",       "AttachmentDto", "AttachmentReferenceDto",
                                   "BacklinkDto",    "BackupInfoDto", "DeadlineDto",
                                   "MeetingNoteDto", "MessageDto",    "NodeDefinitionDto",
                                   "NodeDto",        "ProjectDto",    "ReferenceDto",
                                   "ReminderDto",    "StandupDto",    "StatusDto",
                                   "TaskDto",        "TaskGroupDto",  "ThreadDto",
                                   "TopicDto",       "WikiPageDto"}));
  EXPECT_EQ(used["optional"], (std::set<std::string>{"AttachmentDto", "ProjectDto", "StandupDto"}));
}

// Argument keys by kind, as the dispatcher reads them: every key not listed is text.
TEST(CommandDescriptions, ArgumentKeysByKind) {
  // Groups the keys of all commands by the text of their type. A key that appeared with two types
  // would stand in two groups, so the exact sets below also show that a listed key is not used
  // with another listed type.
  std::map<std::string, std::set<std::string>> keys;
  for (const auto& c : catalogue()) {
    for (const auto& [name, type] : c.arguments) {
      std::string t = description_text(type);
      std::string kind = t == R"({"inline":"std::string","as":"string"})" ? "text" : t;
      // The descriptions hold declared names such as `start_now`, so the key is derived here
      // before it is compared.
      keys[kind].insert(argument_key(name));
    }
  }
  // `done` is used by two commands and `startNow` by one; the set holds each once.
  EXPECT_EQ(keys[R"("bool")"], (std::set<std::string>{"startNow", "done"}));
  EXPECT_EQ(keys[R"("i32")"],
            (std::set<std::string>{"toIndex", "position", "reminderDays", "deadlineDays"}));
  EXPECT_EQ(
      keys[R"({"inline":"std::vector","as":{"list":{"inline":"std::string","as":"string"}}})"],
      (std::set<std::string>{"sections"}));
  EXPECT_EQ(keys[R"({"inline":"std::vector","as":{"list":"u8"}})"],
            (std::set<std::string>{"data"}));
  // `attributes` and `content` carry the same record, so they share one group although their
  // commands differ.
  EXPECT_EQ(keys[R"({"ref":"ordelin::dto::content::ContentDto"})"],
            (std::set<std::string>{"content", "attributes"}));
  EXPECT_EQ(keys[R"({"ref":"ordelin::dto::content::CreateNodeRequestDto"})"],
            (std::set<std::string>{"req"}));
  EXPECT_EQ(
      keys[R"({"ref":"shell::ipc::Channel","args":[["Event",{"ref":"ordelin::dto::data::MigrationEventDto"}]]})"],
      (std::set<std::string>{"onEvent"}));
  // Seven groups are checked above and the eighth is text. Reading a missing group with [] would
  // add it, so this count stands last and a type that nobody listed raises it.
  EXPECT_EQ(keys.size(), 8u);
}

// The cases cover names of one to three parts; `id` shows that a name without an underscore stays
// as it is.
TEST(CommandDescriptions, ArgumentKey) {
  const std::pair<const char*, const char*> cases[] = {
      {"json_data_dir", "jsonDataDir"}, {"trigger_at_iso", "triggerAtIso"},
      {"nodes_json", "nodesJson"},      {"id", "id"},
      {"start_now", "startNow"},        {"new_parent_id", "newParentId"},
  };
  for (const auto& [name, key] : cases)
    EXPECT_EQ(argument_key(name), key) << name;
}

// Whole descriptions of commands that between them use every type word.
TEST(CommandDescriptions, GoldenCommands) {
  // The text type recurs in nearly every expectation, so it is spelled once. The helpers below
  // compose the expected descriptions as JSON text.
  const std::string text = R"({"inline":"std::string","as":"string"})";
  // Wraps a success type into the full result, with text as the error type: passing the bool type
  // gives a std::expected whose T is \"bool\". It captures `text` by reference, which is fine as
  // both live until the test ends.
  auto result = [&text](const std::string& t) {
    return R"({"ref":"std::expected","args":[["T",)" + t + R"(],["E",)" + text + "]]}";
  };
  // Adds the common prefix of the project's records, so a case names only the part after it, such
  // as tasks::TaskDto.
  auto ref = [](const std::string& id) { return R"({"ref":"ordelin::dto::)" + id + R"("})"; };
  auto list = [](const std::string& t) {
    return R"({"inline":"std::vector","as":{"list":)" + t + "}}";
  };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> arguments;
    std::string result;
  };
  // Expected argument names are the declared ones with underscores, and their order counts because
  // they are compared as a vector. Commands without arguments here, such as `pick_folder`, still
  // have a framework parameter in their signature.
  const Case cases[] = {
      {"get_info", {}, result(ref("settings::SettingsInfoDto"))},
      {"pick_folder", {}, result(text)},
      {"save_due_windows",
       {{"reminder_days", R"("i32")"}, {"deadline_days", R"("i32")"}},
       result(R"({"tuple":[]})")},
      {"needs_migration", {}, result(R"("bool")")},
      {"run_migration",
       {{"on_event", R"({"ref":"shell::ipc::Channel","args":[["Event",)" +
                         ref("data::MigrationEventDto") + "]]}"}},
       result(R"({"tuple":[]})")},
      {"list_backups", {}, result(list(ref("data::BackupInfoDto")))},
      {"pick_and_set_project_image",
       {{"id", text}},
       result(R"({"nullable":)" + ref("content::ProjectDto") + "}")},
      {"set_project_sections",
       {{"id", text}, {"sections", list(text)}},
       result(ref("content::ProjectDto"))},
      {"create_node",
       {{"req", ref("content::CreateNodeRequestDto")}},
       result(ref("content::NodeDto"))},
      {"update_node_content",
       {{"context_id", text},
        {"context_type", text},
        {"id", text},
        {"content", ref("content::ContentDto")}},
       result(R"({"tuple":[]})")},
      {"create_task",
       {{"project_id", text}, {"title", text}, {"start_now", R"("bool")"}},
       result(ref("tasks::TaskDto"))},
      {"get_standup_day",
       {{"project_id", text}, {"day", text}},
       result(R"({"nullable":)" + ref("tasks::StandupDto") + "}")},
      {"upload_attachment",
       {{"project_id", text},
        {"filename", text},
        {"mime_type", text},
        {"data", R"({"inline":"std::vector","as":{"list":"u8"}})"}},
       result(ref("attachments::AttachmentDto"))},
      {"pick_and_upload_attachment",
       {{"project_id", text}},
       result(R"({"nullable":)" + ref("attachments::AttachmentDto") + "}")},
      {"remove_attachment_reference",
       {{"attachment_id", text}, {"context_type", text}, {"context_id", text}},
       result(R"("i32")")},
      {"find_wiki_backlinks", {{"page_id", text}}, result(list(ref("content::BacklinkDto")))},
      {"purge_all_data", {}, result(R"({"tuple":[]})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandDescription& got = command(c.name);
    std::vector<std::pair<std::string, std::string>> arguments;
    // Types are turned into text so that a mismatch prints readable JSON for both sides.
    for (const auto& [name, type] : got.arguments)
      arguments.emplace_back(name, description_text(type));
    EXPECT_EQ(arguments, c.arguments);
    EXPECT_EQ(description_text(*got.result), c.result);
  }
}

// Lists the commands that have documentation, so adding or dropping a text in the table has to be
// repeated here.
TEST(CommandDescriptions, DocumentedCommands) {
  std::set<std::string> documented;
  for (const auto& c : catalogue())
    if (!c.doc.empty())
      documented.insert(c.name);
  EXPECT_EQ(documented,
            (std::set<std::string>{"pick_folder", "run_migration", "pick_backups_folder",
                                   "pick_and_set_project_image", "move_node", "find_wiki_backlinks",
                                   "pick_markdown_file", "pick_and_upload_attachment"}));
  // The text must name the parameter through which the events arrive.
  EXPECT_NE(command("run_migration").doc.find("on_event"), std::string::npos);
}

// The framework-supplied parameters stand in the signatures, not in the descriptions.
TEST(CommandDescriptions, FrameworkSuppliedParameters) {
  // Holds only the exceptions: commands whose framework parameters are anything but a single
  // state. The usual case is merely counted, which keeps the expected map short.
  std::map<std::string, std::vector<std::string>> supplied;
  int with_state = 0;
  for (const auto& s : command_signatures()) {
    // Collects the two framework kinds in parameter order and ignores the rest, so the map below
    // also pins that the handle comes before the state.
    std::vector<std::string> kinds;
    for (const auto& p : s.parameters) {
      if (p.kind == ParameterKind::kState)
        kinds.push_back("state");
      if (p.kind == ParameterKind::kHandle)
        kinds.push_back("app");
    }
    // A command with neither parameter gives an empty list, not this one, and so lands among the
    // exceptions.
    if (kinds == std::vector<std::string>{"state"}) {
      ++with_state;
      // Where the state is the sole framework parameter it must also be the first parameter of
      // all.
      EXPECT_EQ(s.parameters.front().kind, ParameterKind::kState) << s.name;
    } else {
      supplied[std::string(s.name)] = kinds;
    }
  }
  // Together with the ten exceptions below this makes 140.
  EXPECT_EQ(with_state, 130);
  using V = std::vector<std::string>;
  EXPECT_EQ(supplied, (std::map<std::string, V>{{"pick_folder", V{"app"}},
                                                {"pick_backups_folder", V{"app"}},
                                                {"pick_markdown_file", V{"app"}},
                                                {"pick_and_set_project_image", V{"app", "state"}},
                                                {"pick_and_upload_attachment", V{"app", "state"}},
                                                {"reveal_folder", V{}},
                                                {"open_url", V{}},
                                                {"read_markdown_file", V{}},
                                                {"open_markdown_file", V{}},
                                                {"open_link", V{}}}));
}

// Checks what a build leaves in the registry, and that the build can be repeated. It does not use
// the shared catalogue, as it needs a registry that it can inspect.
TEST(CommandDescriptions, RegistryAfterTheBuild) {
  DescriptionRegistry registry;
  std::vector<CommandDescription> first = collect_command_types(registry);
  std::vector<std::string> identities;
  for (const auto& [identity, entry] : registry.entries()) {
    identities.push_back(identity);
    // An entry still incomplete after the build would mean that a record was referred to without
    // its description being finished.
    EXPECT_TRUE(entry.complete) << identity;
  }
  // Compared as a vector, so the order in which the registry is walked counts too; the expected
  // list is sorted by identity. It holds records that no signature names, such as ConfigDto and
  // ProgressDto, which are registered because other described types reach them.
  EXPECT_EQ(identities, (std::vector<std::string>{
                            "dto::description::TypeMarker",
                            "ordelin::dto::atlassian::LinkPreviewDto",
                            "ordelin::dto::attachments::AttachmentDto",
                            "ordelin::dto::attachments::AttachmentReferenceDto",
                            "ordelin::dto::content::ActorDto",
                            "ordelin::dto::content::BacklinkDto",
                            "ordelin::dto::content::ContentDto",
                            "ordelin::dto::content::CreateNodeRequestDto",
                            "ordelin::dto::content::MeetingNoteDto",
                            "ordelin::dto::content::NodeDefinitionDto",
                            "ordelin::dto::content::NodeDto",
                            "ordelin::dto::content::ProjectDto",
                            "ordelin::dto::content::SourceProjectDto",
                            "ordelin::dto::content::TaskProjectDto",
                            "ordelin::dto::content::WikiPageDto",
                            "ordelin::dto::data::BackupInfoDto",
                            "ordelin::dto::data::MigrationEventDto",
                            "ordelin::dto::data::ProgressDto",
                            "ordelin::dto::settings::ConfigDto",
                            "ordelin::dto::settings::DueWindowsDto",
                            "ordelin::dto::settings::OverviewFiltersDto",
                            "ordelin::dto::settings::SettingsInfoDto",
                            "ordelin::dto::tasks::ChecklistItemDto",
                            "ordelin::dto::tasks::DeadlineDto",
                            "ordelin::dto::tasks::ReferenceDto",
                            "ordelin::dto::tasks::ReminderDto",
                            "ordelin::dto::tasks::StandupDto",
                            "ordelin::dto::tasks::StatusDto",
                            "ordelin::dto::tasks::TaskDto",
                            "ordelin::dto::tasks::TaskGroupDto",
                            "ordelin::dto::topics::MessageDto",
                            "ordelin::dto::topics::ThreadDto",
                            "ordelin::dto::topics::TopicDto",
                            "ordelin::dto::topics::TopicLinkDto",
                            "shell::ipc::Channel",
                            "std::expected",
                            "std::map",
                            "std::string",
                            "std::vector",
                        }));
  // The channel is registered under its name but without a definition, unlike std::expected, whose
  // full entry is compared below.
  EXPECT_FALSE(registry.find("shell::ipc::Channel")->description.definition.has_value());
  // A reference into the registry, so it is valid only while the registry lives and keeps the
  // entry.
  const NamedRecordDescription& result = registry.find("std::expected")->description;
  EXPECT_EQ(result.location.file, "src/dto/description_results.cc");
  // Only the file name is pinned above. Line and column are taken from the entry itself, so moving
  // code within that source file does not break the comparison below.
  const std::string source = result.location.file + ":" + std::to_string(result.location.line) +
                             ":" + std::to_string(result.location.column);
  // The definition speaks of the parameters T and E, not of real types: one entry serves all
  // results, and each command supplies its own two arguments by reference.
  EXPECT_EQ(entry_text(result),
            R"({"identity":"std::expected","name":"expected","module":"std","params":["T","E"],)"
            R"("source":")" +
                source +
                R"(","definition":{"record":[)"
                R"(["ok",{"type":{"param":"T"}}],["err",{"type":{"param":"E"}}]]}})");
  EXPECT_FALSE(registry.inline_switch());

  // A second build over a fresh registry gives the same catalogue and the same entries.
  DescriptionRegistry again;
  // This comparison also fills the second registry, so it has to come before the one below, which
  // would otherwise compare an empty registry with a full one.
  EXPECT_EQ(collect_command_types(again), first);
  EXPECT_EQ(again, registry);
}

}  // namespace
}  // namespace dto::description
