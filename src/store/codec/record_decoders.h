#pragma once
// Record decoders of the sixteen stored records. Each turns a history of occurrences of one
// record value into the record, by the steps of store/codec/record_codec.h over the record's
// field table (record_fields.cc): the kind check, the keys matched against the table, fields
// decoded in the order of their first key, a field with no key left at its zero value; a history
// of nulls gives the all-zero record. REQUIRES: the scanned tree outlives the history. Pure;
// safe from any number of threads.

#include "store/codec/history.h"
#include "store/codec/value_decoders.h"
#include "store/records.h"

namespace store::codec {

namespace project {
value::Decoded<domain::Project> decode(const History& history);
}  // namespace project
namespace actor {
value::Decoded<domain::Actor> decode(const History& history);
}  // namespace actor
namespace wiki_page {
value::Decoded<domain::WikiPage> decode(const History& history);
}  // namespace wiki_page
namespace meeting_note {
value::Decoded<domain::MeetingNote> decode(const History& history);
}  // namespace meeting_note
namespace standup {
value::Decoded<domain::Standup> decode(const History& history);
}  // namespace standup
namespace topic {
value::Decoded<domain::Topic> decode(const History& history);
}  // namespace topic
namespace topic_link {
value::Decoded<domain::TopicLink> decode(const History& history);
}  // namespace topic_link
namespace thread {
value::Decoded<domain::Thread> decode(const History& history);
}  // namespace thread
namespace message {
value::Decoded<domain::Message> decode(const History& history);
}  // namespace message
namespace deadline {
value::Decoded<domain::Deadline> decode(const History& history);
}  // namespace deadline
namespace reminder {
value::Decoded<domain::Reminder> decode(const History& history);
}  // namespace reminder
namespace task {
value::Decoded<domain::Task> decode(const History& history);
}  // namespace task
namespace checklist_item {
value::Decoded<domain::ChecklistItem> decode(const History& history);
}  // namespace checklist_item
namespace status {
value::Decoded<domain::Status> decode(const History& history);
}  // namespace status
namespace task_group {
value::Decoded<domain::TaskGroup> decode(const History& history);
}  // namespace task_group
namespace node {
value::Decoded<domain::Node> decode(const History& history);
}  // namespace node

}  // namespace store::codec
