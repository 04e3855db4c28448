#pragma once
// What a command body gives back: its value, or the display text of the failure the page's call
// rejects with; and the one conversion of a domain-service outcome into it.

#include <expected>
#include <string>
#include <utility>

#include "service/service_error.h"

namespace commands {

template <class T>
using CommandResult = std::expected<T, std::string>;

// Nothing, or the service error's display text.
inline CommandResult<void> from_service(const service::ServiceResult<void>& result) {
  if (!result)
    return std::unexpected(result.error().display());
  return {};
}

}  // namespace commands
