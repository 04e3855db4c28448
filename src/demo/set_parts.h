/*
 * Turns short table rows and literal texts into the records and rich-text nodes that make up a
 * set. A set creates one Dates from the seeding instant and passes it along, so offsets in days
 * become instants in records and day texts in mentions. The node helpers build the pieces of a
 * content array, which the task, page and meeting builders wrap together with their record under
 * the same id. Nothing is looked up or validated, so matching ids are up to the caller.
 */
#pragma once
// The record shapes both demonstration sets are written in, so that each set file holds only
// its own tables and texts. Internal to the demo library. Pure.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "demo/content_builders.h"
#include "demo/data_set.h"
#include "service/context_type.h"
#include "service/topics.h"

namespace demo::parts {

// Instants and their texts counted in whole days from the seeding instant.
struct Dates {
  GoTime now;

  // Negative counts give past instants and 0 gives the seeding instant itself; day and trigger
  // both go through here, so a text and a record with the same count describe the same moment.
  GoTime at(std::int64_t days) const { return days_from(now, days); }
  std::string day(std::int64_t days) const { return day_value(at(days)); }
  std::string trigger(std::int64_t days) const { return trigger_text(at(days)); }
};

// One deadline of a set: its record and the mention that points at it.
struct DeadlineRow {
  // The row holds views, not copies, so the texts must outlive it. String literals, as the sets
  // use, do.
  std::string_view id;
  std::string_view name;
  std::int64_t days;
  std::string_view description;
};

// Copies the row's texts into the record, which then no longer depends on them. The deadline
// always starts as not done, even if the offset lies in the past.
inline domain::Deadline deadline_record(const DeadlineRow& row, std::string_view project_id,
                                        const Dates& dates) {
  domain::Deadline deadline;
  deadline.id = std::string(row.id);
  deadline.project_id = std::string(project_id);
  deadline.name = std::string(row.name);
  deadline.date = dates.at(row.days);
  deadline.description = std::string(row.description);
  deadline.done = false;
  return deadline;
}

// Uses the same row and offset as deadline_record. The mention and the stored deadline therefore
// show the same day as long as both are given the same Dates.
inline GoAny mention(const DeadlineRow& row, const Dates& dates) {
  return deadline_mention_node(row.id, row.name, dates.day(row.days));
}

// Short forms of the rich-text builders for the content tables.
inline GoAny text(std::string_view s) {
  return text_node(s);
}
inline GoAny bold(std::string_view s) {
  return marked_text_node(s, Mark::Bold);
}
inline GoAny italic(std::string_view s) {
  return marked_text_node(s, Mark::Italic);
}
inline GoAny code(std::string_view s) {
  return marked_text_node(s, Mark::Code);
}
// The form for mixed content: plain, bold or italic pieces and mentions in one paragraph. The
// overload below covers the common case of a single plain text.
inline GoAny para(GoAnyArray children) {
  return paragraph_node(std::move(children));
}
inline GoAny para(std::string_view s) {
  return paragraph_node({text_node(s)});
}
inline GoAny h1(std::string_view s) {
  return heading_node(1, s);
}
inline GoAny h2(std::string_view s) {
  return heading_node(2, s);
}
inline GoAny h3(std::string_view s) {
  return heading_node(3, s);
}
// Items are plain strings, so a list built here or with numbered cannot contain mentions or marked
// text; such content has to go into a paragraph.
inline GoAny bullets(std::initializer_list<std::string_view> items) {
  return list_node(ListType::Bullet, items);
}
inline GoAny numbered(std::initializer_list<std::string_view> items) {
  return list_node(ListType::Ordered, items);
}
inline GoAny quote(std::string_view s) {
  return blockquote_node(s);
}

// The id comes from the person rather than from a parameter, so anything else that calls
// actor_id() on the same Person refers to this record.
inline domain::Actor actor(const Person& person, std::string_view project_id,
                           std::initializer_list<std::pair<std::string_view, std::string>> attrs) {
  domain::Actor record;
  record.id = person.actor_id();
  record.project_id = std::string(project_id);
  record.name = std::string(person.first_name);
  record.last_name = std::string(person.last_name);
  gocompat::json::GoAnyMap attributes;
  for (const auto& [key, value] : attrs)
    attributes.emplace(std::string(key), GoAny(value));
  record.attributes = std::move(attributes);
  return record;
}

// A task in no group, status or deadline, with an empty priority (the store writes "none").
inline DemoTask task(std::string_view id, std::string_view project_id, std::string_view title,
                     std::optional<GoTime> started_at, std::optional<GoTime> done_at,
                     std::optional<GoAnyArray> content, const GoTime& now) {
  DemoTask demo;
  demo.task.id = std::string(id);
  demo.task.project_id = std::string(project_id);
  demo.task.title = std::string(title);
  demo.task.started_at = started_at;
  demo.task.done_at = done_at;
  // Without content the member stays unset, which differs from passing an empty array: that would
  // still build a content for the task.
  if (content)
    demo.content = context_content(id, service::ContextType::Task, std::move(*content), now);
  return demo;
}

// Passing nullopt as parent leaves parent_page_id unset, which makes a top-level page. The
// position is stored as given, so the caller has to number pages under the same parent without
// clashes.
inline WithContent<domain::WikiPage> page(std::string_view id, std::string_view project_id,
                                          std::string_view title,
                                          std::optional<std::string_view> parent,
                                          std::int64_t position, GoAnyArray content,
                                          const GoTime& now) {
  WithContent<domain::WikiPage> owner;
  owner.record.id = std::string(id);
  owner.record.project_id = std::string(project_id);
  if (parent)
    owner.record.parent_page_id = std::string(*parent);
  owner.record.title = std::string(title);
  owner.record.position = position;
  owner.content = context_content(id, service::ContextType::Wiki, std::move(content), now);
  return owner;
}

// Takes two instants of the same type: date is when the meeting is held, and now, the last
// argument, goes only into the content. Swapping them would compile.
inline WithContent<domain::MeetingNote> meeting(std::string_view id, std::string_view project_id,
                                                std::string_view title, const GoTime& date,
                                                GoAnyArray content, const GoTime& now) {
  WithContent<domain::MeetingNote> owner;
  owner.record.id = std::string(id);
  owner.record.project_id = std::string(project_id);
  owner.record.title = std::string(title);
  owner.record.date = date;
  owner.content = context_content(id, service::ContextType::Meeting, std::move(content), now);
  return owner;
}

// A reminder of a meeting note or wiki page of the project, not dismissed.
inline domain::Reminder reminder(std::string_view id, std::string_view project_id,
                                 std::string_view message, service::ContextType context,
                                 std::string_view context_id, const GoTime& trigger_at) {
  domain::Reminder record;
  record.id = std::string(id);
  record.project_id = std::string(project_id);
  record.context_id = std::string(context_id);
  // The record stores the context type as a word, taken from the service's own table instead of
  // being spelled here. It must describe the kind of record that context_id names.
  record.context_type = std::string(service::context_type::word(context));
  record.message = std::string(message);
  record.trigger_at = trigger_at;
  record.dismissed = false;
  return record;
}

// A topic with empty description, state and resolution, and no nodes, links or description
// nodes when created.
inline domain::Topic topic(std::string_view id, std::string_view project_id,
                           std::string_view name) {
  domain::Topic record;
  record.id = std::string(id);
  record.project_id = std::string(project_id);
  record.name = std::string(name);
  return record;
}

// The title is copied into the link as text and does not follow a later renaming of the resource.
// All ids and titles are string views, so arguments given in the wrong order are not caught by the
// compiler.
inline domain::TopicLink link(std::string_view topic_id, service::topics::TopicResourceType type,
                              std::string_view resource_id, std::string_view resource_title) {
  domain::TopicLink record;
  record.topic_id = std::string(topic_id);
  record.resource_id = std::string(resource_id);
  record.resource_type = std::string(service::topics::resource_word(type));
  record.resource_title = std::string(resource_title);
  return record;
}

// The thread's own id comes first and its topic's id second; messages() must later be given the
// first of the two.
inline domain::Thread thread(std::string_view id, std::string_view topic_id,
                             std::string_view name) {
  domain::Thread record;
  record.id = std::string(id);
  record.topic_id = std::string(topic_id);
  record.name = std::string(name);
  return record;
}

// The messages of a thread from (author, body) pairs, in order.
inline std::vector<domain::Message> messages(
    std::string_view thread_id,
    std::initializer_list<std::pair<const Person*, std::string_view>> lines) {
  std::vector<domain::Message> out;
  // Each author pointer is dereferenced without a check, so it must point at a Person. The message
  // receives the author's full name rather than the actor id.
  for (const auto& [author, body] : lines)
    out.push_back(text_triple(thread_id, body, author->full_name()));
  return out;
}

}  // namespace demo::parts
