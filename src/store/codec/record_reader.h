#pragma once
// Reading a stored record file: the read entry of each of the thirteen kinds of record file.
// Each scans the whole text once, runs the record's decoder over the top-level value in the
// checking pass (whose first error anywhere in the file fails the read, and whose record is
// dropped) and then in the building pass, whose record is the result. Errors come back
// unchanged, with no path or field name added: a scanner error ("invalid JSON at byte {}: {}",
// "JSON nested too deeply"), a kind error ("cannot read array into struct"), a number or a time
// that does not read. The nested records (node, checklist item, topic link) are read only
// inside their parents. Pure functions of the bytes; safe from any number of threads; the depth
// of the file never exhausts the calling thread's stack.

#include <string_view>

#include "json/go_any.h"
#include "store/codec/value_decoders.h"
#include "store/records.h"

namespace store::codec {

namespace project {
// The Project held in a file's bytes, or the first JsonError.
value::Decoded<domain::Project> parse(std::string_view bytes);
}  // namespace project

namespace actor {
// The Actor held in a file's bytes, or the first JsonError.
value::Decoded<domain::Actor> parse(std::string_view bytes);
}  // namespace actor

namespace wiki_page {
// The WikiPage held in a file's bytes, or the first JsonError.
value::Decoded<domain::WikiPage> parse(std::string_view bytes);
}  // namespace wiki_page

namespace meeting_note {
// The MeetingNote held in a file's bytes, or the first JsonError.
value::Decoded<domain::MeetingNote> parse(std::string_view bytes);
}  // namespace meeting_note

namespace standup {
// The Standup held in a file's bytes, or the first JsonError.
value::Decoded<domain::Standup> parse(std::string_view bytes);
}  // namespace standup

namespace topic {
// The Topic held in a file's bytes, or the first JsonError.
value::Decoded<domain::Topic> parse(std::string_view bytes);
}  // namespace topic

namespace thread {
// The Thread held in a file's bytes, or the first JsonError.
value::Decoded<domain::Thread> parse(std::string_view bytes);
}  // namespace thread

namespace message {
// The Message held in a file's bytes, or the first JsonError.
value::Decoded<domain::Message> parse(std::string_view bytes);
}  // namespace message

namespace deadline {
// The Deadline held in a file's bytes, or the first JsonError.
value::Decoded<domain::Deadline> parse(std::string_view bytes);
}  // namespace deadline

namespace reminder {
// The Reminder held in a file's bytes, or the first JsonError.
value::Decoded<domain::Reminder> parse(std::string_view bytes);
}  // namespace reminder

namespace task {
// The Task held in a file's bytes, or the first JsonError.
value::Decoded<domain::Task> parse(std::string_view bytes);
}  // namespace task

namespace status {
// The Status held in a file's bytes, or the first JsonError.
value::Decoded<domain::Status> parse(std::string_view bytes);
}  // namespace status

namespace task_group {
// The TaskGroup held in a file's bytes, or the first JsonError.
value::Decoded<domain::TaskGroup> parse(std::string_view bytes);
}  // namespace task_group

namespace value {
// Any JSON text as a free value: scan, the number check of every number (checking pass), then
// the value of the one top-level value of any kind. Fails with the scanner's errors or a number
// that does not read as a finite double. The service layer's free-value reader is this function.
Decoded<gocompat::json::GoAny> parse_go_any(std::string_view bytes);
}  // namespace value

}  // namespace store::codec
