/*
 * Turns a StoreError into the text users read by visiting its variant, with one helper joining
 * path and message for the failures that carry a path.
 */
#include "store/store_error.h"

#include "json/scanner.h"
#include "json/text.h"

namespace store {

// The limit stands as digits inside a string constant, so a changed kMaxNesting stops the build
// here until the text is changed with it.
static_assert(gocompat::json::kMaxNesting == 10000, "kRecordTooDeepText names the limit");

namespace {

// The path is repaired to valid UTF-8; the text is appended byte for byte.
std::string path_and_text(const std::string& path, const std::string& text) {
  std::string out = gocompat::strings::to_valid_utf8(path);
  out += ": ";
  out += text;
  return out;
}

}  // namespace

std::string StoreError::display() const {
  struct Show {
    std::string operator()(const NotFound&) const { return "not found"; }
    std::string operator()(const AlreadyExists&) const { return "already exists"; }
    std::string operator()(const Other& e) const { return e.error.message; }
    std::string operator()(const Io& e) const { return path_and_text(e.path, e.error.message()); }
    std::string operator()(const Decode& e) const {
      return path_and_text(e.path, gocompat::json::to_string(e.error));
    }
    std::string operator()(const Encode& e) const {
      return path_and_text(e.path, gocompat::json::to_string(e.error));
    }
    std::string operator()(const TooDeep&) const { return std::string(kRecordTooDeepText); }
  };
  // Show has no catch-all overload, so an alternative added to Variant without a text of its own
  // fails to compile here.
  return std::visit(Show{}, value);
}

}  // namespace store
