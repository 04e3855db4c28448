// The project commands.
#include "commands/projects.h"
#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::projects;

// Builds no Arguments, so whatever the payload holds is ignored.
Answer list_projects(const Call& call) {
  return answer(body::list_projects(call.state));
}

// The name must be a JSON string. An empty one passes this layer and reaches the body.
Answer create_project(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(name, args.text("name"));
  return answer(body::create_project(call.state, name));
}

// Both values are texts, so the compiler would not notice if id and name were swapped in the call
// to the body.
Answer rename_project(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(name, args.text("name"));
  return answer(body::rename_project(call.state, id, name));
}

// The image path is not an argument: the body gets the call's dialogs and the state, and the
// payload names only the project.
Answer pick_and_set_project_image(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::pick_and_set_project_image(call.dialogs, call.state, id));
}

// Needs no dialogs, unlike the handler that picks the image.
Answer clear_project_image(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::clear_project_image(call.state, id));
}

// Both ids must be strings. A null deadlineId is refused while reading, so it cannot be used to
// ask for no deadline.
Answer set_project_deadline(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(deadline_id, args.text("deadlineId"));
  return answer(body::set_project_deadline(call.state, id, deadline_id));
}

// The sections arrive as a JSON array of strings. An empty array is accepted and gives an empty
// list, while a single element of another kind refuses the call before the body runs.
Answer set_project_sections(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(sections, args.text_list("sections"));
  return answer(body::set_project_sections(call.state, id, sections));
}

Answer delete_project(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::delete_project(call.state, id));
}

// Each row ties a command name to its handler; a renamed command has to be changed here.
constexpr CommandEntry kRows[] = {
    {"list_projects", list_projects},
    {"create_project", create_project},
    {"rename_project", rename_project},
    {"pick_and_set_project_image", pick_and_set_project_image},
    {"clear_project_image", clear_project_image},
    {"set_project_deadline", set_project_deadline},
    {"set_project_sections", set_project_sections},
    {"delete_project", delete_project},
};

}  // namespace

// Hands out a view of the static rows, not a copy.
std::span<const CommandEntry> projects_commands() {
  return kRows;
}

}  // namespace commands::areas
