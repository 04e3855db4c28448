#pragma once
// The error of all file work of the migration and backup code. It always carries the path of
// the file or folder concerned; its text is that path, ": " and the cause.

#include <string>
#include <system_error>
#include <variant>

#include "json/error.h"

namespace migration {

struct MigrationError {
  struct Io {
    std::error_code error;
  };
  // A dialect error met while reading a file.
  struct Decode {
    gocompat::json::JsonError error;
  };
  // A dialect error met while writing a file.
  struct Encode {
    gocompat::json::JsonError error;
  };
  // A fixed text of the migration itself, such as "the file holds null".
  struct Text {
    std::string message;
  };
  using Cause = std::variant<Io, Decode, Encode, Text>;

  std::string path;
  Cause cause;

  static MigrationError io(std::string path, std::error_code error);
  static MigrationError decode(std::string path, gocompat::json::JsonError error);
  static MigrationError encode(std::string path, gocompat::json::JsonError error);
  static MigrationError text(std::string path, std::string message);

  template <class Kind>
  bool is() const {
    return std::holds_alternative<Kind>(cause);
  }

  // "{path}: {cause}", where a system error shows as its message, " (os error ", its number
  // and ")", and a dialect error as its display text.
  std::string display() const;
};

}  // namespace migration
