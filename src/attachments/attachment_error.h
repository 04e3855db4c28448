#pragma once
// The error of every attachment-store operation, with the texts users read.

#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "json/error.h"

namespace attachments {

// One failure of the attachment store. The alternatives and their display texts:
//   NotFound    the message itself ("attachment \"x\" not found", ...)
//   CreateRoot  "attachments: create root {quoted root}: {system error text}"
//   ReadRoot    "attachments: read root: {system error text}"
//   Io          "{path}: {system error text}"
//   Decode      "{path}: {JsonError text}" for a file being read
//   Encode      "{path}: {JsonError text}" for a file being written
//   NewId       the id generator's own message, when no new id could be made
// A path that is not valid UTF-8 shows each invalid part as U+FFFD. Owns what it carries.
struct AttachmentError {
  struct NotFound {
    std::string message;
  };
  struct CreateRoot {
    std::string root;
    std::error_code error;
  };
  struct ReadRoot {
    std::error_code error;
  };
  struct Io {
    std::string path;
    std::error_code error;
  };
  struct Decode {
    std::string path;
    gocompat::json::JsonError error;
  };
  struct Encode {
    std::string path;
    gocompat::json::JsonError error;
  };

  struct NewId {
    std::string message;
  };

  using Variant = std::variant<NotFound, CreateRoot, ReadRoot, Io, Decode, Encode, NewId>;

  template <class Alternative>
  requires std::is_constructible_v<Variant, Alternative&&> AttachmentError(
      Alternative&& alternative)  // NOLINT(google-explicit-constructor)
      : value(std::forward<Alternative>(alternative)) {}

  template <class Alternative>
  bool is() const {
    return std::holds_alternative<Alternative>(value);
  }
  template <class Alternative>
  const Alternative* get_if() const {
    return std::get_if<Alternative>(&value);
  }

  // The text shown to the user (see the table above).
  std::string display() const;

  Variant value;
};

template <class T>
using AttachmentResult = std::expected<T, AttachmentError>;

// "attachment {quoted id} not found"
AttachmentError attachment_not_found(std::string_view id);
// "attachment {quoted id} not found in project {quoted project id}"
AttachmentError attachment_not_found_in_project(std::string_view id, std::string_view project_id);
// "attachment {quoted id} not found in any project"
AttachmentError attachment_not_found_anywhere(std::string_view id);
// "project {quoted project id} not found": an upload into a project id that cannot name a folder.
AttachmentError project_not_found(std::string_view project_id);

}  // namespace attachments
