#include "linkpreview/responses.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "json/decode.h"
#include "json/scanner.h"
#include "json/stack_guard.h"
#include "json/unquote.h"

namespace linkpreview {
namespace {

using gocompat::json::JsonError;
using gocompat::json::ScannedValue;
using gocompat::json::de::DecodePass;
using gocompat::json::de::History;

template <class T>
using Decoded = std::expected<T, JsonError>;

// Decodes the values collected for one field into its member of the record.
template <class Record>
using FieldStep = Decoded<void> (*)(const History&, Record&);

// A record as the decoder sees it: its field names in declaration order and one step each.
template <class Record, std::size_t N>
struct Shape {
  std::array<std::string_view, N> names;
  std::array<FieldStep<Record>, N> steps;
};

Decoded<std::string> decode_text(const History& values) {
  if (auto checked =
          gocompat::json::de::check_kinds(values, gocompat::json::de::is_string_kind, "string");
      !checked)
    return std::unexpected(std::move(checked.error()));
  const ScannedValue* last = gocompat::json::de::last_non_null(values);
  if (last == nullptr)
    return std::string();
  return gocompat::json::unquote::unquote(gocompat::json::scan::string_body(*last));
}

// The members of every object given for the record, grouped by the field their key matches, the
// fields in the order their keys first appear. Then each field's step, in that order.
template <class Record, std::size_t N>
Decoded<Record> decode_fields(const Shape<Record, N>& shape, const History& values) {
  std::array<History, N> groups;
  std::array<std::uint8_t, N> order{};
  std::size_t met = 0;
  std::string unquoted;
  for (const ScannedValue* value : values.occurrences) {
    if (value->kind != gocompat::json::JsonKind::Object)
      continue;
    for (const auto& member : value->members) {
      std::string_view key = gocompat::json::scan::string_body(member.key);
      if (key.find('\\') != std::string_view::npos) {
        unquoted = gocompat::json::unquote::unquote(key);
        key = unquoted;
      }
      const auto field = gocompat::json::de::find_field_index(shape.names, key);
      if (!field)
        continue;
      if (groups[*field].occurrences.empty()) {
        order[met++] = static_cast<std::uint8_t>(*field);
        groups[*field].pass = values.pass;
      }
      groups[*field].occurrences.push_back(&member.value);
    }
  }
  Record record{};
  for (std::size_t i = 0; i < met; ++i) {
    if (auto stepped = shape.steps[order[i]](groups[order[i]], record); !stepped)
      return std::unexpected(std::move(stepped.error()));
  }
  return record;
}

// Every non-null value must be an object; nulls and no values at all give the empty record.
template <class Record, std::size_t N>
Decoded<Record> decode_record(const Shape<Record, N>& shape, const History& values) {
  return gocompat::json::stack_guard([&]() -> Decoded<Record> {
    if (auto checked =
            gocompat::json::de::check_kinds(values, gocompat::json::de::is_object_kind, "struct");
        !checked)
      return std::unexpected(std::move(checked.error()));
    return decode_fields(shape, values);
  });
}

template <class M>
struct MemberOf;
template <class Record, class T>
struct MemberOf<T Record::*> {
  using record = Record;
  using type = T;
};

template <auto Member>
using RecordOf = typename MemberOf<decltype(Member)>::record;

template <auto Member>
Decoded<void> text_field(const History& values, RecordOf<Member>& record) {
  auto text = decode_text(values);
  if (!text)
    return std::unexpected(std::move(text.error()));
  record.*Member = std::move(*text);
  return {};
}

template <auto Member, const auto& FieldShape>
Decoded<void> record_field(const History& values, RecordOf<Member>& record) {
  auto inner = decode_record(FieldShape, values);
  if (!inner)
    return std::unexpected(std::move(inner.error()));
  record.*Member = std::move(*inner);
  return {};
}

constexpr Shape<Named, 1> kNamed{{"name"}, {text_field<&Named::name>}};
constexpr Shape<Keyed, 1> kKeyed{{"key"}, {text_field<&Keyed::key>}};
constexpr Shape<JiraFields, 4> kJiraFields{
    {"summary", "status", "issuetype", "project"},
    {text_field<&JiraFields::summary>, record_field<&JiraFields::status, kNamed>,
     record_field<&JiraFields::issuetype, kNamed>, record_field<&JiraFields::project, kKeyed>}};
constexpr Shape<JiraResponse, 2> kJiraResponse{
    {"key", "fields"},
    {text_field<&JiraResponse::key>, record_field<&JiraResponse::fields, kJiraFields>}};
constexpr Shape<ConfluenceResponse, 2> kConfluenceResponse{
    {"title", "space"},
    {text_field<&ConfluenceResponse::title>, record_field<&ConfluenceResponse::space, kNamed>}};

template <class Record, std::size_t N>
Decoded<Record> decode_body(const Shape<Record, N>& shape, std::string_view body) {
  auto root = gocompat::json::scan::scan(body);
  if (!root)
    return std::unexpected(std::move(root.error()));
  const History whole{{&*root}, DecodePass::Building};
  return decode_record(shape, whole);
}

}  // namespace

std::expected<JiraResponse, JsonError> parse_jira_response(std::string_view body) {
  return decode_body(kJiraResponse, body);
}

std::expected<ConfluenceResponse, JsonError> parse_confluence_response(std::string_view body) {
  return decode_body(kConfluenceResponse, body);
}

}  // namespace linkpreview
