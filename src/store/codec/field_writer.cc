/*
 * Appends members to the JSON object open in state, in two ways. Texts, numbers, booleans and
 * times write the key with write_field_key and then add the value to state.out directly. Lists,
 * maps, raw JSON and nodes go through ser::write_field, which is given a callback that runs the
 * matching encoder from the value namespace. A failure of the value is handed back as the step's
 * result.
 */
#include "store/codec/field_writer.h"

#include "store/codec/nesting.h"
#include "store/codec/value_writer.h"

namespace store::codec::field {

namespace ser = gocompat::json::ser;

namespace {

// Shared by all steps whose value is held as text. With a member already written, key title and
// value A append ,"title":"A" to the output. There is no failing path.
WriteResult text_member(Compound& state, std::string_view key, std::string_view value) {
  ser::write_field_key(state, key);
  ser::serialize_str(*state.out, value);
  return {};
}

}  // namespace

WriteResult encode_string(Compound& state, std::string_view key, std::string_view value) {
  return text_member(state, key, value);
}

WriteResult encode_opt_string(Compound& state, std::string_view key,
                              const std::optional<std::string>& value) {
  // Each branch writes the key exactly once: text_member writes its own, so moving write_field_key
  // above this test would repeat it. A present but empty string is written as "", not as null.
  if (!value.has_value()) {
    ser::write_field_key(state, key);
    ser::serialize_null(*state.out);
    return {};
  }
  return text_member(state, key, *value);
}

// The word is not compared with a set of permitted states; whatever text the record holds is
// written. The resource type, priority and day steps do the same.
WriteResult encode_topic_state(Compound& state, std::string_view key, std::string_view value) {
  return text_member(state, key, value);
}

WriteResult encode_resource_type(Compound& state, std::string_view key, std::string_view value) {
  return text_member(state, key, value);
}

WriteResult encode_priority(Compound& state, std::string_view key, std::string_view value) {
  return text_member(state, key, value);
}

WriteResult encode_day(Compound& state, std::string_view key, const domain::Day& value) {
  return text_member(state, key, value);
}

WriteResult encode_opt_context_type(Compound& state, std::string_view key,
                                    const std::optional<std::string>& value) {
  return encode_opt_string(state, key, value);
}

WriteResult encode_bool(Compound& state, std::string_view key, bool value) {
  ser::write_field_key(state, key);
  ser::serialize_bool(*state.out, value);
  return {};
}

WriteResult encode_int(Compound& state, std::string_view key, std::int64_t value) {
  ser::write_field_key(state, key);
  ser::serialize_i64(*state.out, value);
  return {};
}

WriteResult encode_float(Compound& state, std::string_view key, double value) {
  ser::write_field_key(state, key);
  // Unlike the integer and boolean steps, this one can fail, so the number writer's result has to
  // be returned and not replaced by success.
  return ser::serialize_f64(*state.out, value);
}

WriteResult encode_time(Compound& state, std::string_view key,
                        const gocompat::json::GoTime& value) {
  ser::write_field_key(state, key);
  // Before :: the name value is looked up as a namespace, so the parameter of the same name does
  // not hide it.
  return value::encode_go_time(value, *state.out);
}

WriteResult encode_opt_time(Compound& state, std::string_view key,
                            const std::optional<gocompat::json::GoTime>& value) {
  if (!value.has_value()) {
    ser::write_field_key(state, key);
    ser::serialize_null(*state.out);
    return {};
  }
  return encode_time(state, key, *value);
}

WriteResult encode_string_list(Compound& state, std::string_view key,
                               const std::vector<std::string>& value) {
  // The callback is noexcept, so an exception inside it ends the process; encoders report failure
  // through WriteResult instead.
  return ser::write_field(state, key, [&](std::string& out) noexcept {
    return value::encode_string_array(value, out);
  });
}

WriteResult encode_opt_string_list(Compound& state, std::string_view key,
                                   const std::optional<std::vector<std::string>>& value) {
  if (!value.has_value()) {
    ser::write_field_key(state, key);
    ser::serialize_null(*state.out);
    return {};
  }
  // Only an absent list becomes null. An empty one still goes to the section encoder, which is not
  // the encoder that encode_string_list uses.
  return ser::write_field(state, key, [&](std::string& out) noexcept {
    return value::encode_section_array(*value, out);
  });
}

WriteResult encode_content_map(Compound& state, std::string_view key,
                               const gocompat::json::ContentMap& value) {
  if (!value.has_value()) {
    ser::write_field_key(state, key);
    ser::serialize_null(*state.out);
    return {};
  }
  // The key is left to encode_attributes, so a present content map and an attributes map are
  // written by the same path.
  return encode_attributes(state, key, *value);
}

WriteResult encode_attributes(Compound& state, std::string_view key,
                              const gocompat::json::GoAnyMap& value) {
  return ser::write_field(
      state, key, [&](std::string& out) noexcept { return value::encode_go_any_map(value, out); });
}

WriteResult encode_raw_json(Compound& state, std::string_view key,
                            const std::optional<gocompat::json::RawJson>& value) {
  // Measured first: the compaction would refuse such a text as not JSON at all.
  if (value.has_value() && nests_deeper_than_readable(value->text)) {
    // This return comes before write_field, so neither a comma nor the key has been appended and
    // state is unchanged.
    return std::unexpected(gocompat::json::JsonError::too_deep());
  }
  // The optional is passed on whole: the absent case is settled in value::encode_raw_json, not by
  // a branch here as in the other optional steps. The qualifier matters, since the bare name would
  // mean this function.
  return ser::write_field(
      state, key, [&](std::string& out) noexcept { return value::encode_raw_json(value, out); });
}

WriteResult encode_nodes(Compound& state, std::string_view key, const domain::NodeList& value) {
  // Nodes can hold further nodes as children, so the depth follows the data. Calling the array
  // encoder directly would bypass the stack guard that write_field applies.
  return ser::write_field(
      state, key, [&](std::string& out) noexcept { return value::encode_node_array(value, out); });
}

WriteResult encode_checklist(Compound& state, std::string_view key,
                             const std::vector<domain::ChecklistItem>& value) {
  // An empty list gets no branch of its own: the member is still written, and leaving it out is
  // decided before this step is called.
  return ser::write_field(state, key, [&](std::string& out) noexcept {
    return value::encode_checklist_array(value, out);
  });
}

WriteResult encode_topic_links(Compound& state, std::string_view key,
                               const std::vector<domain::TopicLink>& value) {
  return ser::write_field(state, key, [&](std::string& out) noexcept {
    return value::encode_topic_link_array(value, out);
  });
}

}  // namespace store::codec::field
