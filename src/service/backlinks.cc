/*
 * Searches stored records for mentions of a wiki page or of a deadline. Both searches list the
 * projects first and fail if that fails, then go through the kinds of records project by project,
 * testing each record's node tree and, in turn, the rich text inside each node. The backlink
 * search also looks at topic descriptions, message bodies and, after the projects, all tasks. The
 * two differ on null entries in a node tree: the backlink walk skips them, while the deadline walk
 * stops there and the whole search fails. Nothing is cached, so each search reads the repositories
 * again.
 */
#include "service/backlinks.h"

#include <unordered_map>

#include "service/codec/task.h"

namespace service::nodes {

using gocompat::json::GoAny;
using gocompat::json::GoAnyArray;
using gocompat::json::GoAnyMap;

// Each step down the object must find the expected kind of value, otherwise the answer is false.
// An "id" that is a number does not match, even if its digits equal the wanted text.
bool is_mention_of(const GoAnyMap& object, std::string_view node_type, std::string_view id) {
  auto type = object.find("type");
  if (type == object.end())
    return false;
  const std::string* word = type->second.as_string();
  if (word == nullptr || *word != node_type)
    return false;
  auto attrs = object.find("attrs");
  if (attrs == object.end())
    return false;
  const GoAnyMap* members = attrs->second.as_object();
  if (members == nullptr)
    return false;
  auto found = members->find("id");
  if (found == members->end())
    return false;
  const std::string* text = found->second.as_string();
  return text != nullptr && *text == id;
}

bool content_mentions(const GoAny* value, std::string_view child_key, std::string_view node_type,
                      std::string_view id) {
  // Callers may pass null for an absent value, which holds no mention.
  if (value == nullptr)
    return false;
  const GoAnyArray* array = value->as_array();
  if (array == nullptr)
    return false;
  // An explicit stack of pointers into the value, so nesting depth does not use up the call stack.
  // Elements are pushed in reverse to be visited in document order.
  std::vector<const GoAny*> stack;
  for (auto it = array->rbegin(); it != array->rend(); ++it)
    stack.push_back(&*it);
  while (!stack.empty()) {
    const GoAny* element = stack.back();
    stack.pop_back();
    const GoAnyMap* object = element->as_object();
    if (object == nullptr)
      continue;
    // Children are queued before the object itself is tested, whatever its type, so a mention
    // inside a quote or inside another mention is found as well.
    auto children = object->find(child_key);
    if (children != object->end()) {
      if (const GoAnyArray* more = children->second.as_array()) {
        for (auto it = more->rbegin(); it != more->rend(); ++it)
          stack.push_back(&*it);
      }
    }
    if (is_mention_of(*object, node_type, id))
      return true;
  }
  return false;
}

bool nodes_mention(const domain::NodeList& nodes, std::string_view node_type, std::string_view id) {
  // Holds child lists still to be searched. A whole list is checked before any list below it; the
  // order does not affect the answer, which is only yes or no.
  std::vector<const domain::NodeList*> lists{&nodes};
  while (!lists.empty()) {
    const domain::NodeList* list = lists.back();
    lists.pop_back();
    for (const auto& entry : *list) {
      // A null entry is passed over here, whereas find_deadline_mentions reports it.
      if (!entry)
        continue;
      if (entry->content) {
        auto inner = entry->content->find("nodes");
        if (inner != entry->content->end() &&
            content_mentions(&inner->second, "children", node_type, id))
          return true;
      }
      if (!entry->children.empty())
        lists.push_back(&entry->children);
    }
  }
  return false;
}

bool text_mentions(std::string_view json, bool is_message_body, std::string_view id) {
  auto value = service::codec::go_any::decode(json);
  if (!value)
    return false;
  // A topic description is itself the array of rich-text nodes, so the decoded value is searched
  // directly. A message body is an object, and its array has to be taken from "content" first.
  if (!is_message_body)
    return content_mentions(&*value, "children", "urn:qd:node:rtt:wiki-mention", id);
  const GoAnyMap* object = value->as_object();
  if (object == nullptr)
    return false;
  auto content = object->find("content");
  if (content == object->end())
    return false;
  return content_mentions(&content->second, "content", "wikiMention", id);
}

}  // namespace service::nodes

namespace service::wiki {
namespace {

constexpr std::string_view kWikiMention = "urn:qd:node:rtt:wiki-mention";

template <class T>
std::vector<T> or_empty(store::StoreResult<std::vector<T>> listed) {
  // Turns a failed listing into an empty one, so the loops over it do nothing and the search goes
  // on. The result is taken by value so that its records can be moved out.
  return listed ? std::move(*listed) : std::vector<T>{};
}

template <class Repository>
bool record_mentions(const Repository& repository, std::string_view id, std::string_view page_id) {
  // Reads the record by id to get its node tree. A failed read counts as no mention.
  auto full = repository.get(id);
  return full && nodes::nodes_mention(full->nodes, kWikiMention, page_id);
}

}  // namespace

ServiceResult<std::vector<Backlink>> find_backlinks(const Service& service,
                                                    std::string_view page_id) {
  return backlink_search(service.repositories(), page_id);
}

ServiceResult<std::vector<Backlink>> backlink_search(const store::Repositories& repositories,
                                                     std::string_view page_id) {
  auto projects = repositories.projects().list();
  // Without the projects there is nothing to search by, so this is the one listing whose failure
  // is returned to the caller.
  if (!projects)
    return store_failure(std::move(projects.error()));

  std::vector<Backlink> out;
  for (const domain::Project& project : *projects) {
    SourceProject source{project.id, project.name};

    // The pages, notes and stand-ups come whole from their listing, each file read once.
    for (const domain::WikiPage& page : or_empty(repositories.wiki().list_whole(project.id))) {
      // A page that mentions itself is not its own backlink.
      if (page.id == page_id)
        continue;
      if (nodes::nodes_mention(page.nodes, kWikiMention, page_id))
        out.push_back(PageBacklink{page.id, page.title, source});
    }

    for (const domain::MeetingNote& note :
         or_empty(repositories.meetings().list_whole(project.id))) {
      if (nodes::nodes_mention(note.nodes, kWikiMention, page_id))
        out.push_back(MeetingBacklink{note.id, note.title, source});
    }

    for (const domain::Topic& topic : or_empty(repositories.topics().list(project.id))) {
      std::string_view description =
          topic.description_nodes ? std::string_view(topic.description_nodes->text) : "";
      // The description comes with the listing and is tested first; the topic is read by id only
      // if that finds nothing. Either way the topic adds at most one entry.
      if (nodes::text_mentions(description, false, page_id) ||
          record_mentions(repositories.topics(), topic.id, page_id))
        out.push_back(TopicBacklink{topic.id, topic.name, source});

      // Threads are searched whether or not the topic matched, so one topic can add a topic entry
      // and several thread entries.
      for (const domain::Thread& thread : or_empty(repositories.threads().list(topic.id))) {
        for (const domain::Message& message : or_empty(repositories.messages().list(thread.id))) {
          if (nodes::text_mentions(message.body, true, page_id)) {
            out.push_back(ThreadBacklink{thread.id, thread.name, topic.id, topic.name, source});
            // One entry per thread is enough, so its remaining messages are skipped after the
            // first mention.
            break;
          }
        }
      }
    }

    for (const domain::Standup& standup :
         or_empty(repositories.standups().list_whole(project.id))) {
      if (nodes::nodes_mention(standup.nodes, kWikiMention, page_id))
        out.push_back(StandupBacklink{standup.day, source});
    }

    // The project's own node tree is its home page, read here by id.
    if (record_mentions(repositories.projects(), project.id, page_id))
      out.push_back(HomeBacklink{source});
  }

  // The keys are views of the ids in `projects` and the values point to its elements, so that
  // vector must stay unchanged while the map is in use. If two projects had the same id, the later
  // one would win.
  std::unordered_map<std::string_view, const domain::Project*> by_id;
  for (const domain::Project& project : *projects)
    by_id.insert_or_assign(project.id, &project);
  // Tasks are listed once for all projects, outside the loop above, so a task whose project is not
  // listed is still found.
  for (const domain::Task& task : or_empty(repositories.tasks().list_all())) {
    if (!nodes::nodes_mention(task.nodes, kWikiMention, page_id))
      continue;
    // Starts as None, which stands for a task with an empty project id. With projects p1 and p2, a
    // task of p1 becomes Known with that project's name, and a task of p9 becomes Unknown, keeping
    // the id p9 and an empty name.
    TaskProject owner;
    if (!task.project_id.empty()) {
      auto found = by_id.find(task.project_id);
      if (found == by_id.end())
        owner = {TaskProject::State::Unknown, task.project_id, ""};
      else
        owner = {TaskProject::State::Known, found->second->id, found->second->name};
    }
    out.push_back(TaskBacklink{task.id, task.title, std::move(owner)});
  }
  return out;
}

}  // namespace service::wiki

namespace service::deadlines {
namespace {

constexpr std::string_view kDeadlineMention = "urn:qd:node:rtt:deadline-mention";

// Tests a single node's own content; find_deadline_mentions takes care of its children. The call
// below is qualified to reach the function in service::nodes that walks the rich text.
bool content_mentions(const domain::Node& node, std::string_view id) {
  if (!node.content)
    return false;
  const auto rich_text = node.content->find("nodes");
  if (rich_text == node.content->end())
    return false;
  return nodes::content_mentions(&rich_text->second, "children", kDeadlineMention, id);
}

// Lists the owners of one kind in a project whole (each file read once, with its nodes) and
// walks their nodes. A listing that fails is passed over.
template <class Repository, class TitleOf>
ServiceResult<void> scan_kind(const Repository& repository, std::string_view project_id,
                              ContextType kind, TitleOf title_of, std::string_view id,
                              std::vector<DeadlineReference>& found) {
  auto listed = repository.list_whole(project_id);
  // Reported as success, so the caller goes on with the next kind of record.
  if (!listed)
    return {};
  for (const auto& record : *listed) {
    switch (find_deadline_mentions(record.nodes, id)) {
      case MentionOutcome::Found:
        // The title is copied because the listed records are gone once this function returns.
        found.push_back(DeadlineReference{kind, record.id, std::string(title_of(record))});
        break;
      case MentionOutcome::NullEntry:
        // Ends the entire search, not just this record, and names the owner whose tree holds the
        // null entry.
        return std::unexpected(ServiceError(ServiceError::NullNode{kind, record.id}));
      case MentionOutcome::Nothing:
        break;
    }
  }
  return {};
}

}  // namespace

MentionOutcome find_deadline_mentions(const domain::NodeList& nodes, std::string_view id) {
  // One level of the walk: a list and the index of the entry to visit next. Keeping the index lets
  // the walk resume a list after finishing the children of one of its entries.
  struct Level {
    const domain::NodeList* list;
    std::size_t next;
  };
  std::vector<Level> stack{{&nodes, 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.list->size()) {
      stack.pop_back();
      continue;
    }
    // The index moves on before the children are pushed, so the walk returns to the next sibling.
    // For a list of A, with child A1, and B, the visits are A, A1, B.
    const std::optional<domain::Node>& entry = (*level.list)[level.next++];
    // Order decides the outcome: a list with a mention followed by a null entry gives Found, while
    // the reverse gives NullEntry.
    if (!entry)
      return MentionOutcome::NullEntry;
    if (content_mentions(*entry, id))
      return MentionOutcome::Found;
    // The push may move the stack's storage, which leaves the `level` reference dangling, so it
    // has to be the last step of the round.
    if (!entry->children.empty())
      stack.push_back({&entry->children, 0});  // `level` is not used past this point
  }
  return MentionOutcome::Nothing;
}

ServiceResult<std::vector<DeadlineReference>> find_deadline_references(const Service& service,
                                                                       std::string_view id) {
  return deadline_reference_search(service.repositories(), id);
}

ServiceResult<std::vector<DeadlineReference>> deadline_reference_search(
    const store::Repositories& repositories, std::string_view id) {
  auto projects = repositories.projects().list();
  if (!projects)
    return store_failure(std::move(projects.error()));
  // Shared by all the scans below, which append to it in turn; that gives the order by project and
  // then by kind.
  std::vector<DeadlineReference> found;
  for (const domain::Project& project : *projects) {
    auto wiki = scan_kind(
        repositories.wiki(), project.id, ContextType::Wiki,
        [](const domain::WikiPage& page) -> const std::string& { return page.title; }, id, found);
    // An error here means a null entry was met. The references collected so far are dropped and
    // only the error is returned.
    if (!wiki)
      return std::unexpected(std::move(wiki.error()));
    auto meetings = scan_kind(
        repositories.meetings(), project.id, ContextType::Meeting,
        [](const domain::MeetingNote& note) -> const std::string& { return note.title; }, id,
        found);
    if (!meetings)
      return std::unexpected(std::move(meetings.error()));
    // Topics are listed whole here and matched by their nodes alone; descriptions and messages
    // play no part in the deadline search.
    auto topics = scan_kind(
        repositories.topics(), project.id, ContextType::Topic,
        [](const domain::Topic& topic) -> const std::string& { return topic.name; }, id, found);
    if (!topics)
      return std::unexpected(std::move(topics.error()));
  }
  return found;
}

}  // namespace service::deadlines
