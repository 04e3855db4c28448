#pragma once
// The answers of the two REST endpoints, decoded into the few texts a preview shows. Decoding
// follows the dialect's record rules: keys match a field exactly or else by their case fold
// (the first field in declaration order wins a tie), unknown keys are ignored whatever they
// hold, nulls are skipped, a text is the last non-null value given for it, and the objects given
// for one record field (a key repeated or in another case) merge. Every field is optional: one
// that the answer lacks is empty. Pure functions; safe from any thread.

#include <expected>
#include <string>
#include <string_view>

#include "json/error.h"

namespace linkpreview {

// A status, an issue type or a space.
struct Named {
  std::string name;  // "name"

  friend bool operator==(const Named&, const Named&) = default;
};

// A project.
struct Keyed {
  std::string key;  // "key"

  friend bool operator==(const Keyed&, const Keyed&) = default;
};

struct JiraFields {
  std::string summary;  // "summary"
  Named status;         // "status"
  Named issuetype;      // "issuetype"
  Keyed project;        // "project"

  friend bool operator==(const JiraFields&, const JiraFields&) = default;
};

// The whole answer of the issue endpoint.
struct JiraResponse {
  std::string key;    // "key"
  JiraFields fields;  // "fields"

  friend bool operator==(const JiraResponse&, const JiraResponse&) = default;
};

// The whole answer of the content endpoint.
struct ConfluenceResponse {
  std::string title;  // "title"
  Named space;        // "space"

  friend bool operator==(const ConfluenceResponse&, const ConfluenceResponse&) = default;
};

// The body decoded, or the first error met: the scanner's syntax error or its nesting limit for
// a body that is not one JSON value (an empty body, an HTML page), else JsonError::Type
// ("cannot read {found} into struct" or "... into string") for a value of the wrong kind, also
// when a later repetition of the key would do. Errors are met field by field in the order the
// keys first appear, nested records first.
std::expected<JiraResponse, gocompat::json::JsonError> parse_jira_response(std::string_view body);
std::expected<ConfluenceResponse, gocompat::json::JsonError> parse_confluence_response(
    std::string_view body);

}  // namespace linkpreview
