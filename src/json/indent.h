#pragma once
// Re-indentation of the writer's compact output into the stored file form:
// two spaces per level, one member or element per line, ": " after keys,
// empty containers kept as {} and [], string contents untouched, no line feed
// at the end. Pure; thread-safe.

#include <string>
#include <string_view>

namespace gocompat::json::ser {

// Returns the indented form of `compact`. Never fails.
// REQUIRES: `compact` is balanced compact JSON (the writer's output);
// whitespace outside strings would be copied like any other byte.
std::string indent(std::string_view compact);

// Appends indent(compact) to `out`.
void indent_into(std::string& out, std::string_view compact);

}  // namespace gocompat::json::ser
