#pragma once
// The sources that mention a wiki page, as find_wiki_backlinks answers them: a union by `kind`
// whose every variant carries only its own fields, the project of a source, and a task's project,
// itself a union by `state`. Written with the tag member first, its value the variant's name in
// lower case. Only the core writes them.

#include <string>
#include <variant>

#include "dto/wire_writer.h"
#include "service/backlinks.h"

namespace dto::content {

// A source's project. Keys: id, name (the form and writer of a status).
struct SourceProjectDto {
  std::string id{};
  std::string name{};

  static SourceProjectDto from_source_project(service::wiki::SourceProject project);
  // Never fails.
  wire::WriteResult serialize(std::string& out) const;

  friend bool operator==(const SourceProjectDto&, const SourceProjectDto&) = default;
};

// A task's project: {"state":"none"}, {"state":"known","id":..,"name":..} or
// {"state":"unknown","id":..}.
struct TaskProjectDto {
  struct None {
    friend bool operator==(const None&, const None&) = default;
  };
  struct Known {
    std::string id;
    std::string name;
    friend bool operator==(const Known&, const Known&) = default;
  };
  struct Unknown {
    std::string id;
    friend bool operator==(const Unknown&, const Unknown&) = default;
  };
  std::variant<None, Known, Unknown> value{};

  static TaskProjectDto from_task_project(service::wiki::TaskProject project);
  // Never fails.
  wire::WriteResult serialize(std::string& out) const;

  friend bool operator==(const TaskProjectDto&, const TaskProjectDto&) = default;
};

// One source. Members after `kind`, by variant: page and meeting: id, title, project; topic: id,
// name, project; thread: threadId, name, topicId, topicName, project; task: id, title, project
// (a TaskProjectDto); standup: day, project; home: project.
struct BacklinkDto {
  struct Page {
    std::string id;
    std::string title;
    SourceProjectDto project;
  };
  struct Meeting {
    std::string id;
    std::string title;
    SourceProjectDto project;
  };
  struct Topic {
    std::string id;
    std::string name;
    SourceProjectDto project;
  };
  struct Thread {
    std::string thread_id;
    std::string name;
    std::string topic_id;
    std::string topic_name;
    SourceProjectDto project;
  };
  struct Task {
    std::string id;
    std::string title;
    TaskProjectDto project;
  };
  struct Standup {
    std::string day;
    SourceProjectDto project;
  };
  struct Home {
    SourceProjectDto project;
  };
  std::variant<Page, Meeting, Topic, Thread, Task, Standup, Home> value{};

  // Variant by variant, field by field.
  static BacklinkDto from_backlink(service::wiki::Backlink backlink);
  // Never fails.
  wire::WriteResult serialize(std::string& out) const;
};

}  // namespace dto::content
