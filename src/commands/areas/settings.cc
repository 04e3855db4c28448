// The settings and desktop commands.
#include "commands/settings.h"
#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"
#include "settings/open_url.h"

namespace commands::areas {
namespace {

namespace body = commands::settings;

// Passes the settings location and the data directory apart, because the body takes these two
// values and not the whole state.
Answer get_info(const Call& call) {
  return answer(body::get_info(call.state.settings_location, call.state.data_dir));
}

// Hands the new directory to the body together with the settings location. The data_dir of the
// running state is not passed, so the body cannot change it through this call.
Answer save_config(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(json_data_dir, args.text("jsonDataDir"));
  return answer(body::save_config(call.state.settings_location, json_data_dir));
}

// The three values are all texts and are passed by position, so their order must match the body's
// parameters. Each key must be present, even when the caller wants to change just one of them.
Answer save_atlassian_config(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(email, args.text("email"));
  ORDELIN_ARG(jira_token, args.text("jiraToken"));
  ORDELIN_ARG(confluence_token, args.text("confluenceToken"));
  return answer(body::save_atlassian_config(call.state.settings_location, email, jira_token,
                                            confluence_token));
}

// Uses only the call's dialogs, so it touches no state and saves nothing by itself.
Answer pick_folder(const Call& call) {
  return answer(body::pick_folder(call.dialogs));
}

// The filters are looked up by the settings location, not in the project data.
Answer get_overview_filters(const Call& call) {
  return answer(body::get_overview_filters(call.state.settings_location));
}

// The three filters are saved in one call, so a caller has to send all of them, including those
// that did not change.
Answer save_overview_filters(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_filter, args.text("projectFilter"));
  ORDELIN_ARG(resource_type, args.text("resourceType"));
  ORDELIN_ARG(priority_filter, args.text("priorityFilter"));
  return answer(body::save_overview_filters(call.state.settings_location, project_filter,
                                            resource_type, priority_filter));
}

// Needs only the settings location, as does the matching save.
Answer get_due_windows(const Call& call) {
  return answer(body::get_due_windows(call.state.settings_location));
}

// Both counts are read as 32-bit integers with no further limit here: 0 and -3 reach the body,
// while 3000000000 is refused as out of range. Reminder days come before deadline days in the
// payload reads and in the call.
Answer save_due_windows(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(reminder_days, args.i32("reminderDays"));
  ORDELIN_ARG(deadline_days, args.i32("deadlineDays"));
  return answer(body::save_due_windows(call.state.settings_location, reminder_days, deadline_days));
}

// Reads the saved choice without checking here that the project still exists.
Answer get_reminder_panel_project(const Call& call) {
  return answer(body::get_reminder_panel_project(call.state.settings_location));
}

// The project id must be a string; a null is refused before the body is called.
Answer save_reminder_panel_project(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(body::save_reminder_panel_project(call.state.settings_location, project_id));
}

// Answers from the settings location and takes no argument.
Answer get_theme(const Call& call) {
  return answer(body::get_theme(call.state.settings_location));
}

// Any string is accepted here as a theme name, so an unknown name is a matter for the body.
Answer set_theme(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(name, args.text("name"));
  return answer(body::set_theme(call.state.settings_location, name));
}

// Goes through the call's launcher and needs no state. The path is passed on exactly as read.
Answer reveal_folder(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(path, args.text("path"));
  return answer(body::reveal_folder(call.launcher, path));
}

// The leading colons are needed: from inside commands, plain settings would find
// commands::settings and not the top-level namespace that declares open_url. This is the one
// handler here that bypasses the body alias.
Answer open_url(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(url, args.text("url"));
  return answer(::settings::open_url(call.launcher, url));
}

// Holds the desktop commands beside the settings ones, so all of them are registered through one
// span.
constexpr CommandEntry kRows[] = {
    {"get_info", get_info},
    {"save_config", save_config},
    {"save_atlassian_config", save_atlassian_config},
    {"pick_folder", pick_folder},
    {"get_overview_filters", get_overview_filters},
    {"save_overview_filters", save_overview_filters},
    {"get_due_windows", get_due_windows},
    {"save_due_windows", save_due_windows},
    {"get_reminder_panel_project", get_reminder_panel_project},
    {"save_reminder_panel_project", save_reminder_panel_project},
    {"get_theme", get_theme},
    {"set_theme", set_theme},
    {"reveal_folder", reveal_folder},
    {"open_url", open_url},
};

}  // namespace

// The span carries its own length, so a new row needs no count to be updated.
std::span<const CommandEntry> settings_commands() {
  return kRows;
}

}  // namespace commands::areas
