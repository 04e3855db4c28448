/*
 * Turns a failure of the attachment store into the text a user reads, and builds the not-found
 * failures. The four builders at the end put a finished sentence into NotFound, which display
 * hands back unchanged, as it does with NewId. The other alternatives keep their path, root or
 * error apart and are worded only when display is called.
 */
#include "attachments/attachment_error.h"

#include "json/text.h"

namespace attachments {
namespace {

// Only the path is repaired; the text after the colon is appended as it comes.
std::string path_and_text(const std::string& path, const std::string& text) {
  std::string out = gocompat::strings::to_valid_utf8(path);
  out += ": ";
  out += text;
  return out;
}

}  // namespace

std::string AttachmentError::display() const {
  // std::visit needs an overload for every alternative of the variant, so a new kind of failure
  // does not compile until it has its text here.
  struct Show {
    std::string operator()(const NotFound& e) const { return e.message; }
    std::string operator()(const CreateRoot& e) const {
      return "attachments: create root " + gocompat::strings::quote(e.root) + ": " +
             e.error.message();
    }
    std::string operator()(const ReadRoot& e) const {
      return "attachments: read root: " + e.error.message();
    }
    std::string operator()(const Io& e) const { return path_and_text(e.path, e.error.message()); }
    std::string operator()(const Decode& e) const {
      return path_and_text(e.path, gocompat::json::to_string(e.error));
    }
    std::string operator()(const Encode& e) const {
      return path_and_text(e.path, gocompat::json::to_string(e.error));
    }
    std::string operator()(const NewId& e) const { return e.message; }
  };
  return std::visit(Show{}, value);
}

// The returned NotFound becomes an AttachmentError through that struct's implicit constructor
// template.
AttachmentError attachment_not_found(std::string_view id) {
  return AttachmentError::NotFound{"attachment " + gocompat::strings::quote(id) + " not found"};
}

AttachmentError attachment_not_found_in_project(std::string_view id, std::string_view project_id) {
  return AttachmentError::NotFound{"attachment " + gocompat::strings::quote(id) +
                                   " not found in project " + gocompat::strings::quote(project_id)};
}

AttachmentError attachment_not_found_anywhere(std::string_view id) {
  return AttachmentError::NotFound{"attachment " + gocompat::strings::quote(id) +
                                   " not found in any project"};
}

AttachmentError project_not_found(std::string_view project_id) {
  return AttachmentError::NotFound{"project " + gocompat::strings::quote(project_id) +
                                   " not found"};
}

}  // namespace attachments
