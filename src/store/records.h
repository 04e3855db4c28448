#pragma once

// The sixteen stored record types. Each is a plain value that owns its texts, lists and maps;
// its fields are declared in the order in which the record's file lists its keys, and the
// record writers and decoders rely on that order. Optional fields tell "absent" apart from an
// empty present value (an empty text, an empty list, an empty map), and the writers keep that
// difference in the file. Narrow words (priority, day, state, resource and context types) are
// held as the text they hold: a stored word that no rule knows must survive a read and a write.
// Default-constructed, every field holds the value a missing key reads as (empty texts and
// lists, absent optionals, zero numbers, false, the zero instant).
// Equality compares every field; on deep node trees it recurses once per level (for tests).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/content_map.h"
#include "json/go_any.h"
#include "json/go_time.h"
#include "json/raw_json.h"
#include "store/day.h"

namespace domain {

struct Node;

// An ordered list of node entries. An absent entry keeps its place and is written as null; the
// codecs preserve it and leave refusing it to the services.
//
// It is a vector in every respect but its destructor: node trees may nest thousands of levels
// deep, and the plain member-wise destruction would recurse once per level on whatever thread
// drops the record. This one takes the tree apart with a work list instead.
class NodeList : public std::vector<std::optional<Node>> {
 public:
  using Base = std::vector<std::optional<Node>>;
  using Base::Base;
  NodeList() = default;
  NodeList(const Base& other) : Base(other) {}
  NodeList(Base&& other) noexcept : Base(std::move(other)) {}
  NodeList(const NodeList&) = default;
  NodeList(NodeList&&) noexcept = default;
  NodeList& operator=(const NodeList&) = default;
  NodeList& operator=(NodeList&&) noexcept = default;
  ~NodeList();
};

// A block of content; occurs only inside a node list.
struct Node {
  std::string id{};
  std::string type{};  // a node-type URN
  std::optional<std::string> parent_id{};
  std::string context_id{};
  std::string context_type{};
  gocompat::json::ContentMap content{};  // absent is written as null, empty as {}
  std::int64_t position = 0;
  std::optional<std::string> actor_id{};
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};
  NodeList children{};

  friend bool operator==(const Node&, const Node&) = default;
};

struct Project {
  std::string id{};  // also the name of the project's folder
  std::string name{};
  std::string image_data_url{};  // empty when the project has no image
  std::optional<std::string> deadline_id{};
  std::optional<std::vector<std::string>> sections{};  // absent is written as null
  NodeList nodes{};
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};

  friend bool operator==(const Project&, const Project&) = default;
};

// A person of a project.
struct Actor {
  std::string id{};
  std::string project_id{};
  std::string name{};
  std::string last_name{};
  gocompat::json::ContentMap attributes{};  // absent is written as null, empty as {}
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};

  friend bool operator==(const Actor&, const Actor&) = default;
};

struct WikiPage {
  std::string id{};
  std::string project_id{};
  std::optional<std::string> parent_page_id{};  // absent for a top-level page
  std::string title{};
  std::int64_t position = 0;
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};
  NodeList nodes{};

  friend bool operator==(const WikiPage&, const WikiPage&) = default;
};

struct MeetingNote {
  std::string id{};
  std::string project_id{};
  std::string title{};
  gocompat::json::GoTime date{};
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};
  NodeList nodes{};

  friend bool operator==(const MeetingNote&, const MeetingNote&) = default;
};

struct Standup {
  std::string id{};
  std::string project_id{};
  Day day{};
  NodeList nodes{};
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};

  friend bool operator==(const Standup&, const Standup&) = default;
};

// A resource linked to a topic; occurs only inside Topic::links.
struct TopicLink {
  std::string id{};
  std::string topic_id{};
  std::string resource_id{};
  std::string resource_type{};  // "wiki", "meeting", "actor", "task" or "deadline"
  std::string resource_title{};

  friend bool operator==(const TopicLink&, const TopicLink&) = default;
};

struct Topic {
  std::string id{};
  std::string project_id{};
  std::string name{};
  std::string description{};
  // The description's node list as raw JSON text; left out of the file when absent or empty.
  std::optional<gocompat::json::RawJson> description_nodes{};
  std::string state{};  // "open" or "closed"
  std::string resolution{};
  NodeList nodes{};
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};
  std::vector<TopicLink> links{};

  friend bool operator==(const Topic&, const Topic&) = default;
};

struct Thread {
  std::string id{};
  std::string topic_id{};
  std::string name{};
  gocompat::json::GoTime created_at{};

  friend bool operator==(const Thread&, const Thread&) = default;
};

struct Message {
  std::string id{};
  std::string thread_id{};
  std::string body{};
  std::optional<std::string> author{};
  gocompat::json::GoTime created_at{};

  friend bool operator==(const Message&, const Message&) = default;
};

struct Deadline {
  std::string id{};
  std::string project_id{};
  std::string name{};
  gocompat::json::GoTime date{};
  std::string description{};
  bool done = false;
  gocompat::json::GoTime created_at{};

  friend bool operator==(const Deadline&, const Deadline&) = default;
};

struct Reminder {
  std::string id{};
  std::optional<std::string> project_id{};
  std::optional<std::string> node_id{};
  std::optional<std::string> context_id{};
  std::optional<std::string> context_type{};
  std::string message{};
  gocompat::json::GoTime trigger_at{};
  bool dismissed = false;
  gocompat::json::GoTime created_at{};

  friend bool operator==(const Reminder&, const Reminder&) = default;
};

// One item of a task's checklist; occurs only inside Task::checklist.
struct ChecklistItem {
  std::string id{};
  std::string text{};
  bool done = false;

  friend bool operator==(const ChecklistItem&, const ChecklistItem&) = default;
};

struct Task {
  std::string id{};
  std::string project_id{};  // empty for a task outside any project
  std::optional<std::string> deadline_id{};
  std::optional<std::string> node_id{};
  std::optional<std::string> context_id{};
  std::optional<std::string> context_type{};
  std::optional<std::string> group_id{};
  std::optional<std::string> status_id{};
  std::string priority{};  // the priority word as stored, unchecked
  std::vector<std::string> depends_on{};
  std::string title{};
  double position = 0.0;  // manual order of all tasks
  std::vector<ChecklistItem> checklist{};
  std::optional<gocompat::json::GoTime> started_at{};
  std::optional<gocompat::json::GoTime> done_at{};
  gocompat::json::GoAnyMap attributes{};  // empty and absent are the same
  NodeList nodes{};
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};

  friend bool operator==(const Task&, const Task&) = default;
};

// A custom task status.
struct Status {
  std::string id{};
  std::string name{};

  friend bool operator==(const Status&, const Status&) = default;
};

struct TaskGroup {
  std::string id{};
  std::string project_id{};
  std::string name{};

  friend bool operator==(const TaskGroup&, const TaskGroup&) = default;
};

}  // namespace domain
