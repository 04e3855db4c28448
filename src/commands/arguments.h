#pragma once
// Reading a call's arguments, one after another in the order of the command's parameters, each
// by its camelCase key. The keys and kinds are those of the command catalogue: a read whose key
// or kind is not the command's next argument fails with a text naming the mismatch, so a body
// that drifts from the catalogue is caught by the first call that reaches it.
//
// Every failure is the text the call is answered with ("invalid args `{key}` for command
// `{command}`: {cause}"). Not thread-safe; one reader per call.

#include <cstdint>
#include <expected>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call.h"
#include "dto/command_descriptions.h"
#include "dto/content_arguments.h"

namespace commands {

template <class T>
using ArgumentResult = std::expected<T, std::string>;

class Arguments {
 public:
  explicit Arguments(const Call& call);

  ArgumentResult<std::string> text(std::string_view key);
  ArgumentResult<bool> boolean(std::string_view key);
  ArgumentResult<std::int32_t> i32(std::string_view key);
  ArgumentResult<std::vector<std::string>> text_list(std::string_view key);
  // The bytes stay with the payload (or with this reader), never copied for the body.
  ArgumentResult<std::span<const std::uint8_t>> bytes(std::string_view key);
  // A missing key and null both give the absent map.
  ArgumentResult<dto::content::ContentDto> content(std::string_view key);
  ArgumentResult<dto::content::CreateNodeRequestDto> node_request(std::string_view key);
  // The core's end of the channel the page passed.
  ArgumentResult<std::shared_ptr<Channel>> channel(std::string_view key);

 private:
  // Checks that `key` of `kind` is the next argument of the command, and advances.
  ArgumentResult<void> expect(std::string_view key, dto::description::ParameterKind kind);
  // The value under the key, or the missing-key or bytes-payload failure.
  ArgumentResult<const gocompat::json::ScannedValue*> value(std::string_view key) const;
  std::string invalid(std::string_view key, std::string_view cause) const;

  const Call& call_;
  const dto::description::CommandSignature* signature_;
  std::size_t next_ = 0;
  // The byte lists read from a payload's tree; a list keeps each in place while more are read.
  std::list<std::vector<std::uint8_t>> bytes_read_;
};

}  // namespace commands

// Declares `name` as the value read by `read` (an ArgumentResult), or returns the read's failure
// from the enclosing body.
#define ORDELIN_ARG(name, read)                             \
  auto name##_read = (read);                                \
  if (!name##_read)                                         \
    return std::unexpected(std::move(name##_read.error())); \
  auto& name = *name##_read
