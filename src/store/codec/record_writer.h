#pragma once
// The record writers: each turns one top-level stored record into the whole content of its
// file, which the store writes atomically. The record is encoded compactly inside the writing
// scope, then re-indented: two spaces per level, `": "` after keys, empty `{}` and `[]` kept on
// one line, no line feed at the end. A record that cannot be encoded gives the encoder's
// JsonError and no text. A record that nests deeper than the reader takes
// (gocompat::json::kMaxNesting containers open at once, counted over the whole record: its own
// object, its lists, its nodes and the content they hold) gives JsonError::TooDeep and no text,
// since it could be written but never read back. The limit is on depth as the reader counts it,
// not on size: a record at the limit is written although its indented text grows with the
// square of its depth (some 200 MB for a node's content as deep as it may go). The calling
// thread's writing-scope flag is restored to its previous value on every way out, so a writer
// called inside another dialect write leaves it set.
// Thread safety: any number of threads may write records at once.

#include <expected>
#include <string>

#include "json/error.h"
#include "store/records.h"

namespace store::codec {

using FileText = std::expected<std::string, gocompat::json::JsonError>;

// The same writers as one overload set, for code that is generic over the record kind.
FileText to_indented_json(const domain::Project& record);
FileText to_indented_json(const domain::Actor& record);
FileText to_indented_json(const domain::WikiPage& record);
FileText to_indented_json(const domain::MeetingNote& record);
FileText to_indented_json(const domain::Standup& record);
FileText to_indented_json(const domain::Topic& record);
FileText to_indented_json(const domain::Thread& record);
FileText to_indented_json(const domain::Message& record);
FileText to_indented_json(const domain::Deadline& record);
FileText to_indented_json(const domain::Reminder& record);
FileText to_indented_json(const domain::Task& record);
FileText to_indented_json(const domain::Status& record);
FileText to_indented_json(const domain::TaskGroup& record);

}  // namespace store::codec

namespace store::codec::project {
inline FileText to_indented_json(const domain::Project& record) {
  return store::codec::to_indented_json(record);
}
}  // namespace store::codec::project
namespace store::codec::actor {
inline FileText to_indented_json(const domain::Actor& record) {
  return store::codec::to_indented_json(record);
}
}  // namespace store::codec::actor
namespace store::codec::wiki_page {
inline FileText to_indented_json(const domain::WikiPage& record) {
  return store::codec::to_indented_json(record);
}
}  // namespace store::codec::wiki_page
namespace store::codec::meeting_note {
inline FileText to_indented_json(const domain::MeetingNote& record) {
  return store::codec::to_indented_json(record);
}
}  // namespace store::codec::meeting_note
namespace store::codec::standup {
inline FileText to_indented_json(const domain::Standup& record) {
  return store::codec::to_indented_json(record);
}
}  // namespace store::codec::standup
namespace store::codec::topic {
inline FileText to_indented_json(const domain::Topic& record) {
  return store::codec::to_indented_json(record);
}
}  // namespace store::codec::topic
namespace store::codec::thread {
inline FileText to_indented_json(const domain::Thread& record) {
  return store::codec::to_indented_json(record);
}
}  // namespace store::codec::thread
namespace store::codec::message {
inline FileText to_indented_json(const domain::Message& record) {
  return store::codec::to_indented_json(record);
}
}  // namespace store::codec::message
namespace store::codec::deadline {
inline FileText to_indented_json(const domain::Deadline& record) {
  return store::codec::to_indented_json(record);
}
}  // namespace store::codec::deadline
namespace store::codec::reminder {
inline FileText to_indented_json(const domain::Reminder& record) {
  return store::codec::to_indented_json(record);
}
}  // namespace store::codec::reminder
namespace store::codec::task {
inline FileText to_indented_json(const domain::Task& record) {
  return store::codec::to_indented_json(record);
}
}  // namespace store::codec::task
namespace store::codec::status {
inline FileText to_indented_json(const domain::Status& record) {
  return store::codec::to_indented_json(record);
}
}  // namespace store::codec::status
namespace store::codec::task_group {
inline FileText to_indented_json(const domain::TaskGroup& record) {
  return store::codec::to_indented_json(record);
}
}  // namespace store::codec::task_group
