#pragma once
// One set of demonstration records, held in memory whole before anything is written, and the
// writing of a set through the record store's kind operations (never through the services, so no
// service rule runs: every record is handed over in its final shape).

#include <optional>
#include <string>
#include <vector>

#include "json/go_any.h"
#include "json/go_time.h"
#include "store/records.h"
#include "store/repositories.h"
#include "store/store_error.h"

namespace demo {

// A record with block content: the record as created, then its content pair.
template <class Record>
struct WithContent {
  Record record;
  domain::NodeList content;
};

// A task, created first and then, when it has content, read back and updated with it.
struct DemoTask {
  domain::Task task;
  std::optional<domain::NodeList> content;
};

// A topic as created (no links or description), its description nodes and its links (empty ids).
struct DemoTopic {
  domain::Topic topic;
  gocompat::json::GoAnyArray description;
  std::vector<domain::TopicLink> links;
};

// A thread and its messages (empty ids).
struct DemoThread {
  domain::Thread thread;
  std::vector<domain::Message> messages;
};

// Every record of one project of the demonstration data, in writing order within each kind.
struct DataSet {
  domain::Project project;  // without deadline; the link is added once the deadlines exist
  domain::NodeList project_content;
  std::string project_deadline_id;
  std::vector<domain::Actor> actors;
  std::vector<domain::Deadline> deadlines;
  std::vector<DemoTask> tasks;
  std::vector<WithContent<domain::WikiPage>> pages;  // a parent before its children
  std::vector<WithContent<domain::MeetingNote>> meetings;
  std::vector<domain::Reminder> reminders;
  std::vector<DemoTopic> topics;
  std::vector<DemoThread> threads;
};

// The engineering project "Pellowyn Rider App" and the marketing project "Pellowyn Marketing",
// every date counted in whole days from `now`. Pure.
DataSet first_set(const gocompat::json::GoTime& now);
DataSet second_set(const gocompat::json::GoTime& now);

// Writes the set in this order: the project, its content, the actors, the deadlines, the
// project's deadline link (skipped when the project cannot be read back), each task (and its
// content), each wiki page and its content, each meeting note and its content, the reminders,
// each topic with its description and links, each thread with its messages. Each write is one
// store operation, atomic on its own file; the first failure ends the set and is returned, and
// what was written before it stays. Takes no lock of its own.
store::StoreResult<void> write_set(const store::Repositories& store, DataSet set);

}  // namespace demo
