#pragma once
// The error of every settings-store operation, with the texts users read.

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "json/error.h"

namespace settings {

// One failure of the settings store. The alternatives and their display texts:
//   Io       "{verb} {path}: {system error text}", a system error shown with its number:
//            "reading /x/settings.json: Is a directory (os error 21)"
//   Parse    "{path}: {JsonError text}"
//   Encode   "encoding settings: {JsonError text}"
//   Message  the text itself
//   Persist  "persisting defaults: {inner error's text}"
// Paths are shown with every part that is not valid UTF-8 as U+FFFD. Copyable
// and safe to move between threads.
struct SettingsError {
  struct Io {
    // One of "reading", "creating", "creating a temporary file in", "writing",
    // "replacing". REQUIRES: static storage.
    std::string_view verb;
    std::string path;
    std::error_code error;
  };
  struct Parse {
    std::string path;
    gocompat::json::JsonError error;
  };
  struct Encode {
    gocompat::json::JsonError error;
  };
  struct Message {
    std::string text;
  };
  struct Persist {
    std::shared_ptr<const SettingsError> error;  // never null
  };

  using Variant = std::variant<Io, Parse, Encode, Message, Persist>;

  template <class Alternative>
  requires std::is_constructible_v<Variant, Alternative&&> SettingsError(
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
using SettingsResult = std::expected<T, SettingsError>;

// SettingsError::Io with a copy of the path, the verb and the error.
// REQUIRES: `verb` refers to static storage.
SettingsError io_error_at(std::string_view path, std::string_view verb, std::error_code error);

// SettingsError::Persist holding `inner`.
SettingsError persist_error(SettingsError inner);

// The error of a save that found all its temporary names taken: the
// already-exists kind with the text "no free temporary file name".
std::error_code no_free_temporary_name();

}  // namespace settings
