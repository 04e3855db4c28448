// The record descriptions against their field tables: every field in declared order with its
// wire name, skip rule, type override and described type, and the entries each record leaves.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <source_location>
#include <string>
#include <vector>

#include "dto/command_descriptions.h"
#include "dto/description_attachments.h"
#include "dto/description_content.h"
#include "dto/description_data.h"
#include "dto/description_settings.h"
#include "dto/description_tasks.h"
#include "dto/description_text.h"
#include "dto/description_topics.h"

namespace dto::description {
namespace {

namespace tasks = dto::tasks::descriptions;
namespace content = dto::content::descriptions;
namespace settings = dto::settings::descriptions;
namespace data = dto::data::descriptions;
namespace topics = dto::topics::descriptions;
namespace attachments = dto::attachments::descriptions;
namespace atlassian = dto::atlassian::descriptions;

// Shortens a described type for the tables: text, number, any, map, list<...>, and a record by
// its name. The full forms these stand for are pinned by the whole-entry goldens below.
std::string short_type(std::string text) {
  auto replace_all = [&text](const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that held the pattern could
    // not make the loop run forever.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  };
  // These steps depend on their order: the map pattern below is written with the short forms text
  // and any, so it matches only after both have been put in.
  replace_all(R"({"inline":"std::string","as":"string"})", "text");
  replace_all(R"({"marker":"number"})", "number");
  replace_all(R"({"marker":"any"})", "any");
  replace_all(R"({"inline":"std::map","as":{"map":[text,any]}})", "map");
  // Records are shortened before lists because the list pattern takes a single bare word as its
  // element. A list of references to ordelin::dto::content::NodeDto first becomes a list of
  // NodeDto and then list<NodeDto>. In a list of lists only the inner one would be shortened.
  // Primitives have no rule here, so "i32" keeps its quotes in the tables.
  static const std::regex kRecord("\\{\"ref\":\"ordelin::dto::\\w+::(\\w+)\"\\}");
  static const std::regex kList("\\{\"inline\":\"std::vector\",\"as\":\\{\"list\":(\\w+)\\}\\}");
  text = std::regex_replace(text, kRecord, "$1");
  text = std::regex_replace(text, kList, "list<$1>");
  return text;
}

// "source wire skip override type"; "-" for no rename, no skip, no override. A rename whose two
// halves differ, a skip rule without the optional flag, or any doc text shows as a fault marker.
std::string row(const std::string& name, const FieldDescription& f) {
  // Gives "-" for an absent attribute and "<true>" for a value that is not a string, so a marker
  // can be told from a name.
  auto text_of = [&f](const char* key) -> std::string {
    auto it = f.attributes.find(key);
    if (it == f.attributes.end())
      return "-";
    const auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : "<true>";
  };
  // The writing half is the base. A field renamed for reading alone would show as "-<read:x>",
  // since the missing half still prints its dash.
  std::string wire = text_of(kRenameForWriting);
  if (text_of(kRenameForReading) != wire)
    wire += "<read:" + text_of(kRenameForReading) + ">";
  std::string skip = text_of(kSkipWhen);
  // Comparing the two booleans also catches the reverse case, an optional flag that has no skip
  // rule.
  if ((skip != "-") != f.optional)
    skip += "<optional flag wrong>";
  std::string over = f.attributes.contains(kTypeOverride) ? "override" : "-";
  // The override must hold the marker value; a string stored under the same key is flagged.
  if (over == "override" && text_of(kTypeOverride) != "<true>")
    over += "<not true>";
  // A field whose type was never set prints "<untyped>" and is not dereferenced.
  std::string out = name + " " + wire + " " + skip + " " + over + " " +
                    (f.type ? short_type(description_text(**f.type)) : "<untyped>");
  if (!f.doc.empty() || f.deprecation)
    out += " <doc or deprecation>";
  // A rename counts as two attributes, a skip rule and an override as one each. The row
  // "deadline_id deadlineId absent override text" therefore needs exactly four, and a fifth
  // attribute under some unknown key would be reported although no column shows it.
  if (f.attributes.size() != (wire != "-" ? 2u : 0u) + (skip != "-") + (over != "-"))
    out += " <other attributes>";
  return out;
}

// Takes only records with named fields: for unnamed fields std::get throws, which is why the
// transparent content record is checked by its whole definition further down.
std::vector<std::string> rows(const TypeDescription& definition) {
  std::vector<std::string> out;
  const auto& record = definition.as<RecordDefinition>();
  // Attributes on the record itself get a row of their own in front. No table below lists such a
  // row, so they make the comparison fail.
  if (!record.attributes.empty())
    out.push_back("<container attributes>");
  for (const auto& [name, f] : std::get<NamedFields>(record.fields))
    out.push_back(row(name, f));
  return out;
}

// The rows are compared as a whole vector, so a missing, extra or reordered field fails as surely
// as a changed one.
struct RecordCase {
  const RecordDescriber* record;
  std::vector<std::string> fields;
};

// Pins the fields of the plain records. A change to a field table has to be made here as well.
TEST(RecordDescriptions, FieldTables) {
  // Each row reads as source name, wire name, skip test, override and type. For step_index the
  // builder gives the wire name stepIndex, no skip test, no override and the 32-bit primitive,
  // which makes "step_index stepIndex - - \"i32\"". A dash in the second column means that the
  // wire name equals the source name.
  const RecordCase cases[] = {
      {&tasks::kTaskDto,
       {"id - - - text", "project_id projectId - - text",
        "deadline_id deadlineId absent override text", "node_id nodeId absent override text",
        "context_id contextId absent override text",
        "context_type contextType absent override text", "group_id groupId absent override text",
        "status_id statusId absent override text", "priority - - override text",
        "depends_on dependsOn empty_list - list<text>", "title - - - text",
        "position - - override number", "checklist - empty_list - list<ChecklistItemDto>",
        "started_at startedAt absent override text", "done_at doneAt absent override text",
        "attributes - empty_map override map", "nodes - empty_list override list<NodeDto>",
        "created_at createdAt - override text", "updated_at updatedAt - override text"}},
      {&content::kNodeDto,
       {"id - - - text", "node_type type - - text", "parent_id parentId absent override text",
        "context_id contextId - - text", "context_type contextType - override text",
        "content - - override map", "position - - override number",
        "actor_id actorId absent override text", "created_at createdAt - override text",
        "updated_at updatedAt - override text", "children - empty_list override list<NodeDto>"}},
      {&tasks::kStatusDto, {"id - - - text", "name - - - text"}},
      {&content::kSourceProjectDto, {"id - - - text", "name - - - text"}},
      {&content::kActorDto,
       {"id - - - text", "project_id projectId - - text", "name - - - text",
        "last_name lastName - - text", "attributes - - override map",
        "created_at createdAt - override text", "updated_at updatedAt - override text"}},
      {&tasks::kStandupDto,
       {"id - - - text", "project_id projectId - - text", "day - - override text",
        "nodes - empty_list override list<NodeDto>", "created_at createdAt - override text",
        "updated_at updatedAt - override text"}},
      {&tasks::kDeadlineDto,
       {"id - - - text", "project_id projectId - - text", "name - - - text",
        "date - - override text", "description - - - text", "done - - - \"bool\"",
        "created_at createdAt - override text"}},
      {&tasks::kReminderDto,
       {"id - - - text", "project_id projectId absent override text",
        "node_id nodeId absent override text", "context_id contextId absent override text",
        "context_type contextType absent override text", "message - - - text",
        "trigger_at triggerAt - override text", "dismissed - - - \"bool\"",
        "created_at createdAt - override text"}},
      {&tasks::kChecklistItemDto, {"id - - - text", "text - - - text", "done - - - \"bool\""}},
      {&tasks::kTaskGroupDto,
       {"id - - - text", "project_id projectId - - text", "name - - - text"}},
      {&tasks::kReferenceDto,
       {"resource_type resourceType - - text", "resource_id resourceId - - text",
        "resource_title resourceTitle - - text"}},
      {&content::kProjectDto,
       {"id - - - text", "name - - - text", "image_data_url imageDataUrl empty_text - text",
        "deadline_id deadlineId absent override text", "sections - - override list<text>",
        "nodes - empty_list override list<NodeDto>", "created_at createdAt - override text",
        "updated_at updatedAt - override text"}},
      {&content::kWikiPageDto,
       {"id - - - text", "project_id projectId - - text",
        "parent_page_id parentPageId absent override text", "title - - - text",
        "position - - override number", "created_at createdAt - override text",
        "updated_at updatedAt - override text", "nodes - empty_list override list<NodeDto>"}},
      {&content::kMeetingNoteDto,
       {"id - - - text", "project_id projectId - - text", "title - - - text",
        "date - - override text", "created_at createdAt - override text",
        "updated_at updatedAt - override text", "nodes - empty_list override list<NodeDto>"}},
      {&content::kNodeDefinitionDto,
       {"node_type type - - text", "label - - - text", "icon - - - text",
        "context_types contextTypes - override list<text>",
        "allowed_children allowedChildren - - list<text>",
        "default_content defaultContent - override map"}},
      {&content::kCreateNodeRequestDto,
       {"node_type type - - text", "parent_id parentId - - text", "context_id contextId - - text",
        "context_type contextType - - text", "content - - override map",
        "position - - override number"}},
      {&settings::kConfigDto,
       {"json_data_dir jsonDataDir - - text", "attachments_dir attachmentsDir - - text",
        "backups_dir backupsDir - - text", "atlassian_email atlassianEmail - - text",
        "atlassian_jira_token atlassianJiraToken - - text",
        "atlassian_confluence_token atlassianConfluenceToken - - text",
        "overview_filters overviewFilters - - OverviewFiltersDto",
        "reminder_panel_project reminderPanelProject - - text",
        "due_windows dueWindows - - DueWindowsDto", "data_version dataVersion - - \"i32\"",
        "theme - - - text"}},
      {&settings::kOverviewFiltersDto,
       {"project_filter projectFilter - - text", "resource_type resourceType - - text",
        "priority_filter priorityFilter - - text"}},
      {&settings::kDueWindowsDto,
       {"reminder_days reminderDays - - \"i32\"", "deadline_days deadlineDays - - \"i32\""}},
      {&settings::kSettingsInfoDto,
       {"config - - - ConfigDto", "default_json_dir defaultJsonDir - - text",
        "config_path configPath - - text", "current_data_dir currentDataDir - - text"}},
      {&data::kProgressDto,
       {"step_index stepIndex - - \"i32\"", "step_count stepCount - - \"i32\"",
        "version - - - \"i32\"", "description - - - text"}},
      {&data::kBackupInfoDto,
       {"filename - - - text", "size - - override number", "created_at createdAt - - text"}},
      {&topics::kTopicDto,
       {"id - - - text", "project_id projectId - - text", "name - - - text",
        "description - - - text", "description_nodes descriptionNodes absent override list<number>",
        "state - - override text", "resolution - - - text",
        "nodes - empty_list override list<NodeDto>", "created_at createdAt - override text",
        "updated_at updatedAt - override text", "links - empty_list override list<TopicLinkDto>"}},
      {&topics::kTopicLinkDto,
       {"id - - - text", "topic_id topicId - - text", "resource_id resourceId - - text",
        "resource_type resourceType - override text", "resource_title resourceTitle - - text"}},
      {&topics::kThreadDto,
       {"id - - - text", "topic_id topicId - - text", "name - - - text",
        "created_at createdAt - override text"}},
      {&topics::kMessageDto,
       {"id - - - text", "thread_id threadId - - text", "body - - - text",
        "author - absent override text", "created_at createdAt - override text"}},
      {&attachments::kAttachmentDto,
       {"id - - - text", "project_id projectId - - text", "filename - - - text",
        "mime_type mimeType - - text", "size - - override number", "sha256 - - - text",
        "created_at createdAt - override text"}},
      {&attachments::kAttachmentReferenceDto,
       {"attachment_id attachmentId - - text", "context_type contextType - - text",
        "context_id contextId - - text"}},
      {&atlassian::kLinkPreviewDto,
       {"kind type - - \"string\"", "title - - - text", "subtitle - - - text",
        "status - empty_text - text", "issue_type issueType empty_text - text", "url - - - text"}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.record->identity());
    // A new registry for each case keeps a record from leaning on entries that an earlier case
    // left behind.
    DescriptionRegistry registry;
    // The definition itself is needed here: reference would return only a link to the entry, and
    // rows could not read fields from that.
    EXPECT_EQ(rows(c.record->describe(registry)), c.fields);
  }
}

// The entries' own members: identity, module, the file that describes the record, and how many
// lines the doc holds.
TEST(RecordDescriptions, EntryMembers) {
  // The file is expected relative to the source tree, so a build that recorded absolute paths for
  // the describers would fail this test.
  struct Case {
    const RecordDescriber* record;
    const char* identity;
    const char* file;
    std::size_t doc_lines;  // 0: empty
  };
  // A sample with at least one describer from each of the six describing files used here. The line
  // counts follow the doc constants: the backup record joins four lines with three newlines, so it
  // has 4, and the settings records have no doc, so they have 0.
  const Case cases[] = {
      {&tasks::kTaskDto, "ordelin::dto::tasks::TaskDto", "src/dto/description_tasks.cc", 1},
      {&content::kBacklinkDto, "ordelin::dto::content::BacklinkDto",
       "src/dto/description_content.cc", 2},
      {&content::kContentDto, "ordelin::dto::content::ContentDto", "src/dto/description_content.cc",
       2},
      {&content::kCreateNodeRequestDto, "ordelin::dto::content::CreateNodeRequestDto",
       "src/dto/description_content.cc", 3},
      {&settings::kConfigDto, "ordelin::dto::settings::ConfigDto",
       "src/dto/description_settings.cc", 0},
      {&settings::kSettingsInfoDto, "ordelin::dto::settings::SettingsInfoDto",
       "src/dto/description_settings.cc", 0},
      {&data::kBackupInfoDto, "ordelin::dto::data::BackupInfoDto", "src/dto/description_data.cc",
       4},
      {&data::kMigrationEventDto, "ordelin::dto::data::MigrationEventDto",
       "src/dto/description_data.cc", 3},
      {&topics::kTopicDto, "ordelin::dto::topics::TopicDto", "src/dto/description_topics.cc", 3},
      {&topics::kMessageDto, "ordelin::dto::topics::MessageDto", "src/dto/description_topics.cc",
       1},
      {&attachments::kAttachmentDto, "ordelin::dto::attachments::AttachmentDto",
       "src/dto/description_attachments.cc", 1},
      {&atlassian::kLinkPreviewDto, "ordelin::dto::atlassian::LinkPreviewDto",
       "src/dto/description_attachments.cc", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identity);
    DescriptionRegistry registry;
    // One call is tested for both of its results: the link it returns, without generic arguments,
    // and the entry it leaves in the registry.
    EXPECT_EQ(c.record->reference(registry), TypeDescription(EntryReference{c.identity, {}}));
    const auto* entry = registry.find(c.identity);
    // Must stop the test on a null pointer, because the lines below read through it.
    ASSERT_NE(entry, nullptr);
    const NamedRecordDescription& e = entry->description;
    // The entry has to be complete as soon as reference returns, with no further step by the
    // caller.
    EXPECT_TRUE(entry->complete);
    // The key comes from identity() while the name and module path are copied by register_entry,
    // so this line shows that the two routes agree.
    EXPECT_EQ(e.identity, e.module_path + "::" + e.name);
    EXPECT_EQ(e.location.file, c.file);
    EXPECT_TRUE(e.generic_parameters.empty());
    EXPECT_FALSE(e.deprecation.has_value());
    EXPECT_TRUE(e.definition.has_value());
    std::size_t lines = 0;
    if (!e.doc.empty()) {
      // The loop is left only by the break. For a doc of two lines the first pass finds the
      // newline and the loop header raises the count to 1; the second finds none and has to raise
      // it to 2 itself, since break skips the header. A doc ending in a newline would count one
      // line more and fail the blank check there.
      for (std::size_t start = 0;; ++lines) {
        // Each line keeps the blank that followed its comment marker.
        EXPECT_EQ(e.doc[start], ' ') << e.doc;
        auto end = e.doc.find('\n', start);
        if (end == std::string::npos) {
          ++lines;
          break;
        }
        start = end + 1;
      }
    }
    // Stands outside the condition so that an empty doc is compared too, with a count of 0.
    EXPECT_EQ(lines, c.doc_lines) << e.doc;
  }
}

// The checkout this test was built from: its own file name, as the compiler saw it, less its
// place in the tree.
std::string source_root() {
  // The result keeps its final slash, so a path such as src/dto/description_data.cc can be
  // appended directly. It is empty when the name does not end in the tail, and also when the name
  // is nothing but the tail; the caller refuses both.
  const std::string here = std::source_location::current().file_name();
  const std::string tail = "src/dto/description_records_test.cc";
  return here.ends_with(tail) ? here.substr(0, here.size() - tail.size()) : "";
}

// The offset where line `line` (from 1) of `text` begins, or npos.
std::size_t line_start(const std::string& text, unsigned line) {
  std::size_t at = 0;
  for (unsigned n = 1; n < line && at != std::string::npos; ++n) {
    at = text.find('\n', at);
    if (at != std::string::npos)
      ++at;
  }
  return at;
}

// Every registry entry names the real place of its registration: a record the closing brace of
// its own describer, a standard shape the line that registers it.
TEST(RecordDescriptions, EveryEntryNamesTheRealPlaceOfItsRegistration) {
  DescriptionRegistry registry;
  // Fills the registry with what the commands reach, so new records reached by a command are
  // checked without being listed here.
  collect_command_types(registry);
  const std::string root = source_root();
  ASSERT_FALSE(root.empty());
  // Holds the text of each source file once by its path; its size at the end is the number of
  // files that registered something.
  std::map<std::string, std::string> files;
  for (const auto& [identity, entry] : registry.entries()) {
    SCOPED_TRACE(identity);
    const SourceLocation& at = entry.description.location;
    // The path must be relative, because it is joined to the root below.
    ASSERT_TRUE(at.file.starts_with("src/dto/")) << at.file;
    if (!files.contains(at.file)) {
      // The sources are read while the test runs, so the checkout must still be in place and match
      // the build; an edit made since then can shift the lines.
      std::ifstream in(root + at.file);
      ASSERT_TRUE(in) << root + at.file;
      files[at.file] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    const std::string& text = files[at.file];
    const std::size_t start = line_start(text, at.line);
    ASSERT_NE(start, std::string::npos) << at.file << ":" << at.line;
    // On a last line without a newline find gives npos, and the huge length that results is cut by
    // substr to the rest of the text.
    const std::string line = text.substr(start, text.find('\n', start) - start);
    // Columns count from 1. A column of 0 would wrap around in the subtraction below and index far
    // outside the line.
    ASSERT_GE(at.column, 1u);
    // The module prefix separates the project's own records, which are located by their
    // describers, from the standard shapes.
    if (identity.starts_with("ordelin::dto::")) {
      ASSERT_LE(at.column, line.size()) << line;
      // The default location of a describer is expected at the brace that ends its initialiser,
      // not at the constant's name.
      EXPECT_EQ(line[at.column - 1], '}') << line;
      constexpr std::string_view kDescriber = "RecordDescriber k";
      // Searches backwards from the brace for the nearest describer. Being inside some describer
      // is not enough: it must be the one for this entry.
      const std::size_t describer = text.rfind(kDescriber, start + at.column);
      ASSERT_NE(describer, std::string::npos);
      // Taking one character more than the name brings in the opening brace, so "ProgressDto{"
      // cannot match a longer constant that merely begins with ProgressDto. The constant must
      // therefore be called k followed by the record's name.
      EXPECT_EQ(text.substr(describer + kDescriber.size(), entry.description.name.size() + 1),
                entry.description.name + "{");
    } else {
      // The call must be written without arguments on the very line that the entry names, as only
      // then does its default give that line.
      EXPECT_NE(line.find("source_location_of()"), std::string::npos) << line;
    }
  }
  // An exact count: when another source file starts to register types, or one stops, this number
  // has to change with it.
  EXPECT_EQ(files.size(), 8u);
}

// Whole definitions where the field tables would hide something: container attributes,
// unnamed fields, variants and their renames and docs.
TEST(RecordDescriptions, WholeDefinitions) {
  // Recurring pieces of the expected texts. They are joined by plain concatenation, so each must
  // be a complete value with its own braces.
  const std::string text = R"({"inline":"std::string","as":"string"})";
  const std::string map =
      R"({"inline":"std::map","as":{"map":[)" + text + R"(,{"marker":"any"}]}})";
  const std::string source = R"({"ref":"ordelin::dto::content::SourceProjectDto"})";
  // These attributes belong to the union as a whole: one pair sets the case of variant names, the
  // other that of the fields inside the variants. That is why the variant fields below show no
  // renames of their own.
  const std::string lower_camel =
      R"("rename_all.read":"lowercase","rename_all.write":"lowercase",)"
      R"("rename_all_fields.read":"camelCase","rename_all_fields.write":"camelCase")";
  // Wraps a type as a field that has neither doc nor attributes; a field with an override is
  // spelled out in full instead.
  auto f = [](const std::string& type) { return R"({"type":)" + type + "}"; };
  struct Case {
    const RecordDescriber* record;
    std::string definition;
  };
  // The texts are compared exactly, so the order of keys counts. The event builder sets the tag
  // before the content key, yet content_key is expected first. Named fields appear as pairs of
  // name and field, unnamed ones as bare fields: the Done event has the single field
  // {"type":"i32"}. Docs and attributes are left out where there are none.
  const Case cases[] = {
      {&content::kContentDto,
       R"({"record":[{"type":)" + map +
           R"(,"attrs":{"type_override":true}}],"attrs":{"transparent":true}})"},
      {&content::kTaskProjectDto,
       R"({"union":[["None",{"fields":"none"}],["Known",{"fields":[["id",)" + f(text) +
           R"(],["name",)" + f(text) + R"(]]}],["Unknown",{"fields":[["id",)" + f(text) +
           R"(]]}]],"attrs":{)" + lower_camel + R"(,"tag":"state"}})"},
      {&content::kBacklinkDto,
       R"({"union":[)"
       R"(["Page",{"fields":[["id",)" +
           f(text) + R"(],["title",)" + f(text) + R"(],["project",)" + f(source) +
           R"(]]}],)"
           R"(["Meeting",{"fields":[["id",)" +
           f(text) + R"(],["title",)" + f(text) + R"(],["project",)" + f(source) +
           R"(]]}],)"
           R"(["Topic",{"fields":[["id",)" +
           f(text) + R"(],["name",)" + f(text) + R"(],["project",)" + f(source) +
           R"(]]}],)"
           R"(["Thread",{"fields":[["thread_id",)" +
           f(text) + R"(],["name",)" + f(text) + R"(],["topic_id",)" + f(text) +
           R"(],["topic_name",)" + f(text) + R"(],["project",)" + f(source) +
           R"(]]}],)"
           R"(["Task",{"fields":[["id",)" +
           f(text) + R"(],["title",)" + f(text) + R"(],["project",)" +
           f(R"({"ref":"ordelin::dto::content::TaskProjectDto"})") +
           R"(]]}],)"
           R"(["Standup",{"fields":[["day",{"type":)" +
           text + R"(,"attrs":{"type_override":true}}],["project",)" + f(source) +
           R"(]]}],)"
           R"(["Home",{"fields":[["project",)" +
           f(source) + R"(]]}]],"attrs":{)" + lower_camel + R"(,"tag":"kind"}})"},
      {&data::kMigrationEventDto,
       R"({"union":[)"
       R"(["Start",{"fields":"none","attrs":{"read_as":"migration:start","write_as":"migration:start"}}],)"
       R"(["BackedUp",{"fields":[)" +
           f(text) +
           R"(],"doc":" The safety backup's path.",)"
           R"("attrs":{"read_as":"migration:backed-up","write_as":"migration:backed-up"}}],)"
           R"(["Progress",{"fields":[{"type":{"ref":"ordelin::dto::data::ProgressDto"}}],)"
           R"("attrs":{"read_as":"migration:progress","write_as":"migration:progress"}}],)"
           R"(["Done",{"fields":[{"type":"i32"}],"doc":" The data version reached.",)"
           R"("attrs":{"read_as":"migration:done","write_as":"migration:done"}}],)"
           R"(["RolledBack",{"fields":[)" +
           f(text) +
           R"(],"attrs":{"read_as":"migration:rolled-back","write_as":"migration:rolled-back"}}],)"
           R"(["Error",{"fields":[)" +
           f(text) +
           R"(],"attrs":{"read_as":"migration:error","write_as":"migration:error"}}],)"
           R"(["Refused",{"fields":[)" +
           f(text) +
           R"(],"doc":" Nothing was done: the advice, or why the data could not be read.",)"
           R"("attrs":{"read_as":"migration:refused","write_as":"migration:refused"}}]],)"
           R"("attrs":{"content_key":"payload","tag":"name"}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record->identity());
    DescriptionRegistry registry;
    // Describes the record directly, so nested records stay as links in the text and a change
    // inside them does not disturb this comparison.
    EXPECT_EQ(description_text(c.record->describe(registry)), c.definition);
  }
}

// Which entries describing a record leaves behind, and that nested records are complete.
TEST(RecordDescriptions, EntriesLeftBehind) {
  // Each list covers everything reachable from the record, the record itself included, and not
  // just its direct fields.
  struct Case {
    const RecordDescriber* record;
    std::vector<std::string> entries;  // in identity order
  };
  // The settings case shows the chain: its record names only ConfigDto, whose own fields then
  // bring in OverviewFiltersDto and DueWindowsDto. Primitives and markers leave no entry, so the
  // 32-bit payload of the Done event adds nothing to the migration list, while text payloads add
  // std::string.
  const Case cases[] = {
      {&tasks::kTaskDto,
       {"ordelin::dto::content::NodeDto", "ordelin::dto::tasks::ChecklistItemDto",
        "ordelin::dto::tasks::TaskDto", "std::map", "std::string", "std::vector"}},
      {&content::kNodeDto,
       {"ordelin::dto::content::NodeDto", "std::map", "std::string", "std::vector"}},
      {&topics::kTopicDto,
       {"ordelin::dto::content::NodeDto", "ordelin::dto::topics::TopicDto",
        "ordelin::dto::topics::TopicLinkDto", "std::map", "std::string", "std::vector"}},
      {&content::kBacklinkDto,
       {"ordelin::dto::content::BacklinkDto", "ordelin::dto::content::SourceProjectDto",
        "ordelin::dto::content::TaskProjectDto", "std::string"}},
      {&settings::kSettingsInfoDto,
       {"ordelin::dto::settings::ConfigDto", "ordelin::dto::settings::DueWindowsDto",
        "ordelin::dto::settings::OverviewFiltersDto", "ordelin::dto::settings::SettingsInfoDto",
        "std::string"}},
      {&data::kMigrationEventDto,
       {"ordelin::dto::data::MigrationEventDto", "ordelin::dto::data::ProgressDto", "std::string"}},
      {&atlassian::kLinkPreviewDto, {"ordelin::dto::atlassian::LinkPreviewDto", "std::string"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record->identity());
    DescriptionRegistry registry;
    // The returned link is dropped because the entries left in the registry are what is tested.
    c.record->reference(registry);
    std::vector<std::string> got;
    for (const auto& [identity, entry] : registry.entries()) {
      got.push_back(identity);
      EXPECT_TRUE(entry.complete) << identity;
      // Checks both directions: the project's records must hold a definition, and standard shapes
      // such as std::vector must not.
      EXPECT_EQ(entry.description.definition.has_value(), identity.starts_with("ordelin::"))
          << identity;
    }
    // Compares the full list, so an entry registered without need fails as well as a missing one.
    EXPECT_EQ(got, c.entries);
  }
}

// A node's children are nodes again, so the node builder asks for a reference to the record being
// built. The registry must answer with a link while that entry is still open; otherwise the
// builder would call itself without end.
TEST(RecordDescriptions, NodeChildrenReferToTheOneNodeEntry) {
  DescriptionRegistry registry;
  content::kNodeDto.reference(registry);
  // This refers to data held by the registry, which has to outlive it.
  const auto& fields = std::get<NamedFields>(registry.find("ordelin::dto::content::NodeDto")
                                                 ->description.definition->as<RecordDefinition>()
                                                 .fields);
  // Pins children as the last field, which the lines below rely on when they take it with back().
  ASSERT_EQ(fields.back().first, "children");
  // One star opens the type that may be absent, the other its Box.
  const auto& list = (**fields.back().second.type).as<InlineReference>();
  EXPECT_EQ(list.identity, "std::vector");
  // The list is described in place, but its element is only a link by identity, and that link
  // closes the circle to the entry read above.
  EXPECT_EQ(list.description->as<ListDescription>().element->as<EntryReference>(),
            (EntryReference{"ordelin::dto::content::NodeDto", {}}));
}

// Both records have the same two plain text fields, id and name, so their definitions are equal.
// They must still be two entries, since identity comes from module path and name and not from the
// fields.
TEST(RecordDescriptions, StatusAndSourceProjectShareTheDefinitionOnly) {
  DescriptionRegistry registry;
  tasks::kStatusDto.reference(registry);
  content::kSourceProjectDto.reference(registry);
  // Both references are taken after the last registration, so no later insertion can disturb them.
  const auto& status = registry.find("ordelin::dto::tasks::StatusDto")->description;
  const auto& source = registry.find("ordelin::dto::content::SourceProjectDto")->description;
  EXPECT_EQ(status.definition, source.definition);
  EXPECT_NE(status.name, source.name);
  EXPECT_NE(status.doc, source.doc);
  EXPECT_NE(status.module_path, source.module_path);
}

// The exact doc comment that callers may quote.
TEST(RecordDescriptions, FixedDocComments) {
  // Only these two docs are compared word for word; the tests above check others by their number
  // of lines or within a whole definition.
  DescriptionRegistry registry;
  content::kTaskProjectDto.reference(registry);
  data::kProgressDto.reference(registry);
  // The blank in front is part of the stored text, because register_entry copies the doc as it
  // stands without trimming.
  EXPECT_EQ(registry.find("ordelin::dto::content::TaskProjectDto")->description.doc,
            " A task's project: none, known, or one that no longer exists.");
  EXPECT_EQ(registry.find("ordelin::dto::data::ProgressDto")->description.doc,
            " One step of a run, reported before it runs.");
}

// Across every record the catalogue reaches: a field carries its rename pair exactly when its
// wire name is not its source name, and that wire name is the camelCase form, except for the
// two fields whose wire name is "type"; no union field or plain-record field carries a doc.
TEST(RecordDescriptions, RenamesFollowTheCamelCaseRule) {
  DescriptionRegistry registry;
  collect_command_types(registry);
  // Counts the fields seen, so that loops which found nothing to check cannot pass unnoticed.
  int checked = 0;
  auto check = [&checked](const std::string& record, const std::string& name,
                          const FieldDescription& f, bool in_union) {
    SCOPED_TRACE(record + "." + name);
    ++checked;
    auto it = f.attributes.find(kRenameForWriting);
    // Without a rename the source name is the wire name. A rename that held anything but a string
    // would throw here and fail the test.
    std::string wire = it == f.attributes.end() ? name : std::get<std::string>(it->second);
    // Fields inside union variants carry no rename, because the union states the case rule once
    // for all of them: thread_id in the Thread variant relies on the rename_all_fields attributes
    // seen above.
    if (in_union) {
      EXPECT_EQ(it, f.attributes.end());
      return;
    }
    // These two names cannot be derived by the case rule, so they are set apart; a further
    // exception would have to be added here.
    if (name == "node_type" || name == "kind") {
      EXPECT_EQ(wire, "type");
    } else {
      // The expected name is computed and not listed: step_index must appear as stepIndex, while a
      // single word such as title stays as it is.
      EXPECT_EQ(wire, argument_key(name));
    }
    // Rules out needless renames too: a field called version with a rename to "version" would pass
    // the line above and fail here.
    EXPECT_EQ(it != f.attributes.end(), wire != name);
    EXPECT_TRUE(f.doc.empty());
  };
  for (const auto& [identity, entry] : registry.entries()) {
    const auto& definition = entry.description.definition;
    // Standard shapes have no definition and so no fields to check.
    if (!definition)
      continue;
    if (const auto* record = std::get_if<RecordDefinition>(&definition->kind)) {
      // Records with unnamed fields, such as the content record, are passed over because they have
      // no names to compare.
      if (const auto* named = std::get_if<NamedFields>(&record->fields))
        for (const auto& [name, f] : *named)
          check(identity, name, f, false);
    } else if (const auto* u = std::get_if<UnionDefinition>(&definition->kind)) {
      // Variants with no fields or one unnamed payload are passed over in the same way, which
      // leaves out all the migration events.
      for (const auto& [variant_name, v] : u->variants)
        if (const auto* named = std::get_if<NamedFields>(&v.fields))
          for (const auto& [name, f] : *named)
            check(identity, name, f, true);
    }
  }
  // A lower bound and not an exact count, so new fields need no change here, while a catalogue
  // that suddenly reached few records would fail.
  EXPECT_GT(checked, 150);
}

}  // namespace
}  // namespace dto::description
