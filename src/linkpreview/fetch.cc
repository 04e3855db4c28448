/*
 * Turns a link into a preview in one pass: recognise it, pick the token for its kind, make one
 * GET, sort the status, decode the body and map the fields. Each step returns at its first
 * failure, so an unrecognised link or missing credentials end the call before the network is used.
 */
#include "linkpreview/fetch.h"

#include <utility>

namespace linkpreview {
namespace {

// Wraps an error alternative of whichever type in PreviewError, so that each early return stays a
// single expression.
std::unexpected<PreviewError> fail(auto alternative) {
  return std::unexpected(PreviewError{std::move(alternative)});
}

}  // namespace

LinkPreview jira_preview(const JiraResponse& response, std::string_view link) {
  return LinkPreview{
      .kind = LinkKind::Jira,
      .title = response.key + ": " + response.fields.summary,
      .subtitle = response.fields.project.key,
      .status = response.fields.status.name,
      .issue_type = response.fields.issuetype.name,
      .url = std::string(link),
  };
}

LinkPreview confluence_preview(const ConfluenceResponse& response, std::string_view link) {
  return LinkPreview{
      .kind = LinkKind::Confluence,
      .title = response.title,
      .subtitle = response.space.name,
      .status = {},
      .issue_type = {},
      .url = std::string(link),
  };
}

std::expected<LinkPreview, PreviewError> fetch_preview(std::string_view link,
                                                       const Credentials& credentials,
                                                       const Transport& transport) {
  const std::optional<CloudLink> parsed = parse_link(link);
  if (!parsed)
    return fail(PreviewError::NotRecognized{});
  const std::string_view token =
      parsed->kind == LinkKind::Jira ? credentials.jira_token : credentials.confluence_token;
  if (credentials.email.empty() || token.empty())
    return fail(PreviewError::MissingCredentials{parsed->kind});

  auto answer = https_get(api_url(*parsed), {credentials.email, token}, transport);
  if (!answer)
    return fail(PreviewError::Http{std::move(answer.error())});
  // The status is looked at only once the whole answer is in, so a failure while reading the body
  // hides even a 404.
  const std::uint16_t status = answer->status;
  if (status == 401 || status == 403)
    return fail(PreviewError::Unauthorized{});
  if (status == 404)
    return fail(PreviewError::NotFound{});
  // Everything up to 299 goes on to the decoder. A 204 with an empty body therefore ends as a
  // Parse failure, not as a Status one.
  if (status > 299)
    return fail(PreviewError::Status{status});

  if (parsed->kind == LinkKind::Jira) {
    auto response = parse_jira_response(answer->body);
    if (!response)
      return fail(PreviewError::Parse{LinkKind::Jira, std::move(response.error())});
    return jira_preview(*response, link);
  }
  auto response = parse_confluence_response(answer->body);
  if (!response)
    return fail(PreviewError::Parse{LinkKind::Confluence, std::move(response.error())});
  return confluence_preview(*response, link);
}

}  // namespace linkpreview
