#pragma once
// The pieces the demonstration data is made of: rich-text nodes as free values, the block and
// content-group pair of a content owner, a topic's description as JSON text, messages, and the
// instants of the demo set, all counted in whole days from one seeding instant.
//
// Every builder returns a new value and none fails or touches a file. Objects are free-value maps,
// so their keys are written in byte order whatever order they are built in. Pure; safe from any
// thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/go_any.h"
#include "json/go_time.h"
#include "service/context_type.h"
#include "store/records.h"

namespace demo {

using gocompat::json::GoAny;
using gocompat::json::GoAnyArray;
using gocompat::json::GoTime;

// The one mark of a marked text.
enum class Mark { Bold, Italic, Code };

// The list node types.
enum class ListType { Bullet, Ordered };

// One person of a set, as ids, authors, titles and mentions name them.
struct Person {
  std::string_view first_name;
  std::string_view last_name;

  // "demo-actor-{first}-{last}", lower case.
  std::string actor_id() const;
  // "{first} {last}".
  std::string full_name() const;
};

// {"type": "urn:qd:node:rtt:text", "text": text}
GoAny text_node(std::string_view text);
// A text node with "marks": [{"type": "bold" | "italic" | "code"}].
GoAny marked_text_node(std::string_view text, Mark mark);
// {"type": "urn:qd:node:rtt:paragraph", "children": inline nodes}
GoAny paragraph_node(GoAnyArray children);
// {"type": "urn:qd:node:rtt:heading", "attrs": {"level": level}, "children": [text node]}
GoAny heading_node(int level, std::string_view text);
// {"type": "urn:qd:node:rtt:blockquote", "children": [paragraph of one text node]}
GoAny blockquote_node(std::string_view text);
// {"type": "urn:qd:node:rtt:list-item", "children": [paragraph of one text node]}
GoAny list_item_node(std::string_view text);
// A bullet or ordered list (without "attrs") with one list item per text, in order.
GoAny list_node(ListType type, const std::vector<std::string_view>& items);
// {"type": "urn:qd:node:rtt:deadline-mention", "attrs": {"id", "name", "date"}}
GoAny deadline_mention_node(std::string_view id, std::string_view name, std::string_view date);
// {"type": "urn:qd:node:rtt:reminder-mention",
//  "attrs": {"id", "message", "triggerAt": trigger text, "dismissed": false}}
GoAny reminder_mention_node(std::string_view id, std::string_view message,
                            std::string_view trigger_at);
// {"type": "urn:qd:node:rtt:actor-mention", "attrs": {"id", "name", "lastName"}} of `person`.
GoAny actor_mention_node(const Person& person);

// The two nodes of a content owner `id` of context `context` (wiki, meeting, task or project):
// the block "{id}-blk" of type "urn:qd:node:{context}-block" with the empty content {}, then the
// content group "{id}-cg" of type "urn:qd:node:{context}-content-group" under it, whose content
// is {"nodes": `nodes`}. Both at position 0, without actor or children, created and updated at
// `now`. The tree is told only by parentId.
domain::NodeList context_content(std::string_view id, service::ContextType context,
                                 GoAnyArray nodes, const GoTime& now);

// The nodes as one JSON array in the store's indented form ("[]" when empty), or nothing when
// the array cannot be written (a number that is not finite).
std::optional<std::string> nodes_to_json_text(GoAnyArray nodes);

// A message of `thread_id` by `author`, with an empty id and the zero instant: the store gives
// both when it writes it.
domain::Message text_triple(std::string_view thread_id, std::string_view body,
                            std::string_view author);

// `now` moved by `days` whole days, nanoseconds and UTC offset kept.
GoTime days_from(const GoTime& now, std::int64_t days);

// The calendar day of `instant` in its own UTC offset, "YYYY-MM-DD".
std::string day_value(const GoTime& instant);

// The RFC 3339 text of `instant` without any fraction, as reminder mentions carry it.
std::string trigger_text(const GoTime& instant);

}  // namespace demo
