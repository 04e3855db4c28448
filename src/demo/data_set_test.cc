/*
 * Builds both sets for fixed instants and checks them in memory, without writing to a store. One
 * test compares record counts with expected numbers; the other walks the records in writing order,
 * collecting ids and titles, so that a reference resolves only when its target came earlier.
 * SetChecker indexes a set's deadlines, reminders and actors, then compares the mentions inside
 * block content with those records. Its node time has to be set before the first content pair is
 * checked, and its mention counters are read at the end.
 */
#include "demo/data_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "demo/content_builders.h"

namespace demo {
namespace {

using gocompat::json::GoAnyMap;
using gocompat::json::GoTime;

// For literals that are known to parse: the result is dereferenced without a test.
GoTime instant(std::string_view rfc3339) {
  return *gocompat::json::time::parse_rfc3339(rfc3339);
}

// A node of another type fails the check at whatever depth it sits, so a set that starts using a
// new kind of node needs its type added here.
const std::set<std::string> kNodeTypes = {
    "urn:qd:node:rtt:text",
    "urn:qd:node:rtt:paragraph",
    "urn:qd:node:rtt:heading",
    "urn:qd:node:rtt:blockquote",
    "urn:qd:node:rtt:list-item",
    "urn:qd:node:rtt:bullet-list",
    "urn:qd:node:rtt:ordered-list",
    "urn:qd:node:rtt:deadline-mention",
    "urn:qd:node:rtt:reminder-mention",
    "urn:qd:node:rtt:actor-mention",
};

// "demo-<kind>-<slug>", the slug lower-case letters and digits joined by single hyphens.
bool is_demo_id(const std::string& id, const std::string& kind) {
  // For "demo-task-oauth" and kind "task" the prefix is "demo-task-" and the slug "oauth".
  // Searching backwards from position 0 can match only at the very start.
  const std::string prefix = "demo-" + kind + "-";
  if (id.rfind(prefix, 0) != 0)
    return false;
  const std::string slug = id.substr(prefix.size());
  // The empty test comes first because front and back need at least one character.
  if (slug.empty() || slug.front() == '-' || slug.back() == '-' ||
      slug.find("--") != std::string::npos)
    return false;
  for (char c : slug) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
      return false;
  }
  return true;
}

// Gives null for a missing key, so a caller can tell absence from an empty text.
const std::string* text_at(const GoAnyMap& object, const std::string& key) {
  auto found = object.find(key);
  return found == object.end() ? nullptr : found->second.as_string();
}

// Every node object of a content list, depth first.
void each_node(const GoAny& value, const std::function<void(const GoAnyMap&)>& visit) {
  // A list is only a container: its elements are walked in order and the visitor sees just the
  // objects, a parent before its children.
  if (const auto* array = value.as_array()) {
    for (const GoAny& element : *array)
      each_node(element, visit);
    return;
  }
  const auto* object = value.as_object();
  // A failed assertion leaves this call only; the walk goes on with the siblings.
  ASSERT_NE(object, nullptr);
  visit(*object);
  if (auto children = object->find("children"); children != object->end())
    each_node(children->second, visit);
}

// The checks every content list of a set passes: known node types only, and every mention
// names a record of the same set as that record is.
class SetChecker {
 public:
  // The indexes point into the set, which therefore has to outlive the checker and keep its
  // vectors unchanged.
  explicit SetChecker(const DataSet& set) : set_(set) {
    for (const auto& d : set.deadlines)
      deadlines_[d.id] = &d;
    for (const auto& r : set.reminders)
      reminders_[r.id] = &r;
    for (const auto& a : set.actors)
      actors_[a.id] = &a;
  }

  void content(const GoAny& nodes, const std::string& owner) {
    SCOPED_TRACE(owner);
    // An assertion that fails in this lambda ends the check of one node; its children are still
    // visited.
    each_node(nodes, [&](const GoAnyMap& node) {
      const std::string* type = text_at(node, "type");
      ASSERT_NE(type, nullptr);
      EXPECT_TRUE(kNodeTypes.contains(*type)) << *type;
      // Stays null for nodes without attributes, which is fine for plain text and lists; the
      // mention branches insist on it.
      const GoAnyMap* attrs = nullptr;
      if (auto found = node.find("attrs"); found != node.end())
        attrs = found->second.as_object();
      if (*type == "urn:qd:node:rtt:deadline-mention") {
        ASSERT_NE(attrs, nullptr);
        const auto* deadline = find(deadlines_, text_at(*attrs, "id"));
        ASSERT_NE(deadline, nullptr) << "unknown deadline";
        // A mention carries its own copy of name and date, so finding the record is not enough:
        // the copies must agree with it too.
        EXPECT_EQ(*text_at(*attrs, "name"), deadline->name);
        EXPECT_EQ(*text_at(*attrs, "date"), day_value(deadline->date));
        ++deadline_mentions;
      } else if (*type == "urn:qd:node:rtt:reminder-mention") {
        ASSERT_NE(attrs, nullptr);
        const auto* reminder = find(reminders_, text_at(*attrs, "id"));
        ASSERT_NE(reminder, nullptr) << "unknown reminder";
        EXPECT_EQ(*text_at(*attrs, "triggerAt"), trigger_text(reminder->trigger_at));
        // A mention may shorten the message. "Book QA environment for beta testing" is found at
        // position 0 of the record's "Book QA environment for beta testing window", so it passes.
        EXPECT_EQ(reminder->message.rfind(*text_at(*attrs, "message"), 0), 0u)
            << "a mention's message is the record's or the start of it";
        EXPECT_EQ(attrs->at("dismissed"), GoAny(false));
        ++reminder_mentions;
      } else if (*type == "urn:qd:node:rtt:actor-mention") {
        ASSERT_NE(attrs, nullptr);
        const auto* actor = find(actors_, text_at(*attrs, "id"));
        ASSERT_NE(actor, nullptr) << "unknown actor";
        EXPECT_EQ(*text_at(*attrs, "name"), actor->name);
        EXPECT_EQ(*text_at(*attrs, "lastName"), actor->last_name);
      }
    });
  }

  // The content pair of `owner` of context `word`; checks it and its nodes.
  void pair(const domain::NodeList& nodes, const std::string& owner, const std::string& word) {
    SCOPED_TRACE(owner);
    // Stops here on another size, as the lines below index both nodes. For owner "demo-task-oauth"
    // the ids are "demo-task-oauth-blk" and "demo-task-oauth-cg", and the nodes to walk sit in the
    // second.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->id, owner + "-blk");
    EXPECT_EQ(nodes[1]->id, owner + "-cg");
    EXPECT_EQ(nodes[1]->type, "urn:qd:node:" + word + "-content-group");
    for (const auto& node : nodes) {
      EXPECT_EQ(node->context_id, owner);
      EXPECT_EQ(node->context_type, word);
      EXPECT_EQ(node->created_at, now_of_nodes_);
    }
    content(nodes[1]->content->at("nodes"), owner);
  }

  void expect_node_time(const GoTime& now) { now_of_nodes_ = now; }

  // Both counters add up over all content given to one checker, so each set gets a checker of its
  // own.
  int deadline_mentions = 0;
  int reminder_mentions = 0;

 private:
  template <class Record>
  static const Record* find(const std::map<std::string, const Record*>& index,
                            const std::string* id) {
    // A mention without an id is treated like one with an unknown id.
    if (id == nullptr)
      return nullptr;
    auto found = index.find(*id);
    return found == index.end() ? nullptr : found->second;
  }

  const DataSet& set_;
  std::map<std::string, const domain::Deadline*> deadlines_;
  std::map<std::string, const domain::Reminder*> reminders_;
  std::map<std::string, const domain::Actor*> actors_;
  GoTime now_of_nodes_;
};

// The expected values below are given by position, so a field added or moved here shifts the
// numbers in both expectations.
struct Counts {
  std::size_t actors, deadlines, tasks, with_content, done, doing, to_do, pages, child_pages,
      meetings, reminders, topics, links, threads, messages;
  friend bool operator==(const Counts&, const Counts&) = default;
};

Counts count(const DataSet& set) {
  Counts c{};
  c.actors = set.actors.size();
  c.deadlines = set.deadlines.size();
  c.tasks = set.tasks.size();
  for (const DemoTask& t : set.tasks) {
    c.with_content += t.content.has_value();
    // Done is tested first because a finished task can also have a start time. Each task lands in
    // one of three groups, so for the first set 1 + 3 + 3 gives its 7 tasks.
    if (t.task.done_at)
      ++c.done;
    else if (t.task.started_at)
      ++c.doing;
    else
      ++c.to_do;
  }
  c.pages = set.pages.size();
  for (const auto& p : set.pages)
    c.child_pages += p.record.parent_page_id.has_value();
  c.meetings = set.meetings.size();
  c.reminders = set.reminders.size();
  c.topics = set.topics.size();
  for (const DemoTopic& t : set.topics)
    c.links += t.links.size();
  c.threads = set.threads.size();
  for (const DemoThread& t : set.threads)
    c.messages += t.messages.size();
  return c;
}

TEST(DemoSets, HoldTheirRecords) {
  // This instant is still 9 March, 22:30, in UTC, so the local and the UTC day differ.
  const GoTime now = instant("2025-03-10T00:30:00.5+02:00");
  EXPECT_EQ(count(first_set(now)), (Counts{3, 4, 7, 4, 1, 3, 3, 4, 1, 3, 3, 2, 6, 2, 6}));
  EXPECT_EQ(count(second_set(now)), (Counts{3, 4, 7, 4, 0, 4, 3, 4, 1, 3, 2, 1, 3, 1, 3}));
}

TEST(DemoSets, EveryIdMentionAndLinkPointsIntoItsOwnSet) {
  std::set<std::string> all_ids;
  // The second instant is already 1 January 2025, 09:00, in UTC, so day, month and year all differ
  // from the local ones.
  for (const char* when : {"2025-03-10T00:30:00.5+02:00", "2024-12-31T23:30:00.25-09:30"}) {
    const GoTime now = instant(when);
    for (const DataSet& set : {first_set(now), second_set(now)}) {
      const std::string& project = set.project.id;
      SCOPED_TRACE(std::string(when) + " " + project);
      SetChecker check(set);
      check.expect_node_time(now);
      std::set<std::string> ids;
      // Checks the form of an id and records it; insert reports false when the set has used it
      // before.
      const auto id = [&](const std::string& record_id, const std::string& kind) {
        EXPECT_TRUE(is_demo_id(record_id, kind)) << record_id;
        EXPECT_TRUE(ids.insert(record_id).second) << "twice: " << record_id;
      };

      id(project, "proj");
      EXPECT_FALSE(set.project.deadline_id.has_value());
      check.pair(set.project_content, project, "project");
      // Filled as the loops advance, so their order matters: a link or context is looked up among
      // the records added so far.
      std::map<std::string, std::string> titles;  // "{type}:{id}" -> the title a link shows
      std::set<std::string> authors;
      for (const auto& a : set.actors) {
        id(a.id, "actor");
        EXPECT_EQ(a.project_id, project);
        titles["actor:" + a.id] = a.name + " " + a.last_name;
        authors.insert(a.name + " " + a.last_name);
      }
      for (const auto& d : set.deadlines) {
        id(d.id, "dl");
        EXPECT_EQ(d.project_id, project);
        EXPECT_FALSE(d.done);
        titles["deadline:" + d.id] = d.name;
      }
      EXPECT_TRUE(titles.contains("deadline:" + set.project_deadline_id));
      for (const DemoTask& t : set.tasks) {
        id(t.task.id, "task");
        EXPECT_EQ(t.task.project_id, project);
        // The task is created bare; its nodes travel separately and are written by a later update.
        EXPECT_TRUE(t.task.nodes.empty());
        if (t.content)
          check.pair(*t.content, t.task.id, "task");
        titles["task:" + t.task.id] = t.task.title;
      }
      for (const auto& p : set.pages) {
        id(p.record.id, "wiki");
        EXPECT_EQ(p.record.project_id, project);
        // Looked up before this page adds its own title, so a child listed ahead of its parent
        // fails.
        if (p.record.parent_page_id) {
          EXPECT_TRUE(titles.contains("wiki:" + *p.record.parent_page_id)) << "parent first";
        }
        check.pair(p.content, p.record.id, "wiki");
        titles["wiki:" + p.record.id] = p.record.title;
      }
      for (const auto& m : set.meetings) {
        id(m.record.id, "meet");
        EXPECT_EQ(m.record.project_id, project);
        check.pair(m.content, m.record.id, "meeting");
        titles["meeting:" + m.record.id] = m.record.title;
      }
      for (const auto& r : set.reminders) {
        id(r.id, "rem");
        EXPECT_EQ(r.project_id, project);
        EXPECT_FALSE(r.dismissed);
        EXPECT_FALSE(r.node_id.has_value());
        EXPECT_TRUE(titles.contains(*r.context_type + ":" + *r.context_id)) << r.id;
      }
      for (const DemoTopic& t : set.topics) {
        id(t.topic.id, "topic");
        EXPECT_EQ(t.topic.project_id, project);
        EXPECT_EQ(t.topic.state, "");
        EXPECT_EQ(t.topic.resolution, "");
        EXPECT_FALSE(t.topic.description_nodes.has_value());
        EXPECT_TRUE(t.topic.links.empty());
        EXPECT_EQ(t.description.size(), 2u);
        check.content(GoAny(t.description), t.topic.id);
        for (const auto& l : t.links) {
          EXPECT_EQ(l.id, "");
          EXPECT_EQ(l.topic_id, t.topic.id);
          const std::string key = l.resource_type + ":" + l.resource_id;
          // Has to stop on a missing key, since titles[key] below would otherwise insert an empty
          // title.
          ASSERT_TRUE(titles.contains(key)) << key;
          EXPECT_EQ(l.resource_title, titles[key]) << key;
        }
        titles["topic:" + t.topic.id] = t.topic.name;
      }
      for (const DemoThread& t : set.threads) {
        id(t.thread.id, "thread");
        EXPECT_TRUE(titles.contains("topic:" + t.thread.topic_id));
        for (const auto& m : t.messages) {
          EXPECT_EQ(m.id, "");
          EXPECT_EQ(m.thread_id, t.thread.id);
          EXPECT_TRUE(authors.contains(*m.author)) << *m.author;
        }
      }
      EXPECT_GT(check.deadline_mentions, 0);
      EXPECT_EQ(check.reminder_mentions, project == "demo-proj-pellowyn-mobile" ? 2 : 1);
      // Ids do not depend on the instant, so a second pass would meet them all again; one pass is
      // enough to compare the two sets.
      if (now == instant("2025-03-10T00:30:00.5+02:00")) {
        for (const std::string& one : ids)
          EXPECT_TRUE(all_ids.insert(one).second) << "in both sets: " << one;
      }
    }
  }
}

}  // namespace
}  // namespace demo
