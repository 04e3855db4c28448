/*
 * Turns scanned JSON values into the two argument records, or into an error text. Each from_arg
 * rules out a byte payload, looks the key up, hands the value to from_value and wraps its failure
 * with key and command. For the request, from_value picks the object or the array form; both send
 * their values through read_field, so they share its type checks and differ in order and presence
 * rules. Nothing is kept between calls, and a half-filled request is dropped at the first failing
 * field.
 */
#include "dto/content_arguments.h"

#include <array>
#include <map>

#include "json/go_any.h"
#include "json/unquote.h"

namespace dto::content {
namespace {

namespace json = gocompat::json;

constexpr std::string_view kStructName = "struct CreateNodeRequestDto";
// The index here is the field number used throughout: element position in the array form, slot in
// `seen` and index into `targets`. Reordering it means changing kContentField, kPositionField,
// `targets` and the required list in deserialize as well.
constexpr std::array<std::string_view, 6> kFieldKeys = {"type",        "parentId", "contextId",
                                                        "contextType", "content",  "position"};
constexpr std::size_t kContentField = 4;
constexpr std::size_t kPositionField = 5;

std::expected<std::string, std::string> read_text(const json::ScannedValue& value) {
  if (value.kind != json::JsonKind::String)
    return std::unexpected(invalid_type_text(value, "a string"));
  return string_value(value);
}

std::expected<std::int64_t, std::string> read_i64(const json::ScannedValue& value) {
  if (value.kind != json::JsonKind::Number)
    return std::unexpected(invalid_type_text(value, "i64"));
  const PayloadNumber number = payload_number(value);
  switch (number.kind) {
    case PayloadNumber::Kind::Signed:
      return number.signed_value;
    case PayloadNumber::Kind::Unsigned:
      // Above INT64_MAX the cast would change the value, so 9223372036854775808 is refused while
      // 9223372036854775807 passes.
      if (number.unsigned_value > static_cast<std::uint64_t>(INT64_MAX))
        return std::unexpected(
            invalid_value_text("integer `" + std::to_string(number.unsigned_value) + "`", "i64"));
      return static_cast<std::int64_t>(number.unsigned_value);
    // Numbers such as 1.0, 2e3 and -0 arrive as floats, and so does 18446744073709551616; they all
    // end in the type error below, and none is rounded to an integer.
    case PayloadNumber::Kind::Float:
      break;
  }
  return std::unexpected(invalid_type_text(value, "i64"));
}

// Reads field `field` of the request from `value` into `request`.
std::expected<void, std::string> read_field(std::size_t field, const json::ScannedValue& value,
                                            CreateNodeRequestDto& request) {
  // Content is the one field that accepts null, which from_value turns into an absent map.
  if (field == kContentField) {
    auto content = ContentDto::from_value(value);
    if (!content)
      return std::unexpected(std::move(content.error()));
    request.content = std::move(content->map);
    return {};
  }
  if (field == kPositionField) {
    auto position = read_i64(value);
    if (!position)
      return std::unexpected(std::move(position.error()));
    request.position = *position;
    return {};
  }
  auto text = read_text(value);
  if (!text)
    return std::unexpected(std::move(text.error()));
  // Fields 4 and 5 have returned above, so `field` must be 0 to 3 here. The order has to follow
  // kFieldKeys: 2 is "contextId" and writes context_id.
  std::string* targets[] = {&request.node_type, &request.parent_id, &request.context_id,
                            &request.context_type};
  *targets[field] = std::move(*text);
  return {};
}

}  // namespace

std::expected<ContentDto, std::string> ContentDto::from_value(const json::ScannedValue& value) {
  // Absent leaves the map without a value, which differs from the present but empty map that `{}`
  // gives.
  if (value.kind == json::JsonKind::Null)
    return ContentDto{};
  if (value.kind != json::JsonKind::Object)
    return std::unexpected(invalid_type_text(value, "a map"));
  auto map = json::go_any_object_from_tree(value);
  if (!map)  // a parsed payload holds only readable numbers; kept for safety of other callers
    return std::unexpected(json::to_string(map.error()));
  return ContentDto{.map = std::move(*map)};
}

std::expected<ContentDto, std::string> ContentDto::from_arg(const CommandArgument& argument) {
  if (argument.payload.is_bytes())
    return std::unexpected(invalid_args_text(argument.key, argument.command,
                                             bytes_payload_text(argument.command, argument.key)));
  const json::ScannedValue* value = argument.payload.find(argument.key);
  if (value == nullptr)
    return ContentDto{};
  auto content = from_value(*value);
  if (!content)
    return std::unexpected(invalid_args_text(argument.key, argument.command, content.error()));
  return content;
}

std::optional<std::size_t> CreateNodeRequestDto::field_from_key(std::string_view key) {
  for (std::size_t i = 0; i < kFieldKeys.size(); ++i) {
    if (kFieldKeys[i] == key)
      return i;
  }
  return std::nullopt;
}

std::expected<CreateNodeRequestDto, std::string> CreateNodeRequestDto::deserialize(
    const json::ScannedValue& value) {
  // One value per key, the last of a repeated key, visited in ascending byte order.
  std::map<std::string, const json::ScannedValue*, std::less<>> members;
  // insert_or_assign lets a later duplicate replace an earlier one, so in {"type":1,"type":"t"}
  // the 1 is never type-checked. The entries point into `value`, which has to outlive the loop.
  for (const json::ScannedMember& member : value.members)
    members.insert_or_assign(json::unquote::unquote(json::scan::string_body(member.key)),
                             &member.value);
  CreateNodeRequestDto request;
  std::array<bool, 6> seen{};
  for (const auto& [key, member_value] : members) {
    const std::optional<std::size_t> field = field_from_key(key);
    if (!field)
      continue;
    if (auto read = read_field(*field, *member_value, request); !read)
      return std::unexpected(std::move(read.error()));
    seen[*field] = true;
  }
  // Field 4, the content, is left out because it may be missing. This runs after all present
  // values were read, so a badly typed value is reported before a missing field.
  for (std::size_t field : {0, 1, 2, 3, 5}) {
    if (!seen[field])
      return std::unexpected(missing_field_text(kFieldKeys[field]));
  }
  return request;
}

std::expected<CreateNodeRequestDto, std::string> CreateNodeRequestDto::deserialize_seq(
    const json::ScannedValue& value) {
  CreateNodeRequestDto request;
  const std::size_t count = value.elements.size();
  for (std::size_t field = 0; field < kFieldKeys.size(); ++field) {
    // The length is tested before the element is touched. Earlier elements are read first, so [1]
    // fails on the type of its first element, not on its length.
    if (field == count)
      return std::unexpected(
          invalid_length_text(count, "struct CreateNodeRequestDto with 6 elements"));
    if (auto read = read_field(field, value.elements[field], request); !read)
      return std::unexpected(std::move(read.error()));
  }
  // Surplus elements are counted but not read, and only once the first six have passed.
  if (count > kFieldKeys.size())
    return std::unexpected(invalid_length_text(count, "fewer elements in array"));
  return request;
}

std::expected<CreateNodeRequestDto, std::string> CreateNodeRequestDto::from_value(
    const json::ScannedValue& value) {
  switch (value.kind) {
    case json::JsonKind::Object:
      return deserialize(value);
    case json::JsonKind::Array:
      return deserialize_seq(value);
    default:
      return std::unexpected(invalid_type_text(value, kStructName));
  }
}

std::expected<CreateNodeRequestDto, std::string> CreateNodeRequestDto::from_arg(
    const CommandArgument& argument) {
  // The three ways to fail each leave their text here, so the wrapping is done once, at the end.
  std::string cause;
  if (argument.payload.is_bytes()) {
    cause = bytes_payload_text(argument.command, argument.key);
  } else if (const json::ScannedValue* value = argument.payload.find(argument.key);
             value == nullptr) {
    cause = missing_key_text(argument.command, argument.key);
  } else {
    auto request = from_value(*value);
    if (request)
      return request;
    cause = std::move(request.error());
  }
  return std::unexpected(invalid_args_text(argument.key, argument.command, cause));
}

}  // namespace dto::content
