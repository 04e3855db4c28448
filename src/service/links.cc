/*
 * Decides whether a link may leave the app by parsing it and branching on its scheme. Web links
 * need only a host; mail links must pass a check on the raw text and then one on each query key.
 * Every refusal is built by one helper, so all of them quote the link.
 */
#include "service/links.h"

#include "json/text.h"
#include "json/url.h"

namespace service::files {
namespace {

constexpr std::string_view kMailFields[] = {"to", "cc", "bcc", "subject", "body", "in-reply-to"};

}  // namespace

ServiceError mail_link_error(std::string_view link, std::string_view reason) {
  return ServiceError::Invalid{std::string(reason) + ": " + gocompat::strings::quote(link)};
}

std::optional<std::pair<std::string, std::string>> unknown_mail_field(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
  for (const auto& pair : pairs) {
    std::string key = gocompat::strings::to_lower(pair.first);
    bool allowed = false;
    for (std::string_view field : kMailFields)
      allowed = allowed || key == field;
    // Returned with its original spelling, so a refusal shows "Attach" and not "attach".
    if (!allowed)
      return pair;
  }
  return std::nullopt;
}

ServiceResult<void> check_link(std::string_view link) {
  auto refuse = [&](std::string_view reason) -> ServiceResult<void> {
    return std::unexpected(mail_link_error(link, reason));
  };
  auto url = gocompat::url::parse(link);
  if (!url)
    return refuse("not a link");
  if (url->scheme == "http" || url->scheme == "https") {
    if (url->host.empty())
      return refuse("not a web link");
    return {};
  }
  // Text without a scheme, such as "word" or an empty link, also ends here.
  if (url->scheme != "mailto")
    return refuse("only web and mail links open outside the app");

  // Escapes, fragments and encoded words could smuggle in more than a draft.
  if (link.find_first_of("#%") != std::string_view::npos ||
      link.find("=?") != std::string_view::npos)
    return refuse("not a plain mail link");
  // A query that cannot be split into pairs, such as "subject=a;b", is refused before any key is
  // looked at.
  auto pairs = gocompat::url::parse_query(url->raw_query);
  if (!pairs)
    return refuse("not a mail link");
  if (auto unknown = unknown_mail_field(*pairs))
    return refuse("a mail link may only fill in a draft, not " +
                  gocompat::strings::quote(unknown->first));
  return {};
}

}  // namespace service::files
