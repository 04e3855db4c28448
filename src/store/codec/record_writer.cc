#include "store/codec/record_writer.h"

#include <utility>

#include "json/indent.h"
#include "json/writer.h"
#include "store/codec/nesting.h"
#include "store/codec/record_encoder.h"

namespace store::codec {

namespace {

// A record's file text: its compact encoding, made inside the writing scope, measured, then
// indented. The compact text is dropped on failure; the scope's flag goes back to what it was
// either way. Indentation adds no level, so the compact text's depth is the file's.
template <class Record>
FileText write_file(const Record& record,
                    gocompat::json::ser::WriteResult (*encode)(const Record&, std::string&)) {
  gocompat::json::ser::WriterScope scope;
  std::string compact;
  compact.reserve(256);
  if (gocompat::json::ser::WriteResult written = encode(record, compact); !written) {
    return std::unexpected(std::move(written.error()));
  }
  if (nests_deeper_than_readable(compact)) {
    return std::unexpected(gocompat::json::JsonError::too_deep());
  }
  return gocompat::json::ser::indent(compact);
}

}  // namespace

FileText to_indented_json(const domain::Project& record) {
  return write_file(record, &project::encode);
}
FileText to_indented_json(const domain::Actor& record) {
  return write_file(record, &actor::encode);
}
FileText to_indented_json(const domain::WikiPage& record) {
  return write_file(record, &wiki_page::encode);
}
FileText to_indented_json(const domain::MeetingNote& record) {
  return write_file(record, &meeting_note::encode);
}
FileText to_indented_json(const domain::Standup& record) {
  return write_file(record, &standup::encode);
}
FileText to_indented_json(const domain::Topic& record) {
  return write_file(record, &topic::encode);
}
FileText to_indented_json(const domain::Thread& record) {
  return write_file(record, &thread::encode);
}
FileText to_indented_json(const domain::Message& record) {
  return write_file(record, &message::encode);
}
FileText to_indented_json(const domain::Deadline& record) {
  return write_file(record, &deadline::encode);
}
FileText to_indented_json(const domain::Reminder& record) {
  return write_file(record, &reminder::encode);
}
FileText to_indented_json(const domain::Task& record) {
  return write_file(record, &task::encode);
}
FileText to_indented_json(const domain::Status& record) {
  return write_file(record, &status::encode);
}
FileText to_indented_json(const domain::TaskGroup& record) {
  return write_file(record, &task_group::encode);
}

}  // namespace store::codec
