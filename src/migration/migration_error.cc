#include "migration/migration_error.h"

#include <utility>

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

struct ShowCause {
  std::string operator()(const MigrationError::Io& io) const {
    std::string text = io.error.message();
    if (io.error.category() == std::system_category() ||
        io.error.category() == std::generic_category())
      text += " (os error " + std::to_string(io.error.value()) + ")";
    return text;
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
