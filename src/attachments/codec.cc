/*
 * Turns attachment records and reference maps into indented JSON text and back. Two field tables
 * tie JSON keys to struct members and drive both directions, so a key's name, place and type are
 * set in one row. Writing builds compact text first and indents it as a last step. Reading scans
 * the bytes into a tree and then decodes that tree twice, first to find errors and then to build
 * the value. Failures in either direction are handed back as a JsonError.
 */
#include "attachments/codec.h"

#include <string>
#include <utility>
#include <vector>

#include "json/decode.h"
#include "json/indent.h"
#include "json/scanner.h"
#include "json/unquote.h"
#include "json/writer.h"
#include "store/codec/field_writer.h"
#include "store/codec/record_codec.h"
#include "store/codec/value_decoders.h"

namespace attachments::codec {
namespace {

using gocompat::json::JsonError;
using gocompat::json::ScannedValue;
using gocompat::json::de::DecodePass;
using gocompat::json::de::History;
namespace ser = gocompat::json::ser;
using store::codec::Field;
using store::codec::RecordCodec;
using namespace store::codec::value;
using namespace store::codec::field;

// One row a line, in key order.
// clang-format off
using AttachmentCodec = RecordCodec<Attachment,
    Field<"id", &Attachment::id, decode_string, encode_string>,
    Field<"projectId", &Attachment::project_id, decode_string, encode_string>,
    Field<"filename", &Attachment::filename, decode_string, encode_string>,
    Field<"mimeType", &Attachment::mime_type, decode_string, encode_string>,
    Field<"size", &Attachment::size, decode_int, encode_int>,
    Field<"sha256", &Attachment::sha256, decode_string, encode_string>,
    Field<"createdAt", &Attachment::created_at, decode_go_time, encode_time>>;

using ReferenceCodec = RecordCodec<AttachmentReference,
    Field<"attachmentId", &AttachmentReference::attachment_id, decode_string, encode_string>,
    Field<"contextType", &AttachmentReference::context_type, decode_string, encode_string>,
    Field<"contextId", &AttachmentReference::context_id, decode_string, encode_string>>;
// clang-format on

// A map value is read afresh each time its key occurs, so it has exactly one occurrence.
std::expected<std::vector<AttachmentReference>, JsonError> decode_reference_list(
    const ScannedValue& list, DecodePass pass) {
  const History history{{&list}, pass};
  // The kind name ends up in the message: an object in this place reads "cannot read object into
  // slice". A null passes the check and has no elements, so it becomes an empty list.
  if (auto checked =
          gocompat::json::de::check_kinds(history, gocompat::json::de::is_array_kind, "slice");
      !checked)
    return std::unexpected(std::move(checked.error()));
  std::vector<AttachmentReference> references;
  references.reserve(list.elements.size());
  for (const ScannedValue& element : list.elements) {
    auto reference = ReferenceCodec::decode(History{{&element}, pass});
    if (!reference)
      return std::unexpected(std::move(reference.error()));
    references.push_back(std::move(*reference));
  }
  return references;
}

// Called once for each pass, with the pass handed down to the elements. The map is put together in
// both, but parse_refs drops the one from the checking run.
std::expected<std::optional<ReferenceMap>, JsonError> decode_refs(const ScannedValue& root,
                                                                  DecodePass pass) {
  const History history{{&root}, pass};
  if (auto checked =
          gocompat::json::de::check_kinds(history, gocompat::json::de::is_object_kind, "map");
      !checked)
    return std::unexpected(std::move(checked.error()));
  // Tested after the kind check, which lets null through. The caller can so tell a file holding
  // null from one holding an empty map.
  if (root.is_null())
    return std::nullopt;
  ReferenceMap map;
  for (const auto& member : root.members) {
    auto list = decode_reference_list(member.value, pass);
    if (!list)
      return std::unexpected(std::move(list.error()));
    // Assigning, where a plain insert would keep the first value, makes the last of several equal
    // keys win. Keys are unquoted first, so two spellings of one key that differ only in escapes
    // meet in the same entry.
    map.insert_or_assign(
        gocompat::json::unquote::unquote(gocompat::json::scan::string_body(member.key)),
        std::move(*list));
  }
  return map;
}

}  // namespace

std::expected<std::string, JsonError> encode_attachment(const Attachment& record) {
  // Needs a name: an unnamed temporary would end with this statement, before the text is written.
  const ser::WriterScope scope;
  std::string compact;
  if (auto written = AttachmentCodec::encode(record, compact); !written)
    return std::unexpected(std::move(written.error()));
  return ser::indent(compact);
}

std::expected<Attachment, JsonError> parse_attachment(std::string_view bytes) {
  auto root = gocompat::json::scan::scan(bytes);
  if (!root)
    return std::unexpected(std::move(root.error()));
  // Only the error of this run matters; its record is thrown away. For {"id":"a","id":5} it
  // reports the number, although the first value was fine. The histories point into root, which
  // therefore has to outlive both runs.
  if (auto checked = AttachmentCodec::decode(History{{&*root}, DecodePass::Checking}); !checked)
    return std::unexpected(std::move(checked.error()));
  return AttachmentCodec::decode(History{{&*root}, DecodePass::Building});
}

std::expected<std::string, JsonError> serialize_refs(const ReferenceMap& map) {
  const ser::WriterScope scope;
  std::string compact;
  ser::MapState state = ser::begin_map(compact);
  for (const auto& [key, references] : map) {
    ser::map_key_text(state, key);
    // The list is written straight into the shared output. On an error the lambda leaves it
    // unclosed, which does no harm because the function then returns the error and drops the
    // partial text.
    auto added = ser::map_value(state, [&](std::string& out) noexcept -> ser::WriteResult {
      ser::Compound list = ser::begin_seq(out);
      for (const AttachmentReference& reference : references) {
        // Called ahead of every element, the first included; the state in list decides whether a
        // comma is due, so two references get one comma between them.
        ser::write_element_separator(list);
        if (auto written = ReferenceCodec::encode(reference, out); !written)
          return written;
      }
      ser::end_seq(list);
      return {};
    });
    if (!added)
      return std::unexpected(std::move(added.error()));
  }
  ser::end_map(state);
  return ser::indent(compact);
}

std::expected<std::optional<ReferenceMap>, JsonError> parse_refs(std::string_view bytes) {
  auto root = gocompat::json::scan::scan(bytes);
  if (!root)
    return std::unexpected(std::move(root.error()));
  // A bad value under a repeated key is caught even though a later one would replace it:
  // {"a":[5],"a":[]} fails on the 5.
  if (auto checked = decode_refs(*root, DecodePass::Checking); !checked)
    return std::unexpected(std::move(checked.error()));
  return decode_refs(*root, DecodePass::Building);
}

}  // namespace attachments::codec
