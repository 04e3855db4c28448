#include "attachments/codec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "json/decode.h"
#include "json/go_time.h"
#include "json/indent.h"
#include "json/scanner.h"
#include "json/unquote.h"
#include "json/writer.h"
#include "store/codec/value_decoders.h"

namespace attachments::codec {
namespace {

using gocompat::json::JsonError;
using gocompat::json::JsonKind;
using gocompat::json::ScannedValue;
using gocompat::json::de::DecodePass;
using gocompat::json::de::History;
namespace ser = gocompat::json::ser;
namespace value = store::codec::value;

constexpr std::array<std::string_view, 7> kAttachmentFields = {
    "id", "projectId", "filename", "mimeType", "size", "sha256", "createdAt"};
constexpr std::array<std::string_view, 3> kReferenceFields = {"attachmentId", "contextType",
                                                              "contextId"};

// Every value given for each field, in document order, and the order in which the fields were
// first met. REQUIRES: every non-null occurrence is an object (the record's kind check).
template <std::size_t N>
struct FieldGroups {
  std::array<History, N> groups;
  std::array<std::uint8_t, N> order{};
  std::size_t count = 0;
};

template <std::size_t N>
FieldGroups<N> group_fields(const History& history, const std::array<std::string_view, N>& names) {
  FieldGroups<N> grouped;
  std::array<bool, N> seen{};
  for (const ScannedValue* occurrence : history.occurrences) {
    if (occurrence->kind != JsonKind::Object)
      continue;
    for (const auto& member : occurrence->members) {
      const std::string key =
          gocompat::json::unquote::unquote(gocompat::json::scan::string_body(member.key));
      const auto index = gocompat::json::de::find_field_index(names, key);
      if (!index)
        continue;
      if (!seen[*index]) {
        seen[*index] = true;
        grouped.order[grouped.count++] = static_cast<std::uint8_t>(*index);
        grouped.groups[*index].pass = history.pass;
      }
      grouped.groups[*index].occurrences.push_back(&member.value);
    }
  }
  return grouped;
}

template <class T>
std::expected<void, JsonError> assign(std::expected<T, JsonError> decoded, T& field) {
  if (!decoded)
    return std::unexpected(std::move(decoded.error()));
  field = std::move(*decoded);
  return {};
}

std::expected<Attachment, JsonError> decode_attachment(const History& history) {
  if (auto checked =
          gocompat::json::de::check_kinds(history, gocompat::json::de::is_object_kind, "struct");
      !checked)
    return std::unexpected(std::move(checked.error()));
  const auto grouped = group_fields(history, kAttachmentFields);
  Attachment record;
  for (std::size_t i = 0; i < grouped.count; ++i) {
    const std::size_t field = grouped.order[i];
    const History& values = grouped.groups[field];
    std::expected<void, JsonError> step;
    switch (field) {
      case 0:
        step = assign(value::decode_string(values), record.id);
        break;
      case 1:
        step = assign(value::decode_string(values), record.project_id);
        break;
      case 2:
        step = assign(value::decode_string(values), record.filename);
        break;
      case 3:
        step = assign(value::decode_string(values), record.mime_type);
        break;
      case 4:
        step = assign(value::decode_int(values), record.size);
        break;
      case 5:
        step = assign(value::decode_string(values), record.sha256);
        break;
      default:
        step = assign(value::decode_go_time(values), record.created_at);
        break;
    }
    if (!step)
      return std::unexpected(std::move(step.error()));
  }
  return record;
}

std::expected<AttachmentReference, JsonError> decode_reference(const History& history) {
  if (auto checked =
          gocompat::json::de::check_kinds(history, gocompat::json::de::is_object_kind, "struct");
      !checked)
    return std::unexpected(std::move(checked.error()));
  const auto grouped = group_fields(history, kReferenceFields);
  AttachmentReference reference;
  std::string* const fields[] = {&reference.attachment_id, &reference.context_type,
                                 &reference.context_id};
  for (std::size_t i = 0; i < grouped.count; ++i) {
    const std::size_t field = grouped.order[i];
    if (auto step = assign(value::decode_string(grouped.groups[field]), *fields[field]); !step)
      return std::unexpected(std::move(step.error()));
  }
  return reference;
}

// A map value is read afresh each time its key occurs, so it has exactly one occurrence.
std::expected<std::vector<AttachmentReference>, JsonError> decode_reference_list(
    const ScannedValue& list, DecodePass pass) {
  const History history{{&list}, pass};
  if (auto checked =
          gocompat::json::de::check_kinds(history, gocompat::json::de::is_array_kind, "slice");
      !checked)
    return std::unexpected(std::move(checked.error()));
  std::vector<AttachmentReference> references;
  references.reserve(list.elements.size());
  for (const ScannedValue& element : list.elements) {
    auto reference = decode_reference(History{{&element}, pass});
    if (!reference)
      return std::unexpected(std::move(reference.error()));
    references.push_back(std::move(*reference));
  }
  return references;
}

std::expected<std::optional<ReferenceMap>, JsonError> decode_refs(const ScannedValue& root,
                                                                  DecodePass pass) {
  const History history{{&root}, pass};
  if (auto checked =
          gocompat::json::de::check_kinds(history, gocompat::json::de::is_object_kind, "map");
      !checked)
    return std::unexpected(std::move(checked.error()));
  if (root.is_null())
    return std::nullopt;
  ReferenceMap map;
  for (const auto& member : root.members) {
    auto list = decode_reference_list(member.value, pass);
    if (!list)
      return std::unexpected(std::move(list.error()));
    map.insert_or_assign(
        gocompat::json::unquote::unquote(gocompat::json::scan::string_body(member.key)),
        std::move(*list));
  }
  return map;
}

void write_reference(std::string& out, const AttachmentReference& reference) {
  ser::Compound object = ser::begin_struct(out);
  ser::write_field_key(object, "attachmentId");
  ser::serialize_str(out, reference.attachment_id);
  ser::write_field_key(object, "contextType");
  ser::serialize_str(out, reference.context_type);
  ser::write_field_key(object, "contextId");
  ser::serialize_str(out, reference.context_id);
  ser::end_struct(object);
}

}  // namespace

std::expected<std::string, JsonError> encode_attachment(const Attachment& record) {
  const ser::WriterScope scope;
  std::string compact;
  ser::Compound object = ser::begin_struct(compact);
  ser::write_field_key(object, "id");
  ser::serialize_str(compact, record.id);
  ser::write_field_key(object, "projectId");
  ser::serialize_str(compact, record.project_id);
  ser::write_field_key(object, "filename");
  ser::serialize_str(compact, record.filename);
  ser::write_field_key(object, "mimeType");
  ser::serialize_str(compact, record.mime_type);
  ser::write_field_key(object, "size");
  ser::serialize_i64(compact, record.size);
  ser::write_field_key(object, "sha256");
  ser::serialize_str(compact, record.sha256);
  ser::write_field_key(object, "createdAt");
  if (auto written = gocompat::json::encode_go_time(compact, record.created_at); !written)
    return std::unexpected(std::move(written.error()));
  ser::end_struct(object);
  return ser::indent(compact);
}

std::expected<Attachment, JsonError> parse_attachment(std::string_view bytes) {
  auto root = gocompat::json::scan::scan(bytes);
  if (!root)
    return std::unexpected(std::move(root.error()));
  if (auto checked = decode_attachment(History{{&*root}, DecodePass::Checking}); !checked)
    return std::unexpected(std::move(checked.error()));
  return decode_attachment(History{{&*root}, DecodePass::Building});
}

std::expected<std::string, JsonError> serialize_refs(const ReferenceMap& map) {
  const ser::WriterScope scope;
  std::string compact;
  ser::MapState state = ser::begin_map(compact);
  for (const auto& [key, references] : map) {
    ser::map_key_text(state, key);
    auto added = ser::map_value(state, [&](std::string& out) noexcept -> ser::WriteResult {
      ser::Compound list = ser::begin_seq(out);
      for (const AttachmentReference& reference : references) {
        ser::write_element_separator(list);
        write_reference(out, reference);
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
  if (auto checked = decode_refs(*root, DecodePass::Checking); !checked)
    return std::unexpected(std::move(checked.error()));
  return decode_refs(*root, DecodePass::Building);
}

}  // namespace attachments::codec
