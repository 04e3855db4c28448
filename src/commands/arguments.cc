/*
 * Turns the payload of a command call into typed values, one read per argument. Each typed read
 * first passes expect, which checks it against the command's declared signature and moves a shared
 * cursor on, so arguments must be read once each and in declared order. Plain values are then
 * found by key and converted without coercion, while records and channels are left to their own
 * payload parsers. A failure comes back as a text in the result, and nothing here throws on
 * purpose.
 */
#include "commands/arguments.h"

#include <limits>

#include "commands/command_table.h"
#include "dto/data_records.h"

namespace commands {
namespace {

namespace json = gocompat::json;
using dto::description::ParameterKind;

// State and handle parameters are declared in the signature but have no key in the payload, so
// expect must step over them.
bool is_argument(ParameterKind kind) {
  return kind != ParameterKind::kState && kind != ParameterKind::kHandle;
}

// Gives the integer as error text, for instance "integer `300`". The empty text for Float is not
// used by read_integer, which returns earlier for that kind.
std::string number_text(const dto::PayloadNumber& number) {
  switch (number.kind) {
    case dto::PayloadNumber::Kind::Unsigned:
      return "integer `" + std::to_string(number.unsigned_value) + "`";
    case dto::PayloadNumber::Kind::Signed:
      return "integer `" + std::to_string(number.signed_value) + "`";
    case dto::PayloadNumber::Kind::Float:
      break;
  }
  return "";
}

// An integer of the payload within [min, max], or the reader's text for what it met instead.
template <class Int>
std::expected<Int, std::string> read_integer(const json::ScannedValue& value,
                                             std::string_view expected) {
  if (value.kind != json::JsonKind::Number)
    return std::unexpected(dto::invalid_type_text(value, expected));
  const dto::PayloadNumber number = dto::payload_number(value);
  // For std::uint8_t the limits are 0 and 255, for std::int32_t -2147483648 and 2147483647.
  constexpr auto min = std::numeric_limits<Int>::min();
  constexpr auto max = std::numeric_limits<Int>::max();
  switch (number.kind) {
    case dto::PayloadNumber::Kind::Unsigned:
      // Compared at 64 bits before narrowing, so 300 read as a byte is refused and not cut down to
      // 44.
      if (number.unsigned_value <= static_cast<std::uint64_t>(max))
        return static_cast<Int>(number.unsigned_value);
      break;
    case dto::PayloadNumber::Kind::Signed:
      // Only the lower bound is tested, which relies on non-negative integers being reported as
      // Unsigned. A -1 read as a byte fails here, since its minimum is 0.
      if (number.signed_value >= static_cast<std::int64_t>(min))
        return static_cast<Int>(number.signed_value);
      break;
    case dto::PayloadNumber::Kind::Float:
      // A Float is reported as a wrong type, not as a value out of range.
      return std::unexpected(dto::invalid_type_text(value, expected));
  }
  return std::unexpected(dto::invalid_value_text(number_text(number), expected));
}

}  // namespace

// An unknown command leaves the signature null, and expect then refuses every read.
Arguments::Arguments(const Call& call) : call_(call), signature_(find_signature(call.command)) {}

std::string Arguments::invalid(std::string_view key, std::string_view cause) const {
  return dto::invalid_args_text(key, call_.command, cause);
}

// Guards against a handler that disagrees with its declaration. With declared parameters state, id
// and name, reading "id" skips index 0, matches index 1 and leaves the cursor at 2. A mismatch
// does not consume the argument.
ArgumentResult<void> Arguments::expect(std::string_view key, ParameterKind kind) {
  if (signature_ != nullptr) {
    const auto& parameters = signature_->parameters;
    while (next_ < parameters.size() && !is_argument(parameters[next_].kind))
      ++next_;
    if (next_ < parameters.size() && parameters[next_].kind == kind &&
        dto::description::argument_key(parameters[next_].name) == key) {
      ++next_;
      return {};
    }
  }
  // This text skips invalid, because the mismatch lies between handler and signature and not in
  // the payload.
  return std::unexpected("command " + std::string(call_.command) + " reads argument `" +
                         std::string(key) + "` out of its declared order or kind");
}

// A byte payload has no keys to search, so it is ruled out before the lookup. The returned pointer
// leads into the payload and is not owned by the caller.
ArgumentResult<const json::ScannedValue*> Arguments::value(std::string_view key) const {
  if (call_.payload.is_bytes())
    return std::unexpected(invalid(key, dto::bytes_payload_text(call_.command, key)));
  const json::ScannedValue* found = call_.payload.find(key);
  if (found == nullptr)
    return std::unexpected(invalid(key, dto::missing_key_text(call_.command, key)));
  return found;
}

ArgumentResult<std::string> Arguments::text(std::string_view key) {
  if (auto ok = expect(key, ParameterKind::kText); !ok)
    return std::unexpected(std::move(ok.error()));
  auto found = value(key);
  if (!found)
    return std::unexpected(std::move(found.error()));
  if ((*found)->kind != json::JsonKind::String)
    return std::unexpected(invalid(key, dto::invalid_type_text(**found, "a string")));
  return dto::string_value(**found);
}

ArgumentResult<bool> Arguments::boolean(std::string_view key) {
  if (auto ok = expect(key, ParameterKind::kBool); !ok)
    return std::unexpected(std::move(ok.error()));
  auto found = value(key);
  if (!found)
    return std::unexpected(std::move(found.error()));
  if ((*found)->kind != json::JsonKind::Bool)
    return std::unexpected(invalid(key, dto::invalid_type_text(**found, "a boolean")));
  return (*found)->flag;
}

ArgumentResult<std::int32_t> Arguments::i32(std::string_view key) {
  if (auto ok = expect(key, ParameterKind::kI32); !ok)
    return std::unexpected(std::move(ok.error()));
  auto found = value(key);
  if (!found)
    return std::unexpected(std::move(found.error()));
  auto number = read_integer<std::int32_t>(**found, "i32");
  // The text from read_integer names neither command nor key, so invalid adds them.
  if (!number)
    return std::unexpected(invalid(key, number.error()));
  return *number;
}

ArgumentResult<std::vector<std::string>> Arguments::text_list(std::string_view key) {
  if (auto ok = expect(key, ParameterKind::kTextList); !ok)
    return std::unexpected(std::move(ok.error()));
  auto found = value(key);
  if (!found)
    return std::unexpected(std::move(found.error()));
  if ((*found)->kind != json::JsonKind::Array)
    return std::unexpected(invalid(key, dto::invalid_type_text(**found, "a sequence")));
  std::vector<std::string> texts;
  for (const json::ScannedValue& element : (*found)->elements) {
    // The first element of another kind ends the read, and no partial list is returned.
    if (element.kind != json::JsonKind::String)
      return std::unexpected(invalid(key, dto::invalid_type_text(element, "a string")));
    texts.push_back(dto::string_value(element));
  }
  return texts;
}

// The span is a view: its bytes belong either to the payload or to this Arguments, so it must not
// outlive them.
ArgumentResult<std::span<const std::uint8_t>> Arguments::bytes(std::string_view key) {
  if (auto ok = expect(key, ParameterKind::kBytes); !ok)
    return std::unexpected(std::move(ok.error()));
  auto found = value(key);
  if (!found)
    return std::unexpected(std::move(found.error()));
  if ((*found)->kind != json::JsonKind::Array)
    return std::unexpected(invalid(key, dto::invalid_type_text(**found, "a sequence")));
  // If the payload already holds this array as bytes, they are used without a copy or a check per
  // element.
  if (const std::vector<std::uint8_t>* whole = call_.payload.byte_array(**found))
    return std::span<const std::uint8_t>(*whole);
  std::vector<std::uint8_t> data;
  data.reserve((*found)->elements.size());
  for (const json::ScannedValue& element : (*found)->elements) {
    auto byte = read_integer<std::uint8_t>(element, "u8");
    if (!byte)
      return std::unexpected(invalid(key, byte.error()));
    data.push_back(*byte);
  }
  // The bytes move into a member, since a span over the local vector would dangle on return.
  return std::span<const std::uint8_t>(bytes_read_.emplace_back(std::move(data)));
}

// The parser looks up the key itself, so value is not called. Both record readers expect the same
// kind, and only the key tells them apart.
ArgumentResult<dto::content::ContentDto> Arguments::content(std::string_view key) {
  if (auto ok = expect(key, ParameterKind::kRecord); !ok)
    return std::unexpected(std::move(ok.error()));
  return dto::content::ContentDto::from_arg({call_.command, key, call_.payload});
}

ArgumentResult<dto::content::CreateNodeRequestDto> Arguments::node_request(std::string_view key) {
  if (auto ok = expect(key, ParameterKind::kRecord); !ok)
    return std::unexpected(std::move(ok.error()));
  return dto::content::CreateNodeRequestDto::from_arg({call_.command, key, call_.payload});
}

// The payload carries a channel number, which is parsed first and then opened. A bad number
// therefore opens nothing.
ArgumentResult<std::shared_ptr<Channel>> Arguments::channel(std::string_view key) {
  if (auto ok = expect(key, ParameterKind::kChannel); !ok)
    return std::unexpected(std::move(ok.error()));
  auto number = dto::data::MigrationEventDto::channel_from_arg({call_.command, key, call_.payload});
  if (!number)
    return std::unexpected(std::move(number.error()));
  return call_.channels.open(*number);
}

}  // namespace commands
