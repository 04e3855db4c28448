/*
 * Holds one fixed table of command signatures and turns it into machine-readable descriptions.
 * Small helpers spell each parameter and result as a kind plus, where needed, a pointer to a
 * record describer; build_signatures() writes the rows with them, and command_signatures() builds
 * the table once and hands out a view of it. collect_command_types() walks the rows in order and
 * passes each to command_type_builder(), which switches on the kinds to describe the arguments
 * first and the result after them. The state that changes on the way is the caller's registry,
 * which is handed down to the describers, so the descriptions and that registry belong together.
 */
#include "dto/command_descriptions.h"

#include <cctype>

#include "dto/description_attachments.h"
#include "dto/description_content.h"
#include "dto/description_data.h"
#include "dto/description_results.h"
#include "dto/description_settings.h"
#include "dto/description_shapes.h"
#include "dto/description_tasks.h"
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

namespace doc {
// Each text in this namespace starts with a space, as does each continuation line after a line
// break. command_type_builder() copies the text unchanged, so that spacing is part of the
// catalogue. The row that uses this text answers text_result(), which is why a cancelled picker is
// the empty text here and not null.
constexpr char kPickFolder[] =
    " A native folder picker; answers the empty text when the user cancels.";
// The text names the `on_event` parameter of its row. A test looks for that word, so renaming the
// parameter means changing this text as well.
constexpr char kRunMigration[] =
    " Runs the data upgrade steps. Every \"migration:*\" event goes over the `on_event` channel\n"
    " of this very call, so each event reaches the call that asked for it; a send that fails\n"
    " because the page is gone does not stop the run, which goes on to its end.";
constexpr char kPickBackupsFolder[] =
    " A native folder picker for the folder where backups go; answers the empty text when the\n"
    " user cancels.";
// The null spoken of here is why the row's result is maybe() and not one(): the described type has
// to admit null next to the project.
constexpr char kPickAndSetProjectImage[] =
    " A native file picker, with a title and a file filter, for the project's image; answers\n"
    " JSON null when the user cancels.";
// The bound follows from the row declaring `position` with i32(). For example, 2147483647 is the
// largest position that fits and 2147483648 is already outside.
constexpr char kMoveNode[] =
    " A `position` outside the 32-bit signed range is refused when the arguments are read; the\n"
    " front end's positions are small.";
constexpr char kFindWikiBacklinks[] =
    " The page's \"Linked from\" list: every stored rich text that mentions the page.";
constexpr char kPickMarkdownFile[] =
    " A native file picker on markdown files, with a title and a filter; answers the empty text\n"
    " when the user cancels.";
// As with the project image, the null on cancel matches the maybe() result of the row.
constexpr char kPickAndUploadAttachment[] =
    " A native file picker with a title and no filter; the chosen file is saved as an\n"
    " attachment; answers JSON null when the user cancels.";
}  // namespace doc

// The application state is listed so that a signature shows the whole parameter list, but its kind
// makes command_type_builder() skip it. A row that needs the state has to name it; nothing adds it
// by itself.
CommandParameter state() {
  return {"state", ParameterKind::kState};
}
// The application handle is skipped by kind in the same way as the state. The two rows that take
// both put the handle first, and a test compares that order.
CommandParameter app() {
  return {"app", ParameterKind::kHandle};
}
// The name is kept as a view, not copied. The table passes string literals, which live as long as
// the program; a temporary string here would leave the table with a dangling view.
CommandParameter text(std::string_view name) {
  return {name, ParameterKind::kText};
}
CommandParameter flag(std::string_view name) {
  return {name, ParameterKind::kBool};
}
CommandParameter i32(std::string_view name) {
  return {name, ParameterKind::kI32};
}
// A list of texts has a kind of its own because describing it needs the registry, unlike the flags
// and integers above, which are plain primitives.
CommandParameter text_list(std::string_view name) {
  return {name, ParameterKind::kTextList};
}
// Described as a list whose elements are 8-bit unsigned integers, not as a type of its own.
CommandParameter bytes(std::string_view name) {
  return {name, ParameterKind::kBytes};
}
// The kind alone settles the description: describe_argument() turns each channel parameter into
// the channel of migration events. A channel that carries another event would need a new kind or a
// field for its event type.
CommandParameter channel(std::string_view name) {
  return {name, ParameterKind::kChannel};
}
// Keeps the address of `r`, so the describer must outlive the signature table, which lasts until
// the program ends. The rows pass the namespace-level describers; do not pass a temporary.
CommandParameter record(std::string_view name, const RecordDescriber& r) {
  return {name, ParameterKind::kRecord, &r};
}

// Couples a result kind with its record so that a row states both in one word. The record stays
// null for the kinds that have none, and describe_command_result() dereferences it for the three
// that do, so build results through the helpers below to keep the pair consistent.
struct Result {
  ResultKind kind;
  const RecordDescriber* record = nullptr;
};
Result unit() {
  return {ResultKind::kUnit};
}
Result text_result() {
  return {ResultKind::kString};
}
Result bool_result() {
  return {ResultKind::kBool};
}
Result i32_result() {
  return {ResultKind::kI32};
}
// The three helpers that take a record differ only in the kind they set: one() for exactly one,
// many() for a list, maybe() for one or null. The same describer can be used with all three, as
// kProjectDto is, and then yields three different result types.
Result one(const RecordDescriber& r) {
  return {ResultKind::kRecord, &r};
}
Result many(const RecordDescriber& r) {
  return {ResultKind::kList, &r};
}
Result maybe(const RecordDescriber& r) {
  return {ResultKind::kOption, &r};
}

// Splits the Result into the two fields that the signature stores and moves the parameter list in
// instead of copying it. Leaving out the documentation gives an empty text, which the description
// then carries as an empty doc.
CommandSignature cmd(std::string_view name, std::vector<CommandParameter> parameters, Result result,
                     std::string_view documentation = {}) {
  return CommandSignature{name, std::move(parameters), result.kind, result.record, documentation};
}

// The order of the rows is the order of the catalogue, and the tests pin the count, the argument
// totals and the result totals. Adding, removing or retyping a row therefore changes those numbers
// too. Parameter names are written with underscores; argument_key() derives the travelling key, so
// `project_id` here is read as `projectId`.
std::vector<CommandSignature> build_signatures() {
  // The rows pass through an initializer list, whose elements are constant, so each one is copied
  // into the vector. That happens once, because command_signatures() keeps the result.
  return {
      cmd("get_info", {state()}, one(settings::kSettingsInfoDto)),
      cmd("save_config", {state(), text("json_data_dir")}, unit()),
      cmd("save_atlassian_config",
          {state(), text("email"), text("jira_token"), text("confluence_token")}, unit()),
      cmd("pick_folder", {app()}, text_result(), doc::kPickFolder),
      cmd("get_overview_filters", {state()}, one(settings::kOverviewFiltersDto)),
      cmd("save_overview_filters",
          {state(), text("project_filter"), text("resource_type"), text("priority_filter")},
          unit()),
      cmd("get_due_windows", {state()}, one(settings::kDueWindowsDto)),
      cmd("save_due_windows", {state(), i32("reminder_days"), i32("deadline_days")}, unit()),
      cmd("get_reminder_panel_project", {state()}, text_result()),
      cmd("save_reminder_panel_project", {state(), text("project_id")}, unit()),
      cmd("get_theme", {state()}, text_result()),
      cmd("set_theme", {state(), text("name")}, unit()),
      cmd("reveal_folder", {text("path")}, unit()),
      cmd("open_url", {text("url")}, unit()),
      cmd("needs_migration", {state()}, bool_result()),
      cmd("run_migration", {state(), channel("on_event")}, unit(), doc::kRunMigration),
      cmd("create_backup", {state()}, text_result()),
      cmd("list_backups", {state()}, many(data::kBackupInfoDto)),
      cmd("delete_backup", {state(), text("filename")}, unit()),
      cmd("rename_backup", {state(), text("old_filename"), text("new_filename")}, unit()),
      cmd("restore_backup", {state(), text("filename")}, unit()),
      cmd("pick_backups_folder", {app()}, text_result(), doc::kPickBackupsFolder),
      cmd("save_backups_dir", {state(), text("path")}, unit()),
      cmd("list_projects", {state()}, many(content::kProjectDto)),
      cmd("create_project", {state(), text("name")}, one(content::kProjectDto)),
      cmd("rename_project", {state(), text("id"), text("name")}, unit()),
      cmd("pick_and_set_project_image", {app(), state(), text("id")}, maybe(content::kProjectDto),
          doc::kPickAndSetProjectImage),
      cmd("clear_project_image", {state(), text("id")}, unit()),
      cmd("set_project_deadline", {state(), text("id"), text("deadline_id")}, unit()),
      cmd("set_project_sections", {state(), text("id"), text_list("sections")},
          one(content::kProjectDto)),
      cmd("get_node_tree", {state(), text("context_id"), text("context_type")},
          many(content::kNodeDto)),
      cmd("get_node_definitions", {state()}, many(content::kNodeDefinitionDto)),
      cmd("ensure_node_context",
          {state(), text("context_id"), text("context_type"), text("project_id")}, unit()),
      cmd("create_node", {state(), record("req", content::kCreateNodeRequestDto)},
          one(content::kNodeDto)),
      cmd("create_node_after",
          {state(), text("context_id"), text("context_type"), text("after_id"), text("node_type")},
          one(content::kNodeDto)),
      cmd("update_node_content",
          {state(), text("context_id"), text("context_type"), text("id"),
           record("content", content::kContentDto)},
          unit()),
      cmd("move_node",
          {state(), text("context_id"), text("context_type"), text("id"), text("new_parent_id"),
           i32("position")},
          unit(), doc::kMoveNode),
      cmd("delete_node", {state(), text("context_id"), text("context_type"), text("id")}, unit()),
      cmd("list_wiki_pages", {state(), text("project_id")}, many(content::kWikiPageDto)),
      cmd("list_wiki_pages_with_nodes", {state(), text("project_id")}, many(content::kWikiPageDto)),
      cmd("get_wiki_page", {state(), text("id")}, one(content::kWikiPageDto)),
      cmd("find_wiki_backlinks", {state(), text("page_id")}, many(content::kBacklinkDto),
          doc::kFindWikiBacklinks),
      cmd("create_wiki_page", {state(), text("project_id"), text("parent_page_id"), text("title")},
          one(content::kWikiPageDto)),
      cmd("rename_wiki_page", {state(), text("id"), text("title")}, unit()),
      cmd("delete_wiki_page", {state(), text("id")}, unit()),
      cmd("list_meetings", {state(), text("project_id")}, many(content::kMeetingNoteDto)),
      cmd("get_meeting", {state(), text("id")}, one(content::kMeetingNoteDto)),
      cmd("create_meeting", {state(), text("project_id"), text("title"), text("date_iso")},
          one(content::kMeetingNoteDto)),
      cmd("update_meeting", {state(), text("id"), text("title"), text("date_iso")}, unit()),
      cmd("delete_meeting", {state(), text("id")}, unit()),
      cmd("list_actors", {state(), text("project_id")}, many(content::kActorDto)),
      cmd("get_actor", {state(), text("id")}, one(content::kActorDto)),
      cmd("create_actor", {state(), text("project_id"), text("name"), text("last_name")},
          one(content::kActorDto)),
      cmd("update_actor",
          {state(), text("id"), text("name"), text("last_name"),
           record("attributes", content::kContentDto)},
          unit()),
      cmd("delete_actor", {state(), text("id")}, unit()),
      cmd("delete_project", {state(), text("id")}, unit()),
      cmd("list_tasks", {state()}, many(tasks::kTaskDto)),
      cmd("create_task", {state(), text("project_id"), text("title"), flag("start_now")},
          one(tasks::kTaskDto)),
      cmd("update_task_title", {state(), text("id"), text("title")}, unit()),
      cmd("add_checklist_item", {state(), text("task_id"), text("text")},
          one(tasks::kChecklistItemDto)),
      cmd("rename_checklist_item", {state(), text("task_id"), text("item_id"), text("text")},
          unit()),
      cmd("set_checklist_item_done", {state(), text("task_id"), text("item_id"), flag("done")},
          unit()),
      cmd("delete_checklist_item", {state(), text("task_id"), text("item_id")}, unit()),
      cmd("move_checklist_item", {state(), text("task_id"), text("item_id"), i32("to_index")},
          unit()),
      cmd("move_task", {state(), text("id"), text("after_id"), text("before_id")}, unit()),
      cmd("set_task_started_at", {state(), text("id"), text("date_iso")}, unit()),
      cmd("set_task_done_at", {state(), text("id"), text("date_iso")}, unit()),
      cmd("set_task_project", {state(), text("id"), text("project_id")}, text_result()),
      cmd("set_task_priority", {state(), text("id"), text("priority")}, unit()),
      cmd("add_task_dependency", {state(), text("id"), text("blocker_id")}, unit()),
      cmd("remove_task_dependency", {state(), text("id"), text("blocker_id")}, unit()),
      cmd("set_task_deadline", {state(), text("id"), text("deadline_id")}, unit()),
      cmd("set_task_group", {state(), text("id"), text("group_id")}, unit()),
      cmd("set_task_status", {state(), text("id"), text("status_id")}, unit()),
      cmd("set_task_builtin_status", {state(), text("id"), text("status")}, unit()),
      cmd("set_task_attributes", {state(), text("id"), record("attributes", content::kContentDto)},
          unit()),
      cmd("delete_task", {state(), text("id")}, unit()),
      cmd("list_task_groups", {state(), text("project_id")}, many(tasks::kTaskGroupDto)),
      cmd("list_all_task_groups", {state()}, many(tasks::kTaskGroupDto)),
      cmd("create_task_group", {state(), text("project_id"), text("name")},
          one(tasks::kTaskGroupDto)),
      cmd("rename_task_group", {state(), text("id"), text("name")}, unit()),
      cmd("delete_task_group", {state(), text("id")}, unit()),
      cmd("list_statuses", {state()}, many(tasks::kStatusDto)),
      cmd("create_status", {state(), text("name")}, one(tasks::kStatusDto)),
      cmd("rename_status", {state(), text("id"), text("name")}, unit()),
      cmd("delete_status", {state(), text("id")}, unit()),
      cmd("list_deadlines", {state(), text("project_id")}, many(tasks::kDeadlineDto)),
      cmd("list_all_deadlines", {state()}, many(tasks::kDeadlineDto)),
      cmd("create_deadline",
          {state(), text("project_id"), text("name"), text("date_iso"), text("description")},
          one(tasks::kDeadlineDto)),
      cmd("update_deadline",
          {state(), text("id"), text("name"), text("date_iso"), text("description")},
          one(tasks::kDeadlineDto)),
      cmd("set_deadline_done", {state(), text("id"), flag("done")}, one(tasks::kDeadlineDto)),
      cmd("delete_deadline", {state(), text("id")}, unit()),
      cmd("find_deadline_references", {state(), text("id")}, many(tasks::kReferenceDto)),
      cmd("create_reminder",
          {state(), text("project_id"), text("node_id"), text("context_id"), text("context_type"),
           text("message"), text("trigger_at_iso")},
          one(tasks::kReminderDto)),
      cmd("update_reminder", {state(), text("id"), text("message"), text("trigger_at_iso")},
          one(tasks::kReminderDto)),
      cmd("get_reminder", {state(), text("id")}, one(tasks::kReminderDto)),
      cmd("list_reminders", {state()}, many(tasks::kReminderDto)),
      cmd("dismiss_reminder", {state(), text("id")}, unit()),
      cmd("undismiss_reminder", {state(), text("id")}, unit()),
      cmd("delete_reminder", {state(), text("id")}, unit()),
      cmd("get_standup_day", {state(), text("project_id"), text("day")}, maybe(tasks::kStandupDto)),
      cmd("create_standup", {state(), text("project_id"), text("day")}, one(tasks::kStandupDto)),
      cmd("delete_standup", {state(), text("id")}, unit()),
      cmd("list_standups", {state(), text("project_id")}, many(tasks::kStandupDto)),
      cmd("list_topics", {state(), text("project_id")}, many(topics::kTopicDto)),
      cmd("get_topic", {state(), text("id")}, one(topics::kTopicDto)),
      cmd("create_topic", {state(), text("project_id"), text("name"), text("description")},
          one(topics::kTopicDto)),
      cmd("update_topic", {state(), text("id"), text("name"), text("description")},
          one(topics::kTopicDto)),
      cmd("delete_topic", {state(), text("id")}, unit()),
      cmd("close_topic", {state(), text("id"), text("resolution")}, unit()),
      cmd("reopen_topic", {state(), text("id")}, unit()),
      cmd("set_topic_resolution", {state(), text("id"), text("resolution")}, unit()),
      cmd("add_topic_link",
          {state(), text("topic_id"), text("resource_id"), text("resource_type"),
           text("resource_title")},
          one(topics::kTopicLinkDto)),
      cmd("remove_topic_link", {state(), text("topic_id"), text("link_id")}, unit()),
      cmd("save_topic_description_nodes", {state(), text("topic_id"), text("nodes_json")}, unit()),
      cmd("list_threads", {state(), text("topic_id")}, many(topics::kThreadDto)),
      cmd("create_thread", {state(), text("topic_id"), text("name")}, one(topics::kThreadDto)),
      cmd("rename_thread", {state(), text("id"), text("name")}, unit()),
      cmd("delete_thread", {state(), text("id")}, unit()),
      cmd("list_messages", {state(), text("thread_id")}, many(topics::kMessageDto)),
      cmd("add_message", {state(), text("thread_id"), text("body"), text("author")},
          one(topics::kMessageDto)),
      cmd("delete_message", {state(), text("id")}, unit()),
      cmd("pick_markdown_file", {app()}, text_result(), doc::kPickMarkdownFile),
      cmd("read_markdown_file", {text("path")}, text_result()),
      cmd("open_markdown_file", {text("path")}, unit()),
      cmd("open_link", {text("url")}, unit()),
      cmd("upload_attachment",
          {state(), text("project_id"), text("filename"), text("mime_type"), bytes("data")},
          one(attachments::kAttachmentDto)),
      cmd("pick_and_upload_attachment", {app(), state(), text("project_id")},
          maybe(attachments::kAttachmentDto), doc::kPickAndUploadAttachment),
      cmd("get_attachment_data_url", {state(), text("id"), text("project_id")}, text_result()),
      cmd("get_attachment_path", {state(), text("id"), text("project_id")}, text_result()),
      cmd("delete_attachment", {state(), text("id"), text("project_id")}, unit()),
      cmd("list_attachments", {state(), text("project_id")}, many(attachments::kAttachmentDto)),
      cmd("add_attachment_reference",
          {state(), text("attachment_id"), text("context_type"), text("context_id")}, unit()),
      cmd("remove_attachment_reference",
          {state(), text("attachment_id"), text("context_type"), text("context_id")}, i32_result()),
      cmd("count_attachment_references", {state(), text("attachment_id")}, i32_result()),
      cmd("list_attachment_references", {state(), text("attachment_id")},
          many(attachments::kAttachmentReferenceDto)),
      cmd("open_attachment", {state(), text("id"), text("project_id")}, unit()),
      cmd("fetch_link_preview", {state(), text("url")}, one(atlassian::kLinkPreviewDto)),
      cmd("seed_demo_data", {state()}, unit()),
      cmd("purge_all_data", {state()}, unit()),
  };
}

// Maps one parameter kind to its type description. The registry is passed on for the kinds that
// refer to named types, so that what they name is registered while the argument is described. The
// caller has to filter out state and handle first.
TypeDescription describe_argument(DescriptionRegistry& registry, const CommandParameter& p) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a kind is added.
  switch (p.kind) {
    case ParameterKind::kText:
      return describe_text(registry);
    case ParameterKind::kBool:
      // Primitives need no registry: they are described by value and name no entry.
      return primitive(Primitive::kBool);
    case ParameterKind::kI32:
      return primitive(Primitive::kI32);
    case ParameterKind::kTextList:
      return describe_text_list(registry);
    case ParameterKind::kBytes:
      // The element describer has the signature that describe_list_of() calls, hence the registry
      // parameter that it leaves unnamed. It yields u8, so an attachment's `data` comes out as a
      // list of \"u8\".
      return describe_list_of(registry,
                              [](DescriptionRegistry&) { return primitive(Primitive::kU8); });
    case ParameterKind::kRecord:
      // Dereferenced without a check: a kRecord parameter made by record() carries its describer,
      // while one built by hand without it would be a null dereference.
      return p.record->reference(registry);
    case ParameterKind::kChannel:
      return data::describe_channel(registry);
    case ParameterKind::kState:
    // Both kinds leave the switch and meet the return below, which gives the function a value on
    // every path.
    case ParameterKind::kHandle:
      break;
  }
  return empty_tuple();  // not reached: state and handle are no arguments
}

// Maps a result kind to the description of the whole answer, success type and error text together,
// not of the success type alone. `get_theme` thus becomes a std::expected entry whose T is the
// text type and whose E is text as well.
TypeDescription describe_command_result(DescriptionRegistry& registry, ResultKind kind,
                                        const RecordDescriber* record) {
  switch (kind) {
    case ResultKind::kUnit:
      // Even a command that answers nothing gets a description: T is then the empty tuple. This
      // differs from having no result at all, which `no_result` in command_type_builder()
      // expresses.
      return describe_result_unit(registry);
    case ResultKind::kString:
      return describe_result_string(registry);
    case ResultKind::kBool:
      return describe_result_bool(registry);
    case ResultKind::kI32:
      return describe_result_i32(registry);
    case ResultKind::kRecord:
      // This case and the two after it need `record` to be set; the four kinds above ignore it.
      return describe_result(registry, *record);
    case ResultKind::kList:
      return describe_result_list(registry, *record);
    case ResultKind::kOption:
      return describe_result_option(registry, *record);
  }
  // Ends the function for a value outside the enumeration, which the switch does not catch.
  return describe_result_unit(registry);  // not reached
}

}  // namespace

std::span<const CommandSignature> command_signatures() {
  // Built on the first call and kept until the program ends. The language makes this
  // initialization happen once even when several threads call at the same time, and later calls
  // only read. The returned span and the views in its rows therefore stay valid for callers that
  // keep them.
  static const std::vector<CommandSignature> signatures = build_signatures();
  return signatures;
}

// Walks the name once and drops each underscore while remembering that the next character starts a
// new part. For `json_data_dir` it copies `json`, skips the underscore, writes `D` and then `ata`,
// and does the same for `dir`, giving `jsonDataDir`. A name without underscores, such as `id`,
// comes back unchanged, and an empty name gives an empty key.
std::string argument_key(std::string_view name) {
  std::string key;
  // The key is at most as long as the name, since characters are dropped or replaced one for one,
  // so this one reservation is enough.
  key.reserve(name.size());
  bool upper_next = false;
  bool first_part = true;
  for (char c : name) {
    // Several underscores in a row count as one, because setting the flags again changes nothing:
    // `a__b` gives `aB`. One at the end is dropped, and a leading one makes the first letter
    // upper-case, so `_id` gives `Id`.
    if (c == '_') {
      upper_next = true;
      first_part = false;
      continue;
    }
    if (upper_next && !first_part) {
      // std::toupper is defined for values of unsigned char and EOF only, so the cast keeps a
      // negative char from being passed to it. A digit has no upper case and is copied as it is.
      key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
      key += c;
    }
    // Cleared after each copied character, so that only the first one of a part is raised.
    upper_next = false;
  }
  return key;
}

// Arguments are handled before the result, and each one in parameter order, so the order of the
// description does not depend on the registry. Name, doc and argument names are copied into
// strings, so the description does not rely on the views passed in.
CommandDescription command_type_builder(bool is_async, std::string_view name,
                                        DescriptionRegistry& registry,
                                        std::span<const CommandParameter> parameters,
                                        std::string_view doc,
                                        std::optional<std::string> deprecation, bool no_result,
                                        ResultKind result, const RecordDescriber* result_record) {
  CommandDescription description;
  description.name = std::string(name);
  description.is_async = is_async;
  for (const CommandParameter& p : parameters) {
    // The framework supplies these two itself, so a caller of the command must not see them.
    // `pick_folder`, whose one parameter is the handle, ends up with an empty argument list.
    if (p.kind == ParameterKind::kState || p.kind == ParameterKind::kHandle)
      continue;
    // The argument keeps its declared name, such as `project_id`; whoever needs the travelling key
    // applies argument_key() to it.
    description.arguments.emplace_back(std::string(p.name), describe_argument(registry, p));
  }
  // With `no_result` the optional stays empty, and `result` and `result_record` are not looked at.
  if (!no_result)
    description.result = describe_command_result(registry, result, result_record);
  description.doc = std::string(doc);
  description.deprecation = std::move(deprecation);
  return description;
}

// Describing the same record for several commands is normal, since kProjectDto alone serves
// several rows; all rows share the one registry given. Calling this again with a fresh registry
// gives an equal catalogue and an equal registry, which a test checks.
std::vector<CommandDescription> collect_command_types(DescriptionRegistry& registry) {
  std::vector<CommandDescription> catalogue;
  auto signatures = command_signatures();
  catalogue.reserve(signatures.size());
  for (const CommandSignature& s : signatures) {
    // The table has no columns for these three, so each command is described as asynchronous,
    // without deprecation and with a result. A command that differs would need a new field in
    // CommandSignature.
    catalogue.push_back(command_type_builder(true, s.name, registry, s.parameters, s.doc,
                                             std::nullopt, false, s.result, s.result_record));
  }
  return catalogue;
}

}  // namespace dto::description
