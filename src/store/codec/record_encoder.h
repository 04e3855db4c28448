#pragma once
// The record encoders: each appends one stored record as a compact JSON object to `out`, its
// keys in the record's declaration order with the record's omission rules (both from the
// record's field table in record_fields.cc, which its decoder runs from too), and returns success
// or the JsonError of the first value that cannot be written (a NaN or infinite double, an
// instant outside the years 0 to 9999, a raw JSON text that is not JSON). After a failure `out`
// holds a partial object that the caller discards. Nested node trees are written under the stack
// guard, so any depth the scanner admits is written on any thread.
// REQUIRES: a Topic whose description nodes are present and non-empty is encoded inside a
// writing scope (the record writers of record_writer.h enter it).
// Thread safety: pure apart from reading the calling thread's writing-scope flag.

#include <string>

#include "json/writer.h"
#include "store/records.h"

namespace store::codec::project {
gocompat::json::ser::WriteResult encode(const domain::Project& record, std::string& out);
}  // namespace store::codec::project
namespace store::codec::actor {
gocompat::json::ser::WriteResult encode(const domain::Actor& record, std::string& out);
}  // namespace store::codec::actor
namespace store::codec::wiki_page {
gocompat::json::ser::WriteResult encode(const domain::WikiPage& record, std::string& out);
}  // namespace store::codec::wiki_page
namespace store::codec::meeting_note {
gocompat::json::ser::WriteResult encode(const domain::MeetingNote& record, std::string& out);
}  // namespace store::codec::meeting_note
namespace store::codec::standup {
gocompat::json::ser::WriteResult encode(const domain::Standup& record, std::string& out);
}  // namespace store::codec::standup
namespace store::codec::topic {
gocompat::json::ser::WriteResult encode(const domain::Topic& record, std::string& out);
}  // namespace store::codec::topic
namespace store::codec::topic_link {
gocompat::json::ser::WriteResult encode(const domain::TopicLink& record, std::string& out);
}  // namespace store::codec::topic_link
namespace store::codec::thread {
gocompat::json::ser::WriteResult encode(const domain::Thread& record, std::string& out);
}  // namespace store::codec::thread
namespace store::codec::message {
gocompat::json::ser::WriteResult encode(const domain::Message& record, std::string& out);
}  // namespace store::codec::message
namespace store::codec::deadline {
gocompat::json::ser::WriteResult encode(const domain::Deadline& record, std::string& out);
}  // namespace store::codec::deadline
namespace store::codec::reminder {
gocompat::json::ser::WriteResult encode(const domain::Reminder& record, std::string& out);
}  // namespace store::codec::reminder
namespace store::codec::task {
gocompat::json::ser::WriteResult encode(const domain::Task& record, std::string& out);
}  // namespace store::codec::task
namespace store::codec::checklist_item {
gocompat::json::ser::WriteResult encode(const domain::ChecklistItem& record, std::string& out);
}  // namespace store::codec::checklist_item
namespace store::codec::status {
gocompat::json::ser::WriteResult encode(const domain::Status& record, std::string& out);
}  // namespace store::codec::status
namespace store::codec::task_group {
gocompat::json::ser::WriteResult encode(const domain::TaskGroup& record, std::string& out);
}  // namespace store::codec::task_group
namespace store::codec::node {
gocompat::json::ser::WriteResult encode(const domain::Node& record, std::string& out);
}  // namespace store::codec::node
