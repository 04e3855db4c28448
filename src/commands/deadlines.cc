#include "commands/deadlines.h"

#include <utility>

#include "service/backlinks.h"
#include "service/context_type.h"
#include "service/deadlines.h"
#include "service/service_error.h"

namespace commands::deadlines {
namespace {

namespace rules = ::service::deadlines;

constexpr std::string_view kDeadlineMention = "urn:qd:node:rtt:deadline-mention";

CommandResult<DeadlineDto> wire(::service::ServiceResult<domain::Deadline> deadline) {
  if (!deadline)
    return std::unexpected(deadline.error().display());
  return DeadlineDto::from_deadline(std::move(*deadline));
}

CommandResult<std::vector<DeadlineDto>> wire_list(
    ::service::ServiceResult<std::vector<domain::Deadline>> deadlines) {
  if (!deadlines)
    return std::unexpected(deadlines.error().display());
  std::vector<DeadlineDto> out;
  out.reserve(deadlines->size());
  for (domain::Deadline& deadline : *deadlines)
    out.push_back(DeadlineDto::from_deadline(std::move(deadline)));
  return out;
}

bool content_mentions(const domain::Node& node, std::string_view id) {
  if (!node.content)
    return false;
  const auto rich_text = node.content->find("nodes");
  if (rich_text == node.content->end())
    return false;
  return ::service::nodes::content_mentions(&rich_text->second, "children", kDeadlineMention, id);
}

::service::ContextType context_of_kind(std::string_view kind) {
  if (kind == "meeting")
    return ::service::ContextType::Meeting;
  if (kind == "topic")
    return ::service::ContextType::Topic;
  return ::service::ContextType::Wiki;
}

// Lists the owners of one kind in a project, reads each in full (the listing carries no nodes)
// and scans it. A listing or a read that fails is passed over.
template <class Repository, class TitleOf>
CommandResult<void> scan_kind(const Repository& repository, std::string_view project_id,
                              std::string_view kind, TitleOf title_of, std::string_view id,
                              std::vector<ReferenceDto>& found) {
  auto listed = repository.list(project_id);
  if (!listed)
    return {};
  for (const auto& entry : *listed) {
    auto record = repository.get(entry.id);
    if (!record)
      continue;
    if (auto scanned =
            scan_owner_nodes(kind, record->id, title_of(entry), record->nodes, id, found);
        !scanned)
      return scanned;
  }
  return {};
}

}  // namespace

CommandResult<std::vector<DeadlineDto>> list_deadlines(const AppState& state,
                                                       std::string_view project_id) {
  return wire_list(rules::list(state.services, project_id));
}

CommandResult<std::vector<DeadlineDto>> list_all_deadlines(const AppState& state) {
  return wire_list(rules::list_all(state.services));
}

CommandResult<DeadlineDto> create_deadline(const AppState& state, std::string_view project_id,
                                           std::string_view name, std::string_view date_iso,
                                           std::string_view description) {
  return wire(rules::create(state.services, project_id, name, date_iso, description));
}

CommandResult<DeadlineDto> update_deadline(const AppState& state, std::string_view id,
                                           std::string_view name, std::string_view date_iso,
                                           std::string_view description) {
  return wire(rules::update(state.services, id, name, date_iso, description));
}

CommandResult<DeadlineDto> set_deadline_done(const AppState& state, std::string_view id,
                                             bool done) {
  return wire(rules::set_done(state.services, id, done));
}

CommandResult<void> delete_deadline(const AppState& state, std::string_view id) {
  if (auto removed = rules::remove(state.services, id); !removed)
    return std::unexpected(removed.error().display());
  return {};
}

MentionOutcome find_deadline_mentions(const domain::NodeList& nodes, std::string_view id) {
  struct Level {
    const domain::NodeList* list;
    std::size_t next;
  };
  std::vector<Level> stack{{&nodes, 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.list->size()) {
      stack.pop_back();
      continue;
    }
    const std::optional<domain::Node>& entry = (*level.list)[level.next++];
    if (!entry)
      return MentionOutcome::NullEntry;
    if (content_mentions(*entry, id))
      return MentionOutcome::Found;
    if (!entry->children.empty())
      stack.push_back({&entry->children, 0});  // `level` is not used past this point
  }
  return MentionOutcome::Nothing;
}

CommandResult<void> scan_owner_nodes(std::string_view kind, std::string_view record_id,
                                     std::string_view title, const domain::NodeList& nodes,
                                     std::string_view id, std::vector<ReferenceDto>& found) {
  switch (find_deadline_mentions(nodes, id)) {
    case MentionOutcome::Found:
      found.push_back(ReferenceDto{.resource_type = std::string(kind),
                                   .resource_id = std::string(record_id),
                                   .resource_title = std::string(title)});
      return {};
    case MentionOutcome::NullEntry:
      return std::unexpected(
          ::service::ServiceError(
              ::service::ServiceError::NullNode{context_of_kind(kind), std::string(record_id)})
              .display());
    case MentionOutcome::Nothing:
      break;
  }
  return {};
}

CommandResult<std::vector<ReferenceDto>> find_deadline_references(
    const store::Repositories& records, std::string_view id) {
  auto projects = records.projects().list();
  if (!projects)
    return std::unexpected(projects.error().display());
  std::vector<ReferenceDto> found;
  for (const domain::Project& project : *projects) {
    auto wiki = scan_kind(
        records.wiki(), project.id, "wiki",
        [](const domain::WikiPage& page) -> const std::string& { return page.title; }, id, found);
    if (!wiki)
      return std::unexpected(std::move(wiki.error()));
    auto meetings = scan_kind(
        records.meetings(), project.id, "meeting",
        [](const domain::MeetingNote& note) -> const std::string& { return note.title; }, id,
        found);
    if (!meetings)
      return std::unexpected(std::move(meetings.error()));
    auto topics = scan_kind(
        records.topics(), project.id, "topic",
        [](const domain::Topic& topic) -> const std::string& { return topic.name; }, id, found);
    if (!topics)
      return std::unexpected(std::move(topics.error()));
  }
  return found;
}

CommandResult<std::vector<ReferenceDto>> find_deadline_references(const AppState& state,
                                                                  std::string_view id) {
  return find_deadline_references(*state.record_store, id);
}

}  // namespace commands::deadlines
