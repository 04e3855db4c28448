/*
 * Builds the demonstration content from small parts: the rich-text builders fill maps and pass
 * them through typed(), which adds the full type name, and larger nodes nest the smaller ones.
 * context_content wraps finished nodes into the block and group pair of an owner, and
 * nodes_to_json_text writes them as text instead. Times are not read from a clock here: the caller
 * passes an instant, and the date helpers shift or format it.
 */
#include "demo/content_builders.h"

#include <cctype>
#include <utility>

#include "json/indent.h"
#include "store/day.h"

namespace demo {
namespace {

using gocompat::json::GoAnyMap;

// Shared by both families of type names: rich-text nodes add "rtt:" and their own name, while the
// context nodes append the context word directly, as in "urn:qd:node:task-block".
constexpr std::string_view kNodeTypePrefix = "urn:qd:node:";

// Goes byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which a plain char can hold.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Callers pass the other members only and leave "type" to this function, so the prefix is put
// together in one place for rich text.
GoAny typed(std::string_view rich_text_type, GoAnyMap members) {
  std::string type(kNodeTypePrefix);
  type += "rtt:";
  type += rich_text_type;
  members.emplace("type", GoAny(std::move(type)));
  return GoAny(std::move(members));
}

// An empty array still gives a "children" member, written as [].
GoAny with_children(std::string_view rich_text_type, GoAnyArray children) {
  GoAnyMap members;
  members.emplace("children", GoAny(std::move(children)));
  return typed(rich_text_type, std::move(members));
}

GoAny with_attrs(std::string_view rich_text_type, GoAnyMap attrs) {
  GoAnyMap members;
  members.emplace("attrs", GoAny(std::move(attrs)));
  return typed(rich_text_type, std::move(members));
}

GoAny paragraph_of_text(std::string_view text) {
  return paragraph_node({text_node(text)});
}

// Code leaves the switch for the last return, which also answers for a value outside the enum.
// Without a default, compilers can warn when a new mark is not handled.
std::string_view mark_word(Mark mark) {
  switch (mark) {
    case Mark::Bold:
      return "bold";
    case Mark::Italic:
      return "italic";
    case Mark::Code:
      break;
  }
  return "code";
}

// Fills what the block and its group have in common; parent and content are left to the caller.
// Both timestamps are the same instant.
domain::Node content_node(std::string id, std::string type, std::string_view context_id,
                          service::ContextType context, const GoTime& now) {
  domain::Node node;
  node.id = std::move(id);
  node.type = std::move(type);
  node.context_id = std::string(context_id);
  node.context_type = std::string(service::context_type::word(context));
  node.position = 0;
  node.created_at = now;
  node.updated_at = now;
  return node;
}

}  // namespace

std::string Person::actor_id() const {
  // Derived from the names alone, so the same person gets the same id wherever it is asked for:
  // "Ann" and "Lee" give "demo-actor-ann-lee". Two people whose names differ only in letter case
  // would share an id.
  return "demo-actor-" + lower(first_name) + "-" + lower(last_name);
}

std::string Person::full_name() const {
  std::string name(first_name);
  name += ' ';
  name += last_name;
  return name;
}

GoAny text_node(std::string_view text) {
  GoAnyMap members;
  members.emplace("text", GoAny(text));
  return typed("text", std::move(members));
}

GoAny marked_text_node(std::string_view text, Mark mark) {
  GoAnyMap the_mark;
  // A mark's type is the bare word without the node prefix, which is why this map does not go
  // through typed().
  the_mark.emplace("type", GoAny(mark_word(mark)));
  GoAnyArray marks;
  marks.emplace_back(std::move(the_mark));
  GoAnyMap members;
  members.emplace("text", GoAny(text));
  members.emplace("marks", GoAny(std::move(marks)));
  return typed("text", std::move(members));
}

GoAny paragraph_node(GoAnyArray children) {
  return with_children("paragraph", std::move(children));
}

GoAny heading_node(int level, std::string_view text) {
  GoAnyMap attrs;
  // The level is passed on as a double and is not range-checked; a whole number is still written
  // without a fraction, 2 as 2.
  attrs.emplace("level", GoAny(static_cast<double>(level)));
  GoAnyMap members;
  members.emplace("attrs", GoAny(std::move(attrs)));
  members.emplace("children", GoAny(GoAnyArray{text_node(text)}));
  return typed("heading", std::move(members));
}

GoAny blockquote_node(std::string_view text) {
  return with_children("blockquote", {paragraph_of_text(text)});
}

GoAny list_item_node(std::string_view text) {
  return with_children("list-item", {paragraph_of_text(text)});
}

GoAny list_node(ListType type, const std::vector<std::string_view>& items) {
  GoAnyArray children;
  children.reserve(items.size());
  for (std::string_view item : items)
    children.push_back(list_item_node(item));
  return with_children(type == ListType::Bullet ? "bullet-list" : "ordered-list",
                       std::move(children));
}

GoAny deadline_mention_node(std::string_view id, std::string_view name, std::string_view date) {
  GoAnyMap attrs;
  attrs.emplace("id", GoAny(id));
  attrs.emplace("name", GoAny(name));
  attrs.emplace("date", GoAny(date));
  return with_attrs("deadline-mention", std::move(attrs));
}

GoAny reminder_mention_node(std::string_view id, std::string_view message,
                            std::string_view trigger_at) {
  GoAnyMap attrs;
  attrs.emplace("id", GoAny(id));
  attrs.emplace("message", GoAny(message));
  attrs.emplace("triggerAt", GoAny(trigger_at));
  // A boolean, not a text: a reminder built here starts out not dismissed.
  attrs.emplace("dismissed", GoAny(false));
  return with_attrs("reminder-mention", std::move(attrs));
}

GoAny actor_mention_node(const Person& person) {
  GoAnyMap attrs;
  // The id comes from actor_id() so that a mention matches the other uses of the same person.
  // "name" carries the first name only.
  attrs.emplace("id", GoAny(person.actor_id()));
  attrs.emplace("name", GoAny(person.first_name));
  attrs.emplace("lastName", GoAny(person.last_name));
  return with_attrs("actor-mention", std::move(attrs));
}

domain::NodeList context_content(std::string_view id, service::ContextType context,
                                 GoAnyArray nodes, const GoTime& now) {
  const std::string_view word = service::context_type::word(context);
  // Needed twice, as the block's id and as the group's parent, so it is copied into the block and
  // not moved.
  const std::string block_id = std::string(id) + "-blk";

  domain::Node block = content_node(
      block_id, std::string(kNodeTypePrefix) + std::string(word) + "-block", id, context, now);
  // Set explicitly so that the content is written as {} and not as null.
  block.content = GoAnyMap{};

  domain::Node group = content_node(
      std::string(id) + "-cg", std::string(kNodeTypePrefix) + std::string(word) + "-content-group",
      id, context, now);
  group.parent_id = block_id;
  GoAnyMap content;
  content.emplace("nodes", GoAny(std::move(nodes)));
  group.content = std::move(content);

  // The block goes before the group that names it as parent.
  domain::NodeList list;
  list.emplace_back(std::move(block));
  list.emplace_back(std::move(group));
  return list;
}

std::optional<std::string> nodes_to_json_text(GoAnyArray nodes) {
  std::string compact;
  // The value is first written compactly, then indented. When writing fails, whatever text was
  // produced so far is dropped with the local string.
  if (!gocompat::json::append_go_any(compact, GoAny(std::move(nodes))))
    return std::nullopt;
  return gocompat::json::ser::indent(compact);
}

domain::Message text_triple(std::string_view thread_id, std::string_view body,
                            std::string_view author) {
  domain::Message message;
  message.thread_id = std::string(thread_id);
  message.body = std::string(body);
  message.author = std::string(author);
  // Set to the zero instant by name; the id keeps its default, the empty string.
  message.created_at = gocompat::json::time::kZeroInstant;
  return message;
}

GoTime days_from(const GoTime& now, std::int64_t days) {
  GoTime moved = now;
  // Adds 86,400 seconds a day to the instant and leaves the offset alone, so the local clock time
  // stays the same: 00:30 at +02:00 on 10 March moved by -1 is 00:30 at +02:00 on 9 March.
  moved.seconds += days * 86'400;
  return moved;
}

std::string day_value(const GoTime& instant) {
  // The offset decides the day: 22:30 UTC on 9 March is already 10 March at +02:00.
  return domain::day::from_go_time(instant);
}

std::string trigger_text(const GoTime& instant) {
  // The fraction is dropped, not rounded: 23:30:00.999999999 is written as 23:30:00.
  return gocompat::json::time::format_rfc3339(instant);
}

}  // namespace demo
