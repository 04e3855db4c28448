/*
 * Converts the backlinks of the wiki service into wire records and writes these as JSON objects.
 * from_backlink() picks the record's alternative by the type of the source and moves the texts
 * over; serialize() later visits that alternative and writes its tag and members, with the project
 * as a nested object in the same string. Both visits end in an else that takes whatever type is
 * not named before it, so an added kind of source needs its own branch in each.
 */
#include "dto/backlink_records.h"

#include <type_traits>
#include <utility>

namespace dto::content {
namespace {

// The key must come first, as the nested object is then appended to the same string right behind
// it. The result can be dropped: SourceProjectDto::serialize() has no failing path.
void write_source_project_field(wire::ObjectWriter& object, const SourceProjectDto& project) {
  object.key("project");
  (void)project.serialize(object.out());
}

void write_task_project_field(wire::ObjectWriter& object, const TaskProjectDto& project) {
  object.key("project");
  (void)project.serialize(object.out());
}

}  // namespace

SourceProjectDto SourceProjectDto::from_source_project(service::wiki::SourceProject project) {
  return SourceProjectDto{.id = std::move(project.id), .name = std::move(project.name)};
}

wire::WriteResult SourceProjectDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  write_text(object, "id", id);
  write_text(object, "name", name);
  object.end();
  return {};
}

// The state alone decides which texts are carried over: for Unknown a name in `project` is
// dropped, and for None both texts are.
TaskProjectDto TaskProjectDto::from_task_project(service::wiki::TaskProject project) {
  switch (project.state) {
    case service::wiki::TaskProject::State::None:
      return TaskProjectDto{.value = None{}};
    case service::wiki::TaskProject::State::Known:
      return TaskProjectDto{
          .value = Known{.id = std::move(project.id), .name = std::move(project.name)}};
    case service::wiki::TaskProject::State::Unknown:
      return TaskProjectDto{.value = Unknown{.id = std::move(project.id)}};
  }
  // Reached only by a state outside the three enumerators; the default is the first alternative,
  // None, and is written as {"state":"none"}.
  return TaskProjectDto{};
}

wire::WriteResult TaskProjectDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  std::visit(
      [&](const auto& variant) {
        using V = std::decay_t<decltype(variant)>;
        if constexpr (std::is_same_v<V, None>) {
          write_text(object, "state", "none");
        } else if constexpr (std::is_same_v<V, Known>) {
          write_text(object, "state", "known");
          write_text(object, "id", variant.id);
          write_text(object, "name", variant.name);
        } else {
          // Only the id is at hand here, so the name key is left out rather than written empty.
          write_text(object, "state", "unknown");
          write_text(object, "id", variant.id);
        }
      },
      value);
  object.end();
  return {};
}

BacklinkDto BacklinkDto::from_backlink(service::wiki::Backlink backlink) {
  namespace wiki = service::wiki;
  // Takes a reference and moves out of it; `backlink` is this function's own parameter, so a
  // caller who passed a copy loses nothing.
  auto project = [](wiki::SourceProject& p) {
    return SourceProjectDto::from_source_project(std::move(p));
  };
  // The lambda names its return type because each branch returns a braced list, from which no type
  // could be deduced.
  return std::visit(
      [&](auto& source) -> BacklinkDto {
        using S = std::decay_t<decltype(source)>;
        if constexpr (std::is_same_v<S, wiki::PageBacklink>) {
          // The lists are positional, so they follow the order of the members in the structs. Two
          // texts swapped would still compile.
          return {Page{std::move(source.id), std::move(source.title), project(source.project)}};
        } else if constexpr (std::is_same_v<S, wiki::MeetingBacklink>) {
          return {Meeting{std::move(source.id), std::move(source.title), project(source.project)}};
        } else if constexpr (std::is_same_v<S, wiki::TopicBacklink>) {
          return {Topic{std::move(source.id), std::move(source.name), project(source.project)}};
        } else if constexpr (std::is_same_v<S, wiki::ThreadBacklink>) {
          return {Thread{std::move(source.thread_id), std::move(source.name),
                         std::move(source.topic_id), std::move(source.topic_name),
                         project(source.project)}};
        } else if constexpr (std::is_same_v<S, wiki::TaskBacklink>) {
          return {Task{std::move(source.id), std::move(source.title),
                       TaskProjectDto::from_task_project(std::move(source.project))}};
        } else if constexpr (std::is_same_v<S, wiki::StandupBacklink>) {
          return {Standup{std::move(source.day), project(source.project)}};
        } else {
          return {Home{project(source.project)}};
        }
      },
      backlink);
}

wire::WriteResult BacklinkDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  std::visit(
      [&](const auto& source) {
        using S = std::decay_t<decltype(source)>;
        // Pages and meetings have the same members, so one branch serves both and only the tag
        // differs.
        if constexpr (std::is_same_v<S, Page> || std::is_same_v<S, Meeting>) {
          write_text(object, "kind", std::is_same_v<S, Page> ? "page" : "meeting");
          write_text(object, "id", source.id);
          write_text(object, "title", source.title);
          write_source_project_field(object, source.project);
        } else if constexpr (std::is_same_v<S, Topic>) {
          write_text(object, "kind", "topic");
          write_text(object, "id", source.id);
          write_text(object, "name", source.name);
          write_source_project_field(object, source.project);
        } else if constexpr (std::is_same_v<S, Thread>) {
          write_text(object, "kind", "thread");
          write_text(object, "threadId", source.thread_id);
          write_text(object, "name", source.name);
          write_text(object, "topicId", source.topic_id);
          write_text(object, "topicName", source.topic_name);
          write_source_project_field(object, source.project);
        } else if constexpr (std::is_same_v<S, Task>) {
          write_text(object, "kind", "task");
          write_text(object, "id", source.id);
          write_text(object, "title", source.title);
          write_task_project_field(object, source.project);
        } else if constexpr (std::is_same_v<S, Standup>) {
          write_text(object, "kind", "standup");
          write_text(object, "day", source.day);
          write_source_project_field(object, source.project);
        } else {
          write_text(object, "kind", "home");
          write_source_project_field(object, source.project);
        }
      },
      value);
  // Closes the object after whichever branch ran; the branches leave it open.
  object.end();
  return {};
}

}  // namespace dto::content
