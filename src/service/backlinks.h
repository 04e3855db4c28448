#pragma once
// Which records mention a wiki page: the search over every project's pages, meeting notes,
// topics (description, nodes and the message bodies of their threads), stand-ups and home tree,
// and then every task; which records mention a deadline: the search over every project's pages,
// meeting notes and topics; and the mention tests both are built from.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/go_any.h"
#include "service/context_type.h"
#include "service/service.h"
#include "service/service_error.h"
#include "store/records.h"
#include "store/repositories.h"

namespace service::wiki {

// The project in whose folder a mentioning record was listed.
struct SourceProject {
  std::string id;
  std::string name;
  friend bool operator==(const SourceProject&, const SourceProject&) = default;
};

// A task's project: none (empty projectId), known (a listed project has the id) or unknown.
struct TaskProject {
  enum class State { None, Known, Unknown };
  State state = State::None;
  std::string id;    // Known and Unknown
  std::string name;  // Known only
  friend bool operator==(const TaskProject&, const TaskProject&) = default;
};

struct PageBacklink {
  std::string id, title;
  SourceProject project;
  friend bool operator==(const PageBacklink&, const PageBacklink&) = default;
};
struct MeetingBacklink {
  std::string id, title;
  SourceProject project;
  friend bool operator==(const MeetingBacklink&, const MeetingBacklink&) = default;
};
struct TopicBacklink {
  std::string id, name;
  SourceProject project;
  friend bool operator==(const TopicBacklink&, const TopicBacklink&) = default;
};
struct ThreadBacklink {
  std::string thread_id, name, topic_id, topic_name;
  SourceProject project;
  friend bool operator==(const ThreadBacklink&, const ThreadBacklink&) = default;
};
struct TaskBacklink {
  std::string id, title;
  TaskProject project;
  friend bool operator==(const TaskBacklink&, const TaskBacklink&) = default;
};
struct StandupBacklink {
  std::string day;
  SourceProject project;
  friend bool operator==(const StandupBacklink&, const StandupBacklink&) = default;
};
struct HomeBacklink {
  SourceProject project;
  friend bool operator==(const HomeBacklink&, const HomeBacklink&) = default;
};

// One mentioning source; titles and names are those of the listing.
using Backlink = std::variant<PageBacklink, MeetingBacklink, TopicBacklink, ThreadBacklink,
                              TaskBacklink, StandupBacklink, HomeBacklink>;

// backlink_search over the service's repositories.
ServiceResult<std::vector<Backlink>> find_backlinks(const Service& service,
                                                    std::string_view page_id);

// Every record that mentions the page, in the order found: per project (in list order) its
// pages (the page itself excepted), meeting notes, topics and their threads, stand-ups and home
// tree; then every task. Only a failure to list the projects fails the search; any other
// listing or read that fails leaves that source out. Thread-safe.
ServiceResult<std::vector<Backlink>> backlink_search(const store::Repositories& repositories,
                                                     std::string_view page_id);

}  // namespace service::wiki

namespace service::nodes {

// Whether `object` has "type" equal to `node_type` and an "attrs" object whose "id" is the text
// `id`. Pure.
bool is_mention_of(const gocompat::json::GoAnyMap& object, std::string_view node_type,
                   std::string_view id);

// Whether `value`, an array of rich-text nodes with children under `child_key`, holds a mention
// anywhere (depth first, without recursion). Absent or non-array values hold none. Pure.
bool content_mentions(const gocompat::json::GoAny* value, std::string_view child_key,
                      std::string_view node_type, std::string_view id);

// Whether some node of the list or below it (null entries passed over) has content whose
// "nodes" mention `id` with `node_type`. Non-recursive. Pure.
bool nodes_mention(const domain::NodeList& nodes, std::string_view node_type, std::string_view id);

// Whether a JSON text mentions the page: a message body (editor document, "content" children,
// type "wikiMention") or a topic's description nodes ("children", wiki-mention type). Text that
// does not read as JSON mentions nothing. Pure.
bool text_mentions(std::string_view json, bool is_message_body, std::string_view id);

}  // namespace service::nodes

namespace service::deadlines {

// What a walk over a node list met first.
enum class MentionOutcome { Nothing, Found, NullEntry };

// Walks `nodes` depth first in list order (a node's own content before its children) and stops
// at the first node whose content's "nodes" mention the deadline `id`, or at the first null
// entry, whichever comes first. Does not recurse, so any depth of nesting is safe. Pure.
MentionOutcome find_deadline_mentions(const domain::NodeList& nodes, std::string_view id);

// A record whose nodes mention a deadline, with the title of its listing (a topic's name).
struct DeadlineReference {
  ContextType kind = ContextType::Wiki;  // Wiki, Meeting or Topic
  std::string id;
  std::string title;
  friend bool operator==(const DeadlineReference&, const DeadlineReference&) = default;
};

// deadline_reference_search over the service's repositories.
ServiceResult<std::vector<DeadlineReference>> find_deadline_references(const Service& service,
                                                                       std::string_view id);

// Every wiki page, meeting note and topic that mentions the deadline `id` (the id need not name
// a deadline): project by project in list order, and in each its wiki pages, then its meeting
// notes, then its topics, each in list order; at most one reference per record. Fails with the
// store's error when the projects cannot be listed, and with NullNode of the record when the
// walk over its nodes meets a null entry before any mention; a project whose records cannot be
// listed, or a record that cannot be read, is passed over. Each listing and read takes its
// kind's lock for itself alone. Thread-safe.
ServiceResult<std::vector<DeadlineReference>> deadline_reference_search(
    const store::Repositories& repositories, std::string_view id);

}  // namespace service::deadlines
