/*
 * Appends lists and the dialect's value types as compact JSON to the caller's text. Checklist
 * items and topic links share one loop that is handed the record's encoder, and the two text lists
 * share another that has no failing step. Node lists have their own loop, since an entry may be
 * absent or lead to deeper nesting. Maps, free values, instants and raw JSON go straight to the
 * dialect's writers.
 */
#include "store/codec/value_writer.h"

#include "store/codec/record_encoder.h"

namespace store::codec::value {

namespace ser = gocompat::json::ser;

namespace {

// The encoder comes in as a plain function pointer, so one loop serves every record type whose
// encoder has this signature. An empty vector skips the loop and gives just the opened and closed
// array.
template <class Element>
WriteResult encode_record_array(const std::vector<Element>& elements, std::string& out,
                                WriteResult (*encode)(const Element&, std::string&)) {
  ser::Compound seq = ser::begin_seq(out);
  for (const Element& element : elements) {
    ser::write_element_separator(seq);
    // Checklist items and topic links hold no nested values, so they need no stack guard.
    if (WriteResult written = encode(element, out); !written) {
      // Returns before end_seq, so the text keeps the elements written so far and an unclosed
      // array.
      return written;
    }
  }
  ser::end_seq(seq);
  return {};
}

WriteResult encode_text_array(const std::vector<std::string>& texts, std::string& out) {
  ser::Compound seq = ser::begin_seq(out);
  for (const std::string& text : texts) {
    ser::write_element_separator(seq);
    ser::serialize_str(out, text);
  }
  ser::end_seq(seq);
  return {};
}

}  // namespace

WriteResult encode_node_array(const domain::NodeList& nodes, std::string& out) {
  ser::Compound seq = ser::begin_seq(out);
  for (const std::optional<domain::Node>& entry : nodes) {
    // The element goes through write_element, which runs the callback under the stack guard,
    // instead of the bare separator used for flat records. The callback is noexcept: failures must
    // come back as a WriteResult, because an exception leaving it would terminate the program.
    WriteResult written = ser::write_element(seq, [&](std::string& text) noexcept -> WriteResult {
      // An absent entry still takes its place as null, so later entries keep their index: node,
      // absent, node gives three elements.
      if (!entry.has_value()) {
        ser::serialize_null(text);
        return {};
      }
      return node::encode(*entry, text);
    });
    if (!written) {
      return written;
    }
  }
  ser::end_seq(seq);
  return {};
}

WriteResult encode_checklist_array(const std::vector<domain::ChecklistItem>& items,
                                   std::string& out) {
  return encode_record_array(items, out, &checklist_item::encode);
}

WriteResult encode_topic_link_array(const std::vector<domain::TopicLink>& links, std::string& out) {
  return encode_record_array(links, out, &topic_link::encode);
}

WriteResult encode_string_array(const std::vector<std::string>& texts, std::string& out) {
  return encode_text_array(texts, out);
}

WriteResult encode_section_array(const std::vector<std::string>& sections, std::string& out) {
  return encode_text_array(sections, out);
}

WriteResult encode_go_any_map(const gocompat::json::GoAnyMap& map, std::string& out) {
  return gocompat::json::append_go_any_map(out, map);
}

WriteResult encode_go_any(const gocompat::json::GoAny& value, std::string& out) {
  return gocompat::json::append_go_any(out, value);
}

WriteResult encode_go_time(const gocompat::json::GoTime& value, std::string& out) {
  return gocompat::json::time::append_go_time_field(out, value);
}

WriteResult encode_raw_json(const std::optional<gocompat::json::RawJson>& value, std::string& out) {
  return gocompat::json::append_raw_json(out, value);
}

}  // namespace store::codec::value
