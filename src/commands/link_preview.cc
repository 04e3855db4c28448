/*
 * Reads the settings first, then passes the link with the e-mail and both tokens to the fetch, and
 * moves the result field by field into the DTO. Either failure ends the call with that error's
 * display text.
 */
#include "commands/link_preview.h"

#include <utility>

#include "settings/settings_store.h"

namespace commands::link_preview {

LinkPreviewDto preview_to_dto(linkpreview::LinkPreview preview) {
  // A kind other than Jira becomes Confluence, so a third LinkKind would need its own case here.
  return LinkPreviewDto{
      .kind = preview.kind == linkpreview::LinkKind::Jira
                  ? dto::atlassian::LinkPreviewKind::Jira
                  : dto::atlassian::LinkPreviewKind::Confluence,
      .title = std::move(preview.title),
      .subtitle = std::move(preview.subtitle),
      .status = std::move(preview.status),
      .issue_type = std::move(preview.issue_type),
      .url = std::move(preview.url),
  };
}

CommandResult<LinkPreviewDto> fetch_link_preview(const ::settings::SettingsLocation& location,
                                                 const linkpreview::Transport& transport,
                                                 std::string_view url) {
  const auto config = ::settings::read_config(location);
  if (!config)
    return std::unexpected(config.error().display());
  // Both tokens go along, because nothing here has yet looked at which service the link belongs
  // to.
  const linkpreview::Credentials credentials{
      .email = config->atlassian_email,
      .jira_token = config->atlassian_jira_token,
      .confluence_token = config->atlassian_confluence_token,
  };
  auto preview = linkpreview::fetch_preview(url, credentials, transport);
  if (!preview)
    return std::unexpected(preview.error().display());
  return preview_to_dto(std::move(*preview));
}

}  // namespace commands::link_preview
