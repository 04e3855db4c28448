#pragma once
// The error of a preview fetch, with the texts users read. The texts never hold a credential:
// the only address any of them names is the REST address, which holds none.

#include <cstdint>
#include <string>
#include <variant>

#include "json/error.h"
#include "linkpreview/link.h"

namespace linkpreview {

// How a request failed before its status could be mapped. Display texts, with " for url
// ({url})" after the first three when the failure came before the answer arrived:
//   Builder  "builder error"             the request could not be set up
//   Sending  "error sending request"     no answer: no connection, TLS refused, the time limit
//   Body     "request or response body error"
//                                        the answer's body could not be read whole: the
//                                        connection dropped, the time limit ran out, or the
//                                        body passed its size limit
struct HttpFailure {
  enum class Kind : std::uint8_t { Builder, Sending, Body };
  Kind kind = Kind::Sending;
  // The REST address, or empty when the failure carries none.
  std::string url;

  friend bool operator==(const HttpFailure&, const HttpFailure&) = default;
};

std::string display(const HttpFailure& failure);

// One failed fetch. The alternatives and their display texts:
//   NotRecognized       "not a recognized Confluence or Jira link"
//   MissingCredentials  "Jira credentials not configured — add your email and Jira API token in
//                       Settings" (Confluence alike, with Confluence for Jira)
//   Unauthorized        "authentication failed — check your Atlassian email and API token in
//                       Settings"   (status 401 and 403)
//   NotFound            "not found — check the link and your account's access"   (status 404)
//   Status              "Atlassian API returned status {code}"   (any other status from 300 on,
//                       a redirect included: none is followed)
//   Http                the failure's text
//   Parse               "parse Jira response: {JsonError text}" (or Confluence)
struct PreviewError {
  struct NotRecognized {};
  struct MissingCredentials {
    LinkKind kind;
  };
  struct Unauthorized {};
  struct NotFound {};
  struct Status {
    std::uint16_t code;
  };
  struct Http {
    HttpFailure failure;
  };
  struct Parse {
    LinkKind kind;
    gocompat::json::JsonError error;
  };

  std::variant<NotRecognized, MissingCredentials, Unauthorized, NotFound, Status, Http, Parse>
      value;

  std::string display() const;
};

}  // namespace linkpreview
