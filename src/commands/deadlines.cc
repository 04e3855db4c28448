/*
 * Runs the deadline commands by handing each call to the service layer and turning the outcome
 * into what the page receives. Single deadlines go through wire() and lists of them through
 * wire_list(); a failed result becomes its display text. Arguments are not checked here:
 * unreadable dates and missing ids come back as errors of the rules.
 */
#include "commands/deadlines.h"

#include <utility>

#include "service/backlinks.h"
#include "service/context_type.h"
#include "service/deadlines.h"
#include "service/service_error.h"

namespace commands::deadlines {
namespace {

namespace rules = ::service::deadlines;

// Takes the result by value so that the deadline can be handed on by move. The error is tested
// first, because a failed result holds no deadline to dereference.
CommandResult<DeadlineDto> wire(::service::ServiceResult<domain::Deadline> deadline) {
  if (!deadline)
    return std::unexpected(deadline.error().display());
  return DeadlineDto::from_deadline(std::move(*deadline));
}

// Keeps the order the service gave. An empty list is a success with an empty vector, while a
// failure replaces the whole list, so there is never a partial answer.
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
  // Success has no record to convert, so the failure is the one outcome that needs translating.
  if (auto removed = rules::remove(state.services, id); !removed)
    return std::unexpected(removed.error().display());
  return {};
}

CommandResult<std::vector<ReferenceDto>> find_deadline_references(const AppState& state,
                                                                  std::string_view id) {
  // Spelled in full because this function bears the same name as the search it calls.
  auto found = ::service::deadlines::find_deadline_references(state.services, id);
  if (!found)
    return std::unexpected(found.error().display());
  std::vector<ReferenceDto> out;
  out.reserve(found->size());
  // The reference is not const, so id and title are moved out of the found list, which is not used
  // again.
  for (::service::deadlines::DeadlineReference& reference : *found)
    out.push_back(
        ReferenceDto{.resource_type = std::string(::service::context_type::word(reference.kind)),
                     .resource_id = std::move(reference.id),
                     .resource_title = std::move(reference.title)});
  return out;
}

}  // namespace commands::deadlines
