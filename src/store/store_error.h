#pragma once
// The error of every record-store operation, with the texts users read.

#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "json/error.h"
#include "store/domain_error.h"

namespace store {

// The text of StoreError::TooDeep; it names the reader's limit, gocompat::json::kMaxNesting.
inline constexpr std::string_view kRecordTooDeepText =
    "content is nested too deeply: a record holds at most 10000 levels";

// One failure of the record store. The alternatives and their display texts:
//   NotFound       "not found"
//   AlreadyExists  "already exists"
//   Other          the domain message itself
//   Io             "{path}: {system error text}"
//   Decode         "{path}: {JsonError text}" for a file being read
//   Encode         "{path}: {JsonError text}" for a record being written
//   TooDeep        kRecordTooDeepText, for a record nesting deeper than the reader takes
// A path that is not valid UTF-8 shows each invalid part as U+FFFD. The error
// owns what it carries and may be moved between threads.
struct StoreError {
  struct NotFound {};
  struct AlreadyExists {};
  struct Other {
    domain::DomainError error;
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
  // Refused before anything is written: the record could not be read back.
  struct TooDeep {};

  using Variant = std::variant<NotFound, AlreadyExists, Other, Io, Decode, Encode, TooDeep>;

  // Implicit from every alternative, so that `std::unexpected(StoreError::NotFound{})`
  // converts to any StoreResult.
  template <class Alternative>
  requires std::is_constructible_v<Variant, Alternative&&> StoreError(
      Alternative&& alternative)  // NOLINT(google-explicit-constructor)
      : value(std::forward<Alternative>(alternative)) {}

  // Whether this error is the given alternative, e.g. `error.is<StoreError::NotFound>()`.
  template <class Alternative>
  bool is() const {
    return std::holds_alternative<Alternative>(value);
  }

  // The alternative, or null when the error is another one.
  template <class Alternative>
  const Alternative* get_if() const {
    return std::get_if<Alternative>(&value);
  }

  // The text shown to the user (see the table above).
  std::string display() const;

  Variant value;
};

template <class T>
using StoreResult = std::expected<T, StoreError>;

// Shorthands for the failures the store reports most.
inline std::unexpected<StoreError> not_found() {
  return std::unexpected<StoreError>(StoreError::NotFound{});
}
inline std::unexpected<StoreError> io_error(std::string path, std::error_code error) {
  return std::unexpected<StoreError>(StoreError::Io{std::move(path), error});
}

}  // namespace store
