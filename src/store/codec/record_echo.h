#pragma once
// Reading a record of a kind named at run time and writing it straight back: what the test tool
// and the codec tests use to show a record as its stored text. Not used by the store itself.
// Kind names: task, project, node, wiki, meeting, standup, topic, thread, message, deadline,
// reminder, status, taskgroup, actor, checklistitem, topiclink. The three nested kinds, which
// have no files of their own, are read from a text holding one such record, in the same two
// passes as a record file.
// Pure; thread-safe.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "json/error.h"
#include "json/indent.h"
#include "json/scanner.h"
#include "json/writer.h"
#include "store/codec/history.h"
#include "store/codec/record_decoders.h"
#include "store/codec/record_encoder.h"
#include "store/codec/record_reader.h"

namespace store::codec {

enum class EchoForm { Indented, Compact };

namespace echo_detail {

// Brings each record's encoder into one overload set for write_back.
using actor::encode;
using checklist_item::encode;
using deadline::encode;
using meeting_note::encode;
using message::encode;
using node::encode;
using project::encode;
using reminder::encode;
using standup::encode;
using status::encode;
using task::encode;
using task_group::encode;
using thread::encode;
using topic::encode;
using topic_link::encode;
using wiki_page::encode;

using Echoed = std::expected<std::string, gocompat::json::JsonError>;

template <class Record>
Echoed write_back(const value::Decoded<Record>& record, EchoForm form) {
  if (!record) {
    return std::unexpected(record.error());
  }
  std::string compact;
  {
    gocompat::json::ser::WriterScope scope;
    if (auto written = encode(*record, compact); !written) {
      return std::unexpected(std::move(written.error()));
    }
  }
  return form == EchoForm::Compact ? compact : gocompat::json::ser::indent(compact);
}

template <class Decode>
auto read_nested(std::string_view bytes, Decode decode)
    -> decltype(decode(std::declval<const History&>())) {
  auto root = gocompat::json::scan::scan(bytes);
  if (!root) {
    return std::unexpected(std::move(root.error()));
  }
  if (auto checked = decode(single_occurrence(*root, DecodePass::Checking)); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return decode(single_occurrence(*root, DecodePass::Building));
}

}  // namespace echo_detail

// Returns the stored text of the record read from `bytes`, or the read's or the write's
// JsonError; nullopt when `kind` names no record kind.
inline std::optional<echo_detail::Echoed> echo_record(std::string_view kind, std::string_view bytes,
                                                      EchoForm form) {
  using namespace echo_detail;
  if (kind == "task")
    return write_back(task::parse(bytes), form);
  if (kind == "project")
    return write_back(project::parse(bytes), form);
  if (kind == "wiki")
    return write_back(wiki_page::parse(bytes), form);
  if (kind == "meeting")
    return write_back(meeting_note::parse(bytes), form);
  if (kind == "standup")
    return write_back(standup::parse(bytes), form);
  if (kind == "topic")
    return write_back(topic::parse(bytes), form);
  if (kind == "thread")
    return write_back(thread::parse(bytes), form);
  if (kind == "message")
    return write_back(message::parse(bytes), form);
  if (kind == "deadline")
    return write_back(deadline::parse(bytes), form);
  if (kind == "reminder")
    return write_back(reminder::parse(bytes), form);
  if (kind == "status")
    return write_back(status::parse(bytes), form);
  if (kind == "taskgroup")
    return write_back(task_group::parse(bytes), form);
  if (kind == "actor")
    return write_back(actor::parse(bytes), form);
  if (kind == "node") {
    return write_back(read_nested(bytes, [](const History& h) { return node::decode(h); }), form);
  }
  if (kind == "checklistitem") {
    return write_back(
        read_nested(bytes, [](const History& h) { return checklist_item::decode(h); }), form);
  }
  if (kind == "topiclink") {
    return write_back(read_nested(bytes, [](const History& h) { return topic_link::decode(h); }),
                      form);
  }
  return std::nullopt;
}

}  // namespace store::codec
