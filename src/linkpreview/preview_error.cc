/*
 * Turns a failed preview fetch into the text a user reads. The member display visits the variant
 * and returns a fixed sentence, one completed from the stored status or link kind, or, for Http,
 * whatever the free display makes of the HttpFailure. Both build a new string from the stored
 * value and change nothing.
 */
#include "linkpreview/preview_error.h"

#include <type_traits>

namespace linkpreview {

std::string display(const HttpFailure& failure) {
  // The switch has no default, so a compiler that warns about unhandled enumerators points here
  // when a Kind is added; without a case of its own, text stays empty.
  std::string text;
  switch (failure.kind) {
    case HttpFailure::Kind::Builder:
      text = "builder error";
      break;
    case HttpFailure::Kind::Sending:
      text = "error sending request";
      break;
    case HttpFailure::Kind::Body:
      text = "request or response body error";
      break;
  }
  // An empty url adds nothing: Sending then reads just "error sending request".
  if (!failure.url.empty()) {
    text += " for url (";
    text += failure.url;
    text += ')';
  }
  return text;
}

std::string PreviewError::display() const {
  return std::visit(
      [](const auto& error) -> std::string {
        using E = std::decay_t<decltype(error)>;
        if constexpr (std::is_same_v<E, NotRecognized>) {
          return "not a recognized Confluence or Jira link";
        } else if constexpr (std::is_same_v<E, MissingCredentials>) {
          return error.kind == LinkKind::Jira
                     ? "Jira credentials not configured — add your email and Jira API token in "
                       "Settings"
                     : "Confluence credentials not configured — add your email and Confluence "
                       "API token in Settings";
        } else if constexpr (std::is_same_v<E, Unauthorized>) {
          return "authentication failed — check your Atlassian email and API token in Settings";
        } else if constexpr (std::is_same_v<E, NotFound>) {
          return "not found — check the link and your account's access";
        } else if constexpr (std::is_same_v<E, Status>) {
          return "Atlassian API returned status " + std::to_string(error.code);
        } else if constexpr (std::is_same_v<E, Http>) {
          // The qualification is needed: inside the member function a bare display finds the
          // member, which takes no argument.
          return linkpreview::display(error.failure);
        } else {
          // Parse lands here as the one alternative left. A new alternative without its own branch
          // would too, and would compile if it had a fitting kind and error.
          return std::string(error.kind == LinkKind::Jira ? "parse Jira response: "
                                                          : "parse Confluence response: ") +
                 gocompat::json::to_string(error.error);
        }
      },
      value);
}

}  // namespace linkpreview
