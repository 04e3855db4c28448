/*
 * Turns the bytes of one stored record into a domain value, or into an error from the scan or the
 * decoder. Each parse function hands its kind's decoder to one shared template, which scans the
 * text once, decodes the tree in the checking pass, and decodes it again in the building pass if a
 * field was repeated. Repeats are noticed through codec_detail::repeated_fields, a counter held
 * outside the tree, so it has to be sampled before the first decode and compared after it.
 */
#include "store/codec/record_reader.h"

#include <cstdint>
#include <utility>

#include "json/scanner.h"
#include "store/codec/history.h"
#include "store/codec/record_codec.h"
#include "store/codec/record_decoders.h"

namespace store::codec {

namespace {

// Both passes run the same decoder over the same scanned tree; the DecodePass given to
// single_occurrence is the one thing that differs between the calls. The tree lives in root until
// the function returns, so it outlasts both decodes.
template <class Record>
value::Decoded<Record> read_twice(std::string_view bytes,
                                  value::Decoded<Record> (*decode)(const History&)) {
  auto root = gocompat::json::scan::scan(bytes);
  if (!root) {
    return std::unexpected(std::move(root.error()));
  }
  // The counter is not reset here, so its absolute value means nothing to this read. Only a change
  // between this point and the end of the checking pass tells that the text repeated a field.
  const std::uint64_t repeated_before = codec_detail::repeated_fields;
  auto checked = decode(single_occurrence(*root, DecodePass::Checking));
  if (!checked) {
    return std::unexpected(std::move(checked.error()));
  }
  // With one occurrence in every history the passes differ only in what the checking pass
  // checks besides, so its record is the one the building pass would give: a file as the
  // program writes it is decoded once.
  if (codec_detail::repeated_fields == repeated_before) {
    return checked;
  }
  // Reached when the checking pass succeeded but met a repeat, as in {"name":"a","NAME":"b"}; the
  // checked record is then discarded in favour of this one.
  return decode(single_occurrence(*root, DecodePass::Building));
}

}  // namespace

namespace project {
value::Decoded<domain::Project> parse(std::string_view bytes) {
  // A lambda without captures converts to the plain function pointer that read_twice takes, and
  // its body picks the decode overload for a History. Record has to be named, since it cannot be
  // deduced from a lambda.
  return read_twice<domain::Project>(bytes, [](const History& history) { return decode(history); });
}
}  // namespace project

namespace actor {
value::Decoded<domain::Actor> parse(std::string_view bytes) {
  return read_twice<domain::Actor>(bytes, [](const History& history) { return decode(history); });
}
}  // namespace actor

namespace wiki_page {
value::Decoded<domain::WikiPage> parse(std::string_view bytes) {
  return read_twice<domain::WikiPage>(bytes,
                                      [](const History& history) { return decode(history); });
}
}  // namespace wiki_page

namespace meeting_note {
value::Decoded<domain::MeetingNote> parse(std::string_view bytes) {
  return read_twice<domain::MeetingNote>(bytes,
                                         [](const History& history) { return decode(history); });
}
}  // namespace meeting_note

namespace standup {
value::Decoded<domain::Standup> parse(std::string_view bytes) {
  return read_twice<domain::Standup>(bytes, [](const History& history) { return decode(history); });
}
}  // namespace standup

namespace topic {
value::Decoded<domain::Topic> parse(std::string_view bytes) {
  return read_twice<domain::Topic>(bytes, [](const History& history) { return decode(history); });
}
}  // namespace topic

namespace thread {
value::Decoded<domain::Thread> parse(std::string_view bytes) {
  return read_twice<domain::Thread>(bytes, [](const History& history) { return decode(history); });
}
}  // namespace thread

namespace message {
value::Decoded<domain::Message> parse(std::string_view bytes) {
  return read_twice<domain::Message>(bytes, [](const History& history) { return decode(history); });
}
}  // namespace message

namespace deadline {
value::Decoded<domain::Deadline> parse(std::string_view bytes) {
  return read_twice<domain::Deadline>(bytes,
                                      [](const History& history) { return decode(history); });
}
}  // namespace deadline

namespace reminder {
value::Decoded<domain::Reminder> parse(std::string_view bytes) {
  return read_twice<domain::Reminder>(bytes,
                                      [](const History& history) { return decode(history); });
}
}  // namespace reminder

namespace task {
value::Decoded<domain::Task> parse(std::string_view bytes) {
  return read_twice<domain::Task>(bytes, [](const History& history) { return decode(history); });
}
}  // namespace task

namespace status {
value::Decoded<domain::Status> parse(std::string_view bytes) {
  return read_twice<domain::Status>(bytes, [](const History& history) { return decode(history); });
}
}  // namespace status

namespace task_group {
value::Decoded<domain::TaskGroup> parse(std::string_view bytes) {
  return read_twice<domain::TaskGroup>(bytes,
                                       [](const History& history) { return decode(history); });
}
}  // namespace task_group

namespace value {
// decode_go_any is passed by name, yet a free value goes through the same passes:
// {"a":1e999,"a":1} fails on the overridden number.
Decoded<gocompat::json::GoAny> parse_go_any(std::string_view bytes) {
  return read_twice<gocompat::json::GoAny>(bytes, decode_go_any);
}
}  // namespace value

}  // namespace store::codec
