/*
 * Carries out the project commands by calling the project rules and turning each result into what
 * the caller receives. A project goes through wire(), which makes the wire record, and a result
 * without a value goes through done(); both reduce a failure to its display text. list_projects
 * converts its vector itself, and the image command wraps the record in an optional so that a
 * cancel can be told from a failure. Whatever fails ahead of a rule call returns at once, so the
 * rule never runs.
 */
#include "commands/projects.h"

#include <utility>

#include "dto/project_sections.h"
#include "service/projects.h"

namespace commands::projects {
namespace {

namespace rules = ::service::projects;

// Takes the result by value so the project can be moved into the record, and so
// set_project_sections can edit its result before handing it over.
CommandResult<ProjectDto> wire(::service::ServiceResult<domain::Project> project) {
  if (!project)
    return std::unexpected(project.error().display());
  return ProjectDto::from_project(std::move(*project));
}

CommandResult<void> done(const ::service::ServiceResult<void>& result) {
  if (!result)
    return std::unexpected(result.error().display());
  return {};
}

}  // namespace

CommandResult<std::vector<ProjectDto>> list_projects(const AppState& state) {
  auto projects = rules::list(state.services);
  if (!projects)
    return std::unexpected(projects.error().display());
  std::vector<ProjectDto> out;
  out.reserve(projects->size());
  for (domain::Project& project : *projects)
    out.push_back(ProjectDto::from_project(std::move(project)));
  return out;
}

CommandResult<ProjectDto> create_project(const AppState& state, std::string_view name) {
  return wire(rules::create(state.services, name));
}

CommandResult<void> rename_project(const AppState& state, std::string_view id,
                                   std::string_view name) {
  return done(rules::rename(state.services, id, name));
}

CommandResult<void> delete_project(const AppState& state, std::string_view id) {
  return done(rules::remove(state.services, id));
}

CommandResult<void> set_project_deadline(const AppState& state, std::string_view id,
                                         std::string_view deadline_id) {
  // Stays nullopt for "", which is how the rule is told to clear; an id such as "d" is copied into
  // a string that the rule can take over.
  std::optional<std::string> deadline;
  if (!deadline_id.empty())
    deadline.emplace(deadline_id);
  return done(rules::set_deadline(state.services, id, std::move(deadline)));
}

CommandResult<ProjectDto> set_project_sections(const AppState& state, std::string_view id,
                                               const std::vector<std::string>& sections) {
  for (const std::string& word : sections) {
    if (auto checked = dto::content::check_project_section(word); !checked)
      return std::unexpected(std::move(checked.error()));
  }
  // Duplicates and order are left to the rule: "standups", "wiki", "wiki" comes back as "wiki",
  // "standups".
  auto project = rules::set_sections(state.services, id, sections);
  // The answer tells the sections that were saved; the project's home tree stays out of it.
  if (project)
    project->nodes.clear();
  return wire(std::move(project));
}

CommandResult<void> clear_project_image(const AppState& state, std::string_view id) {
  return done(rules::clear_image(state.services, id));
}

CommandResult<std::optional<ProjectDto>> pick_and_set_project_image(
    commands::files::DialogHost& dialogs, const AppState& state, std::string_view id) {
  auto picked = commands::files::pick_project_image(dialogs);
  if (!picked)
    return std::unexpected(std::move(picked.error()));
  // The outer layer holds a picker failure, the inner one is empty on a cancel. A cancel is
  // therefore a success without a record.
  if (!picked->has_value())
    return std::optional<ProjectDto>();
  auto project = wire(rules::set_image_from_file(state.services, id, **picked));
  if (!project)
    return std::unexpected(std::move(project.error()));
  return std::optional<ProjectDto>(std::move(*project));
}

}  // namespace commands::projects
