#pragma once
// The preview of a Jira issue or a Confluence page, as fetch_link_preview answers it. This record
// is the one place where the preview's JSON form is written.

#include <cstdint>
#include <string>
#include <string_view>

namespace dto::atlassian {

enum class LinkPreviewKind : std::uint8_t { Jira, Confluence };

// "jira" or "confluence".
std::string_view kind_word(LinkPreviewKind kind) noexcept;

// Keys: type (the kind's word), title, subtitle, status and issueType (each left out when
// empty), url.
struct LinkPreviewDto {
  LinkPreviewKind kind = LinkPreviewKind::Jira;
  std::string title{};
  std::string subtitle{};
  std::string status{};
  std::string issue_type{};
  std::string url{};

  // The whole answer text. Never fails.
  std::string to_json() const;
};

}  // namespace dto::atlassian
