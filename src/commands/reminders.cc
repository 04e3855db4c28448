/*
 * Carries out the reminder commands: reads the trigger time where there is one, calls the reminder
 * rules, and turns the result into a wire record, an empty success or the error's text.
 * create_reminder and update_reminder read the time before they call a rule, so a bad time wins
 * over any other error. update_reminder ends in get_reminder, so both answer in the same form.
 */
#include "commands/reminders.h"

#include <optional>
#include <utility>

#include "json/go_time.h"
#include "service/deadlines.h"

namespace commands::reminders {
namespace {

namespace rules = ::service::reminders;

// Tests for no characters at all and does not trim: "" becomes nullopt, while " " is kept as a
// value.
std::optional<std::string> unless_empty(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  return std::string(text);
}

CommandResult<void> done(const ::service::ServiceResult<void>& result) {
  if (!result)
    return std::unexpected(result.error().display());
  return {};
}

}  // namespace

CommandResult<ReminderDto> create_reminder(const AppState& state, std::string_view project_id,
                                           std::string_view node_id, std::string_view context_id,
                                           std::string_view context_type, std::string_view message,
                                           std::string_view trigger_at_iso) {
  // This error is already plain text and is moved out as it is, unlike a rule's error, which needs
  // display().
  auto trigger_at = gocompat::json::time::parse_rfc3339_text(trigger_at_iso);
  if (!trigger_at)
    return std::unexpected(std::move(trigger_at.error()));
  // The message does not go through unless_empty, so an empty message is stored as an empty
  // message and not as absent.
  auto reminder = rules::create(state.services, unless_empty(project_id), unless_empty(node_id),
                                unless_empty(context_id), unless_empty(context_type),
                                std::string(message), *trigger_at);
  if (!reminder)
    return std::unexpected(reminder.error().display());
  return ReminderDto::from_reminder(std::move(*reminder));
}

CommandResult<ReminderDto> update_reminder(const AppState& state, std::string_view id,
                                           std::string_view message,
                                           std::string_view trigger_at_iso) {
  // Read before the id is used, so an unknown id with a bad time reports the time.
  auto trigger_at = gocompat::json::time::parse_rfc3339_text(trigger_at_iso);
  if (!trigger_at)
    return std::unexpected(std::move(trigger_at.error()));
  if (auto updated = rules::update(state.services, id, std::string(message), *trigger_at); !updated)
    return std::unexpected(updated.error().display());
  // The answer comes from a fresh read, so it also has the fields this command does not take, such
  // as contextType.
  return get_reminder(state, id);
}

CommandResult<ReminderDto> get_reminder(const AppState& state, std::string_view id) {
  auto reminder = rules::get(state.services, id);
  if (!reminder)
    return std::unexpected(reminder.error().display());
  return ReminderDto::from_reminder(std::move(*reminder));
}

CommandResult<std::vector<ReminderDto>> list_reminders(const AppState& state) {
  auto reminders = rules::list(state.services);
  if (!reminders)
    return std::unexpected(reminders.error().display());
  std::vector<ReminderDto> out;
  out.reserve(reminders->size());
  // Each reminder is moved from, so the list must not be read again after the loop.
  for (domain::Reminder& reminder : *reminders)
    out.push_back(ReminderDto::from_reminder(std::move(reminder)));
  return out;
}

CommandResult<void> dismiss_reminder(const AppState& state, std::string_view id) {
  return done(rules::dismiss(state.services, id));
}

CommandResult<void> undismiss_reminder(const AppState& state, std::string_view id) {
  return done(rules::undismiss(state.services, id));
}

CommandResult<void> delete_reminder(const AppState& state, std::string_view id) {
  return done(rules::remove(state.services, id));
}

}  // namespace commands::reminders
