/*
 * Compares the request with six fixed names in turn, so "Wiki" or an empty request ends in the
 * quoted error.
 */
#include "dto/project_sections.h"

#include "json/text.h"

namespace dto::content {

std::expected<std::string, std::string> check_project_section(std::string_view requested) {
  for (std::string_view section : {"wiki", "meetings", "topics", "actors", "deadlines", "standups"})
    if (requested == section)
      return std::string(section);
  return std::unexpected("unknown project section " + gocompat::strings::quote(requested));
}

}  // namespace dto::content
