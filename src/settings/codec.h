#pragma once
// The settings file's byte form: the record written in the data files'
// dialect (compact, then indented two spaces, no final line feed) and read
// back by the dialect's two-run reading, with its key matching, repeated keys
// and error texts. The two token fields travel protected in the file.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "json/decode.h"
#include "json/error.h"
#include "json/writer.h"
#include "settings/config.h"
#include "settings/token_protection.h"

namespace settings::codec {

// A stored token that could not be turned back into the plain token; the
// field reads as empty. Never holds the token in the clear.
struct TokenProblem {
  std::string_view field;  // "atlassianJiraToken" or "atlassianConfluenceToken"
  std::string reason;
  std::string stored;  // the field's text as stored: the protected form
};

// The stored (protected) texts of tokens that could not be opened, written
// back unchanged by a save whose record leaves that token empty, so that a
// missing key loses no token: it opens again once the key is back. Empty: none.
struct KeptTokens {
  std::string jira;
  std::string confluence;

  // The stored texts of `problems`, by field.
  static KeptTokens of(const std::vector<TokenProblem>& problems);
};

// What the building run needs beyond the bytes: the cipher that opens
// protected tokens (none: every protected token is a problem) and where the
// problems go (none: dropped).
struct ReadContext {
  const TokenCipher* cipher = nullptr;
  std::vector<TokenProblem>* problems = nullptr;
};

// The whole settings file for `config`: every key always written, in
// declaration order, the non-empty tokens replaced by their protected form.
// Fails with JsonError::Custom naming the token's field and the reason when a
// token cannot be protected (a token is never written plain). The calling
// thread's writer flag is restored on every way out. An empty token with a
// kept stored text is written as that text. Thread-safe.
std::expected<std::string, gocompat::json::JsonError> encode_config(const Config& config,
                                                                    const TokenCipher& cipher,
                                                                    const KeptTokens& kept = {});

// Appends the compact form of `config` to `out`, tokens protected.
gocompat::json::ser::WriteResult serialize_config(const Config& config, const TokenCipher& cipher,
                                                  std::string& out, const KeptTokens& kept = {});

// The record of the whole file's bytes (nothing stripped, no byte-order mark
// skipped), or the dialect's first error; never a record filled in part.
// Protected tokens are opened in the building run; one that does not open
// reads as empty and is reported to context.problems. Thread-safe.
std::expected<Config, gocompat::json::JsonError> parse_config(std::string_view bytes,
                                                              ReadContext context = {});

// The record readers over every value the document gives for the record, in
// document order, with the run marker.
std::expected<Config, gocompat::json::JsonError> decode_config(
    const gocompat::json::de::History& history, ReadContext context);
std::expected<OverviewFilters, gocompat::json::JsonError> decode_overview_filters(
    const gocompat::json::de::History& history);
std::expected<DueWindows, gocompat::json::JsonError> decode_due_windows(
    const gocompat::json::de::History& history);

}  // namespace settings::codec
