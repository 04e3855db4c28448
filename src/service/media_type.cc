/*
 * Looks an extension up in the MIME table and falls back to a generic binary type.
 */
#include "service/media_type.h"

#include "json/media_type.h"

namespace service::attachments {

std::string mime_type_for(std::string_view extension) {
  return gocompat::mime::type_by_extension(extension).value_or("application/octet-stream");
}

}  // namespace service::attachments
