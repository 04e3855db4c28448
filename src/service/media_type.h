#pragma once
// The media type under which a file is stored or shown.

#include <string>
#include <string_view>

namespace service::attachments {

// The media type the table gives for `extension` (leading full stop included, looked up as
// written, then lower-cased), or "application/octet-stream" when it has none. Thread-safe.
std::string mime_type_for(std::string_view extension);

}  // namespace service::attachments
