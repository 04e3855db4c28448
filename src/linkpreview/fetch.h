#pragma once
// The preview of a Jira issue or a Confluence page: the link recognised, its REST address asked
// over HTTPS with the user's credentials, the answer decoded. Nothing is kept between calls (no
// client, connection or answer); any number may run at once, each on its own thread, for up to
// the request's time limit.

#include <expected>
#include <string>
#include <string_view>

#include "linkpreview/https_get.h"
#include "linkpreview/link.h"
#include "linkpreview/preview_error.h"
#include "linkpreview/responses.h"

namespace linkpreview {

// The user's stored credentials, used as they are (an e-mail of blanks counts as given).
struct Credentials {
  std::string_view email;
  std::string_view jira_token;
  std::string_view confluence_token;
};

// What a card shows. Jira: title "{key}: {summary}" (the ": " also when either is empty),
// subtitle the project key, the status and issue type names. Confluence: the page title, the
// space name, empty status and issue type. Texts the answer lacks are empty.
struct LinkPreview {
  LinkKind kind = LinkKind::Jira;
  std::string title;
  std::string subtitle;
  std::string status;
  std::string issue_type;
  // The link exactly as the caller gave it, not the REST address.
  std::string url;

  friend bool operator==(const LinkPreview&, const LinkPreview&) = default;
};

// In this order, the first failure ending the call: the link must be recognised (before the
// credentials are looked at); the e-mail and the token of the link's kind must not be empty
// (the other kind's token is not looked at); one GET (https_get); 401 and 403 are Unauthorized,
// 404 NotFound, any other status from 300 on Status (after the whole body was read, which is
// then dropped undecoded); the body decoded by the link's kind, a failure being Parse.
std::expected<LinkPreview, PreviewError> fetch_preview(std::string_view link,
                                                       const Credentials& credentials,
                                                       const Transport& transport = {});

// The preview made from a decoded answer; `link` is kept as the url.
LinkPreview jira_preview(const JiraResponse& response, std::string_view link);
LinkPreview confluence_preview(const ConfluenceResponse& response, std::string_view link);

}  // namespace linkpreview
