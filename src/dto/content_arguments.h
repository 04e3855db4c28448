#pragma once
// The two structured command arguments: a content map (a node's content, an actor's or a task's
// attributes) and the request of create_node. A reader yields the whole record or the text the
// call is answered with; it looks at kinds and presence only, never at what the values mean.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "dto/command_argument.h"
#include "json/content_map.h"
#include "json/scanner.h"

namespace dto::content {

// A content map as the front end sends it: absent (missing key or null) or a map, `{}` included.
struct ContentDto {
  gocompat::json::ContentMap map{};

  // Reads the argument under its key. A missing key gives absent. Fails with the invalid-args
  // text around the byte-payload text or the reader error of from_value.
  static std::expected<ContentDto, std::string> from_arg(const CommandArgument& argument);
  // null: absent; an object: a map, every member's value a free value (numbers as doubles);
  // anything else: "invalid type: {}, expected a map".
  static std::expected<ContentDto, std::string> from_value(
      const gocompat::json::ScannedValue& value);

  friend bool operator==(const ContentDto&, const ContentDto&) = default;
};

// The request of create_node: every field required but `content` (missing means absent).
struct CreateNodeRequestDto {
  std::string node_type{};  // key "type"
  std::string parent_id{};  // "" makes the node a root
  std::string context_id{};
  std::string context_type{};
  gocompat::json::ContentMap content{};
  std::int64_t position = 0;  // -1 appends after the last sibling

  // Reads the argument under its key (`req`): missing fails with the missing-key text; every
  // failure is wrapped in the invalid-args text naming the key and the command.
  static std::expected<CreateNodeRequestDto, std::string> from_arg(const CommandArgument& argument);
  // An object by keys, an array by position; anything else:
  // "invalid type: {}, expected struct CreateNodeRequestDto".
  static std::expected<CreateNodeRequestDto, std::string> from_value(
      const gocompat::json::ScannedValue& value);
  // Object form: members in ascending byte order of their keys (a repeated key counts once, its
  // last value), unknown keys skipped unexamined, the first failing value decides; then the
  // first missing required field in field order. REQUIRES: value.kind == Object.
  static std::expected<CreateNodeRequestDto, std::string> deserialize(
      const gocompat::json::ScannedValue& value);
  // Array form: exactly six elements in field order. REQUIRES: value.kind == Array.
  static std::expected<CreateNodeRequestDto, std::string> deserialize_seq(
      const gocompat::json::ScannedValue& value);
  // The field number (0 to 5, field order) of an exact key, or nullopt for a skipped key.
  static std::optional<std::size_t> field_from_key(std::string_view key);

  friend bool operator==(const CreateNodeRequestDto&, const CreateNodeRequestDto&) = default;
};

}  // namespace dto::content
