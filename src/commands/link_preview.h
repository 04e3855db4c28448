#pragma once
// The body of the link-preview command: the stored credentials read afresh and the preview of a
// Jira issue or a Confluence page fetched with them. Writes nothing and keeps nothing between
// calls; any number may run at once, from any thread.

#include <string_view>

#include "commands/command_result.h"
#include "dto/link_preview_record.h"
#include "linkpreview/fetch.h"
#include "settings/settings_location.h"

namespace commands::link_preview {

using dto::atlassian::LinkPreviewDto;

LinkPreviewDto preview_to_dto(linkpreview::LinkPreview preview);

// Reads the settings file without the lock and without normalising it (a failure answers the
// settings error's text, whatever the link), then fetches the preview of `url` through
// `transport` with the stored e-mail and tokens; the preview, or the fetch error's text.
CommandResult<LinkPreviewDto> fetch_link_preview(const ::settings::SettingsLocation& location,
                                                 const linkpreview::Transport& transport,
                                                 std::string_view url);

}  // namespace commands::link_preview
