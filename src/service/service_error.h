#pragma once
// The error of every domain-service operation, with the texts users read.

#include <expected>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "service/context_type.h"
#include "store/domain_error.h"
#include "store/store_error.h"

namespace service {

// One failure of a service operation. The alternatives and their display texts:
//   Invalid   the rule's message itself ("title cannot be empty")
//   NullNode  "the nodes of {context word} {context id} hold a null entry"
//   Store     the store error's own text, passed on without context or ids
//   Io        "{path}: {system error text}" for a file the service reads itself
// The error owns what it carries and may be moved between threads.
struct ServiceError {
  struct Invalid {
    std::string message;
  };
  struct NullNode {
    ContextType context_type;
    std::string context_id;
  };
  struct Store {
    store::StoreError error;
  };
  struct Io {
    std::string path;
    std::error_code error;
  };

  using Variant = std::variant<Invalid, NullNode, Store, Io>;

  template <class Alternative>
  requires std::is_constructible_v<Variant, Alternative&&> ServiceError(
      Alternative&& alternative)  // NOLINT(google-explicit-constructor)
      : value(std::forward<Alternative>(alternative)) {}

  // A store error becomes Store holding it unchanged.
  ServiceError(store::StoreError error)  // NOLINT(google-explicit-constructor)
      : value(Store{std::move(error)}) {}

  // A domain rule's error met by a service becomes Invalid with its message.
  ServiceError(domain::DomainError error)  // NOLINT(google-explicit-constructor)
      : value(Invalid{std::move(error.message)}) {}

  template <class Alternative>
  bool is() const {
    return std::holds_alternative<Alternative>(value);
  }

  template <class Alternative>
  const Alternative* get_if() const {
    return std::get_if<Alternative>(&value);
  }

  // True for a Store error that is the store's NotFound.
  bool is_not_found() const;

  // The text shown to the user (see the table above).
  std::string display() const;

  Variant value;
};

template <class T>
using ServiceResult = std::expected<T, ServiceError>;

// Shorthands for the failures the rules report most.
inline std::unexpected<ServiceError> invalid(std::string message) {
  return std::unexpected<ServiceError>(ServiceError::Invalid{std::move(message)});
}
inline std::unexpected<ServiceError> store_failure(store::StoreError error) {
  return std::unexpected<ServiceError>(ServiceError::Store{std::move(error)});
}
inline std::unexpected<ServiceError> not_found() {
  return store_failure(store::StoreError::NotFound{});
}

// A repository's result as a service result, its error passed on unchanged.
template <class T>
ServiceResult<T> from_store(store::StoreResult<T> result) {
  if (!result)
    return store_failure(std::move(result.error()));
  if constexpr (std::is_void_v<T>)
    return {};
  else
    return std::move(*result);
}

}  // namespace service
