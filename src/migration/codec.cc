/*
 * Turns JSON text into the shapes the migration works on, and turns values back into file text.
 * The two readers written out here scan the text into a tree, settle a top-level null or wrong
 * kind, check the tree and only then build a result, so an error never comes with a half-built
 * value. Whole tasks go straight to the record store's parser. The two encoders share one helper
 * that writes compact text and then indents it.
 */
#include "migration/codec.h"

#include <array>
#include <utility>
#include <vector>

#include "json/decode.h"
#include "json/indent.h"
#include "json/scanner.h"
#include "json/unquote.h"
#include "json/writer.h"
#include "store/codec/record_reader.h"

namespace migration::codec {

namespace json = gocompat::json;

std::expected<domain::Task, json::JsonError> read_task(std::string_view text) {
  return store::codec::task::parse(text);
}

std::expected<std::optional<JsonObject>, json::JsonError> read_object(std::string_view text) {
  auto root = json::scan::scan(text);
  if (!root)
    return std::unexpected(std::move(root.error()));
  // Null has to be settled before the kind test below, which would otherwise report it as a wrong
  // kind instead of as an absent object.
  if (root->is_null())
    return std::optional<JsonObject>();
  if (root->kind != json::JsonKind::Object)
    return std::unexpected(json::JsonError::type("map", json::kind_name(root->kind)));
  // Checking pass: every member's number check, in document order, before anything is built.
  for (const json::ScannedMember& member : root->members) {
    if (auto checked = json::de::check_float64_tree(member.value); !checked)
      return std::unexpected(std::move(checked.error()));
  }
  auto object = json::go_any_object_from_tree(*root);
  if (!object)
    return std::unexpected(std::move(object.error()));
  return std::optional<JsonObject>(std::move(*object));
}

std::expected<std::optional<Owner>, json::JsonError> read_owner(std::string_view text) {
  static constexpr std::array<std::string_view, 1> kFields = {"projectId"};
  auto root = json::scan::scan(text);
  if (!root)
    return std::unexpected(std::move(root.error()));
  if (root->is_null())
    return std::optional<Owner>();
  if (root->kind != json::JsonKind::Object)
    return std::unexpected(json::JsonError::type("struct", json::kind_name(root->kind)));
  // Holds pointers into `root`, so the tree must stay alive and unchanged until the value has been
  // copied out.
  json::de::History history;
  for (const json::ScannedMember& member : root->members) {
    // The scanned key still has its quotes and escapes; it is matched only after decoding.
    std::string key = json::unquote::unquote(json::scan::string_body(member.key));
    if (json::de::find_field_index(kFields, key))
      history.occurrences.push_back(&member.value);
  }
  Owner owner;
  if (history.occurrences.empty())
    return owner;
  // The kind check gets the whole history, before a value is picked from it.
  if (auto checked = json::de::check_kinds(history, "string"); !checked)
    return std::unexpected(std::move(checked.error()));
  // A null does not undo an earlier text: {"projectid":"p1","projectId":null} gives "p1".
  if (const json::ScannedValue* last = json::de::last_non_null(history))
    owner.project_id = json::unquote::unquote(json::scan::string_body(*last));
  return owner;
}

std::expected<void, json::JsonError> serialize_go_any(std::string& out, const json::GoAny& value) {
  json::ser::WriterScope scope;
  return json::append_go_any(out, value);
}

namespace {

template <class Write>
std::expected<std::string, json::JsonError> indented(Write&& write) {
  std::string compact;
  {
    // The inner block ends the scope before indenting starts, and an early return on failure ends
    // it too.
    json::ser::WriterScope scope;
    if (auto written = write(compact); !written)
      return std::unexpected(std::move(written.error()));
  }
  return json::ser::indent(compact);
}

}  // namespace

std::expected<std::string, json::JsonError> encode_object(const JsonObject& object) {
  return indented([&](std::string& out) { return json::append_go_any_map(out, object); });
}

std::expected<std::string, json::JsonError> encode_value(const json::GoAny& value) {
  return indented([&](std::string& out) { return json::append_go_any(out, value); });
}

}  // namespace migration::codec
