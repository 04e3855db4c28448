#pragma once
// The message error of the domain rules and of the store's own messages.

#include <string>

namespace domain {

// One message text, shown exactly as held: displaying it adds nothing.
struct DomainError {
  std::string message;

  // Returns the message unchanged.
  const std::string& display() const noexcept { return message; }

  friend bool operator==(const DomainError&, const DomainError&) = default;
};

}  // namespace domain
