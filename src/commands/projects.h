#pragma once
// The bodies of the project commands. Each passes its arguments unchanged to one project rule
// and answers the wire record, or the display text of the error, with two decisions of their
// own: set_project_sections checks every word before the rule sees the list, and
// pick_and_set_project_image shows the file picker first. Safe from any thread; a rule that
// changes a project does its read-change-write under the project's record lock, so concurrent
// changes of one project keep each other's fields.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_result.h"
#include "commands/state.h"
#include "desktop/pickers.h"
#include "dto/content_records.h"

namespace commands::projects {

using dto::content::ProjectDto;

// Every project by creation instant then id, without nodes.
CommandResult<std::vector<ProjectDto>> list_projects(const AppState& state);

CommandResult<ProjectDto> create_project(const AppState& state, std::string_view name);

CommandResult<void> rename_project(const AppState& state, std::string_view id,
                                   std::string_view name);

// Detaches the project's tasks, removes its folder with everything in it, then its reminders
// and task groups. An id that cannot be a folder name ("", ".", "..", anything with a path
// separator) is "not found" and touches nothing.
CommandResult<void> delete_project(const AppState& state, std::string_view id);

// The empty id clears the headline deadline; any other is stored without being looked up.
CommandResult<void> set_project_deadline(const AppState& state, std::string_view id,
                                         std::string_view deadline_id);

// Every word must be one of the six section words exactly; the first that is not ends the
// command with "unknown project section {quoted word}" and nothing is written. Answers the
// project as saved, its sections once each in canonical order.
CommandResult<ProjectDto> set_project_sections(const AppState& state, std::string_view id,
                                               const std::vector<std::string>& sections);

CommandResult<void> clear_project_image(const AppState& state, std::string_view id);

// Shows "Choose project image" (images only) and stores the chosen picture as the project's
// image: nothing when the user cancelled (nothing read or written), the picker's error text,
// or the picture's or the project's error. The file is read through the path exactly as the
// system gave it, whether or not it is valid text; the project is read only after the file.
CommandResult<std::optional<ProjectDto>> pick_and_set_project_image(
    commands::files::DialogHost& dialogs, const AppState& state, std::string_view id);

}  // namespace commands::projects
