/*
 * Turns the backup and migration records into JSON text and reads a channel number back out of a
 * command argument. The writers append to a string through an object writer, so a nested record
 * lands in place: the progress event puts down its payload key and ProgressDto::serialize then
 * appends the value to the same string. In the other direction, channel_from_arg settles what kind
 * of argument it holds before channel_number parses the text.
 */
#include "dto/data_records.h"

#include <charconv>
#include <type_traits>

#include "dto/wire_writer.h"

namespace dto::data {
namespace {

constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

std::optional<std::uint32_t> channel_number(std::string_view text) {
  if (!text.starts_with(kChannelPrefix))
    return std::nullopt;
  std::string_view digits = text.substr(kChannelPrefix.size());
  if (digits.starts_with('+'))
    digits.remove_prefix(1);
  // The empty test comes first because front() on an empty view is undefined. One plus has been
  // dropped by now, so "++7" fails here on its second sign.
  if (digits.empty() || digits.front() < '0' || digits.front() > '9')
    return std::nullopt;
  std::uint32_t number = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // A value of 4294967296 sets ec to out of range, while "12x" parses as 12 without an error and
  // only the end pointer reveals the leftover text.
  if (ec != std::errc() || end != digits.data() + digits.size())
    return std::nullopt;
  return number;
}

}  // namespace

void ProgressDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  object.key("stepIndex");
  wire::write_i64(out, step_index);
  object.key("stepCount");
  wire::write_i64(out, step_count);
  object.key("version");
  wire::write_i64(out, version);
  write_text(object, "description", description);
  object.end();
}

void BackupInfoDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  write_text(object, "filename", filename);
  object.key("size");
  wire::write_u64(out, size);
  write_text(object, "createdAt", created_at);
  object.end();
}

std::string MigrationEventDto::to_json() const {
  std::string out;
  wire::ObjectWriter object(out);
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        // Each branch is compiled for its own alternative alone, which lets it name members the
        // others lack. The last else takes Refused; a new alternative with a message member would
        // compile into it and go out as refused.
        if constexpr (std::is_same_v<E, Start>) {
          write_text(object, "name", "migration:start");
        } else if constexpr (std::is_same_v<E, BackedUp>) {
          write_text(object, "name", "migration:backed-up");
          write_text(object, "payload", e.path);
        } else if constexpr (std::is_same_v<E, Progress>) {
          write_text(object, "name", "migration:progress");
          object.key("payload");
          e.step.serialize(out);
        } else if constexpr (std::is_same_v<E, Done>) {
          write_text(object, "name", "migration:done");
          object.key("payload");
          wire::write_i64(out, e.version);
        } else if constexpr (std::is_same_v<E, RolledBack>) {
          write_text(object, "name", "migration:rolled-back");
          write_text(object, "payload", e.message);
        } else if constexpr (std::is_same_v<E, Error>) {
          write_text(object, "name", "migration:error");
          write_text(object, "payload", e.message);
        } else {
          write_text(object, "name", "migration:refused");
          write_text(object, "payload", e.message);
        }
      },
      event);
  object.end();
  return out;
}

std::expected<std::uint32_t, std::string> MigrationEventDto::channel_from_arg(
    const CommandArgument& argument) {
  auto wrapped = [&](const std::string& cause) {
    return std::unexpected(invalid_args_text(argument.key, argument.command, cause));
  };
  if (argument.payload.is_bytes())
    return wrapped(bytes_payload_text(argument.command, argument.key));
  const gocompat::json::ScannedValue* value = argument.payload.find(argument.key);
  if (value == nullptr)
    return wrapped(missing_key_text(argument.command, argument.key));
  if (value->kind != gocompat::json::JsonKind::String)
    return wrapped(invalid_type_text(*value, "a string"));
  const std::string text = string_value(*value);
  // An ID of 0 is a valid result: the optional is tested for presence, not for its number.
  if (std::optional<std::uint32_t> number = channel_number(text))
    return *number;
  return std::unexpected("invalid channel value `" + text + "`, expected a string in the `" +
                         std::string(kChannelPrefix) + "ID` format");
}

}  // namespace dto::data
