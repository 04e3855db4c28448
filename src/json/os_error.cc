/*
 * Builds the text of an error code, adding the number only where the category marks it as the
 * system's.
 */
#include "json/os_error.h"

namespace gocompat::strings {

std::string os_error_text(std::error_code error) {
  std::string text = error.message();
  if (error.category() == std::system_category() || error.category() == std::generic_category()) {
    text += " (os error ";
    text += std::to_string(error.value());
    text += ')';
  }
  return text;
}

}  // namespace gocompat::strings
