#pragma once
// Which pasted links can be previewed: a Jira issue or a Confluence page on a site of the cloud
// service, and the REST address its preview is fetched from. Pure functions without state; safe
// from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace linkpreview {

enum class LinkKind : std::uint8_t { Jira, Confluence };

// "jira" or "confluence": the preview's type word.
std::string_view kind_word(LinkKind kind) noexcept;

// The cloud service's public domain; every site is one label in front of it.
inline constexpr std::string_view kCloudDomain = "atlassian.net";

// A recognised link: the site label and the issue key or page id, exactly as they stood in it.
struct CloudLink {
  std::string site;
  std::string id;
  LinkKind kind = LinkKind::Jira;

  friend bool operator==(const CloudLink&, const CloudLink&) = default;
};

// The link `text` begins with, or nothing. Recognised, from the first character on, without
// trimming, decoding or case folding (whatever follows the id is ignored):
//   Confluence  http[s]://{site}.{domain}/wiki/spaces/{space}/pages/{digits}
//   Jira        http[s]://{site}.{domain}/browse/{A-Z}{A-Z0-9}*-{digits}
// where {site} is one or more ASCII letters, digits or "-" and {space} any characters but "/".
// The id is taken greedily: PROJ-42abc gives PROJ-42.
std::optional<CloudLink> parse_link(std::string_view text);

// "https://{site}.{domain}" (also for a link that used plain http) followed by
//   Jira        "/rest/api/3/issue/{id}?fields=summary,status,issuetype,project"
//   Confluence  "/wiki/rest/api/content/{id}?expand=space"
// Site and id go in unescaped: parse_link lets through only letters, digits and "-".
std::string api_url(const CloudLink& link);

}  // namespace linkpreview
