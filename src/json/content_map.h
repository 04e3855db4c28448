#pragma once
// ContentMap: the optional map of free values of a node's content and an actor's attributes.

#include <optional>

#include "json/go_any.h"

namespace gocompat::json {

// Absent and empty are different values: absent is written as null, empty as {}.
using ContentMap = std::optional<GoAnyMap>;

}  // namespace gocompat::json
