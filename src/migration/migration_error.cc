/*
 * Builds the errors of the migration's file work and turns them into text. The factories pair a
 * path with one kind of cause, so callers need not name the variant's types, and display() picks
 * the wording by that kind.
 */
#include "migration/migration_error.h"

#include <utility>

#include "json/os_error.h"

namespace migration {

MigrationError MigrationError::io(std::string path, std::error_code error) {
  return {std::move(path), Io{error}};
}
MigrationError MigrationError::decode(std::string path, gocompat::json::JsonError error) {
  return {std::move(path), Decode{std::move(error)}};
}
MigrationError MigrationError::encode(std::string path, gocompat::json::JsonError error) {
  return {std::move(path), Encode{std::move(error)}};
}
MigrationError MigrationError::text(std::string path, std::string message) {
  return {std::move(path), Text{std::move(message)}};
}

namespace {

// One overload for each kind in MigrationError::Cause; a kind added there without an overload here
// stops the build at std::visit.
struct ShowCause {
  std::string operator()(const MigrationError::Io& io) const {
    return gocompat::strings::os_error_text(io.error);
  }
  std::string operator()(const MigrationError::Decode& d) const {
    return gocompat::json::to_string(d.error);
  }
  std::string operator()(const MigrationError::Encode& e) const {
    return gocompat::json::to_string(e.error);
  }
  std::string operator()(const MigrationError::Text& t) const { return t.message; }
};

}  // namespace

std::string MigrationError::display() const {
  return path + ": " + std::visit(ShowCause{}, cause);
}

}  // namespace migration
