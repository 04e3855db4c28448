/*
 * Decodes the two REST answers through tables that tie each JSON key to a struct member and a
 * decoder. Each parse function picks its table and calls decode_body, which scans the text into a
 * value tree and hands the root to the codec. Nested records go through small decode functions
 * that call the codec of the inner struct, so the tables are declared innermost first.
 */
#include "linkpreview/responses.h"

#include <utility>

#include "json/scanner.h"
#include "store/codec/field_writer.h"
#include "store/codec/record_codec.h"
#include "store/codec/value_decoders.h"

namespace linkpreview {
namespace {

using gocompat::json::JsonError;
using store::codec::encode_nested;
using store::codec::Field;
using store::codec::History;
using store::codec::RecordCodec;
using store::codec::field::encode_string;
using store::codec::value::decode_string;

// The answers are only read, but a codec's rows name an encoder too; these are never run.
// clang-format off
using NamedCodec = RecordCodec<Named,
    Field<"name", &Named::name, decode_string, encode_string>>;
using KeyedCodec = RecordCodec<Keyed,
    Field<"key", &Keyed::key, decode_string, encode_string>>;

// Wraps the codec as a plain function so that a Field row can name it as its decoder; status,
// issuetype and space share it.
std::expected<Named, JsonError> decode_named(const History& history) {
  return NamedCodec::decode(history);
}
std::expected<Keyed, JsonError> decode_keyed(const History& history) {
  return KeyedCodec::decode(history);
}

using JiraFieldsCodec = RecordCodec<JiraFields,
    Field<"summary", &JiraFields::summary, decode_string, encode_string>,
    Field<"status", &JiraFields::status, decode_named, encode_nested<NamedCodec, Named>>,
    Field<"issuetype", &JiraFields::issuetype, decode_named, encode_nested<NamedCodec, Named>>,
    Field<"project", &JiraFields::project, decode_keyed, encode_nested<KeyedCodec, Keyed>>>;

std::expected<JiraFields, JsonError> decode_jira_fields(const History& history) {
  return JiraFieldsCodec::decode(history);
}

using JiraResponseCodec = RecordCodec<JiraResponse,
    Field<"key", &JiraResponse::key, decode_string, encode_string>,
    Field<"fields", &JiraResponse::fields, decode_jira_fields,
          encode_nested<JiraFieldsCodec, JiraFields>>>;
using ConfluenceResponseCodec = RecordCodec<ConfluenceResponse,
    Field<"title", &ConfluenceResponse::title, decode_string, encode_string>,
    Field<"space", &ConfluenceResponse::space, decode_named, encode_nested<NamedCodec, Named>>>;
// clang-format on

// The whole body scanned, then its one value decoded as the record.
template <class Codec>
auto decode_body(std::string_view body) -> decltype(Codec::decode(std::declval<History>())) {
  auto root = gocompat::json::scan::scan(body);
  // Scanning comes first, so a syntax error anywhere beats a wrong type: {"key":5} {} reports the
  // trailing text, not the number.
  if (!root)
    return std::unexpected(std::move(root.error()));
  // The root has no key to repeat, so it is wrapped as a history of one occurrence, the form in
  // which Codec::decode takes nested records too. The decoded texts are std::string members, so
  // the result does not depend on root, which dies here.
  return Codec::decode(store::codec::single_occurrence(*root, store::codec::DecodePass::Building));
}

}  // namespace

// Success does not prove that an issue came back: null or {} decodes to a record with empty texts.
std::expected<JiraResponse, JsonError> parse_jira_response(std::string_view body) {
  return decode_body<JiraResponseCodec>(body);
}

std::expected<ConfluenceResponse, JsonError> parse_confluence_response(std::string_view body) {
  return decode_body<ConfluenceResponseCodec>(body);
}

}  // namespace linkpreview
