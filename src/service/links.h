#pragma once
// Which links found in content may be handed to the desktop's opener: web links with a host, and
// mail links that do no more than fill in a draft. Pure; safe from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/service_error.h"

namespace service::files {

// Succeeds when `link` may be opened outside the app. Every refusal is
// ServiceError::Invalid "{reason}: {quoted link}" with one of the reasons "not a link",
// "not a web link", "not a plain mail link", "not a mail link",
// "a mail link may only fill in a draft, not {quoted key}" and
// "only web and mail links open outside the app". The link is not trimmed.
ServiceResult<void> check_link(std::string_view link);

// The refusal "{reason}: {quoted link}".
ServiceError mail_link_error(std::string_view link, std::string_view reason);

// The first pair whose key, lower-cased, is not one of to, cc, bcc, subject, body, in-reply-to.
std::optional<std::pair<std::string, std::string>> unknown_mail_field(
    const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace service::files
