/*
 * Turns the settings record into JSON text and back. One field table per record type drives both
 * directions, and the two token fields plug into the same table with their own decode and encode
 * steps. Reading scans the bytes into a tree and runs the table over it twice, first to check and
 * then to build; only the second run opens tokens. Writing makes the compact form first and
 * indents it afterwards. Sealed texts that would not open travel from a read's problem list
 * through KeptTokens into a later write.
 */
#include "settings/codec.h"

#include <string>
#include <utility>

#include "json/indent.h"
#include "json/scanner.h"
#include "store/codec/field_writer.h"
#include "store/codec/record_codec.h"
#include "store/codec/value_decoders.h"

namespace settings::codec {
namespace {

using gocompat::json::JsonError;
using gocompat::json::de::DecodePass;
using gocompat::json::de::History;
namespace ser = gocompat::json::ser;
using store::codec::Field;
using store::codec::FieldKey;
using store::codec::RecordCodec;
using store::codec::field::encode_int;
using store::codec::field::encode_string;
using store::codec::value::decode_int;
using store::codec::value::decode_string;

// What writing needs beyond the record.
struct WriteContext {
  // Both pointers are borrowed from the caller's references for the length of one encode call, so
  // they are never null here.
  const TokenCipher* cipher;
  const KeptTokens* kept;
};

// A token field: a text, opened in the building run when it is protected, and written
// protected (or as the kept stored text when it is empty and one is kept).
template <FieldKey Key, std::string Config::*Member, std::string KeptTokens::*Kept>
struct TokenField {
  static constexpr std::string_view key = Key.view();

  template <class Context>
  static std::expected<void, JsonError> decode(const History& history, Config& config,
                                               const Context& context) {
    auto stored = decode_string(history);
    if (!stored) {
      return std::unexpected(std::move(stored.error()));
    }
    config.*Member = std::move(*stored);
    // In the checking run the protected text simply stays in the field, as parse_config throws
    // that record away. Opening it in both runs would report each problem twice. A token stored
    // without protection is taken as it is.
    if (history.pass != DecodePass::Building || !is_protected_token(config.*Member)) {
      return {};
    }
    // A missing cipher is turned into an ordinary failure with a reason, so it takes the same path
    // as a token that does not open.
    std::expected<std::string, std::string> plain =
        context.cipher == nullptr ? std::unexpected(std::string("no key is at hand to open it"))
                                  : unprotect_token(*context.cipher, config.*Member);
    if (plain) {
      config.*Member = std::move(*plain);
      return {};
    }
    if (context.problems != nullptr) {
      context.problems->push_back(
          TokenProblem{key, std::move(plain.error()), std::move(config.*Member)});
    }
    // Needed in both cases: after the move above the string's content is unspecified, and without
    // a problem list it still holds the protected text. The read then goes on, so one unopened
    // token does not cost the user the other settings.
    config.*Member = std::string();
    return {};
  }

  template <class Context>
  static ser::WriteResult encode(ser::Compound& state, const Config& config,
                                 const Context& context) {
    return ser::write_field(state, key, [&](std::string& out) -> ser::WriteResult {
      const std::string& token = config.*Member;
      const std::string& kept = context.kept->*Kept;
      // A token entered since the read wins over the kept text. The kept text is already
      // protected, so it is written as it stands; sealing it again would make it open to the
      // sealed form instead of the token.
      if (token.empty() && !kept.empty()) {
        ser::serialize_str(out, kept);
        return {};
      }
      auto stored = protect_token(*context.cipher, token);
      if (!stored) {
        // The message carries the key and the cipher's reason, never the token itself.
        return std::unexpected(
            JsonError::custom("protecting " + std::string(key) + ": " + stored.error()));
      }
      ser::serialize_str(out, *stored);
      return {};
    });
  }
};

using JiraToken =
    TokenField<"atlassianJiraToken", &Config::atlassian_jira_token, &KeptTokens::jira>;
using ConfluenceToken = TokenField<"atlassianConfluenceToken", &Config::atlassian_confluence_token,
                                   &KeptTokens::confluence>;

// One row a line, in key order.
// clang-format off
using OverviewFiltersCodec = RecordCodec<OverviewFilters,
    Field<"projectFilter", &OverviewFilters::project_filter, decode_string, encode_string>,
    Field<"resourceType", &OverviewFilters::resource_type, decode_string, encode_string>,
    Field<"priorityFilter", &OverviewFilters::priority_filter, decode_string, encode_string>>;

using DueWindowsCodec = RecordCodec<DueWindows,
    Field<"reminderDays", &DueWindows::reminder_days, decode_int, encode_int>,
    Field<"deadlineDays", &DueWindows::deadline_days, decode_int, encode_int>>;

// These are constants because Field takes its encoder as a template argument; they must come
// before ConfigCodec, which names them.
constexpr auto encode_overview_filters =
    store::codec::encode_nested<OverviewFiltersCodec, OverviewFilters>;
constexpr auto encode_due_windows = store::codec::encode_nested<DueWindowsCodec, DueWindows>;

// Every key is always written.
using ConfigCodec = RecordCodec<Config,
    Field<"jsonDataDir", &Config::json_data_dir, decode_string, encode_string>,
    Field<"attachmentsDir", &Config::attachments_dir, decode_string, encode_string>,
    Field<"backupsDir", &Config::backups_dir, decode_string, encode_string>,
    Field<"atlassianEmail", &Config::atlassian_email, decode_string, encode_string>,
    JiraToken,
    ConfluenceToken,
    Field<"overviewFilters", &Config::overview_filters, decode_overview_filters,
          encode_overview_filters>,
    Field<"reminderPanelProject", &Config::reminder_panel_project, decode_string, encode_string>,
    Field<"dueWindows", &Config::due_windows, decode_due_windows, encode_due_windows>,
    Field<"dataVersion", &Config::data_version, decode_int, encode_int>,
    Field<"theme", &Config::theme, decode_string, encode_string>>;
// clang-format on

}  // namespace

// Opens no WriterScope of its own; encode_config does that around this call.
ser::WriteResult serialize_config(const Config& config, const TokenCipher& cipher, std::string& out,
                                  const KeptTokens& kept) {
  return ConfigCodec::encode(config, out, WriteContext{&cipher, &kept});
}

KeptTokens KeptTokens::of(const std::vector<TokenProblem>& problems) {
  KeptTokens kept;
  // If a field occurs twice the last text wins, and a problem for any other field is ignored.
  for (const TokenProblem& problem : problems) {
    if (problem.field == JiraToken::key)
      kept.jira = problem.stored;
    else if (problem.field == ConfluenceToken::key)
      kept.confluence = problem.stored;
  }
  return kept;
}

std::expected<std::string, JsonError> encode_config(const Config& config, const TokenCipher& cipher,
                                                    const KeptTokens& kept) {
  const ser::WriterScope scope;
  std::string compact;
  // On failure whatever was already appended to compact is dropped with it, so the caller never
  // gets half a file.
  if (auto wrote = serialize_config(config, cipher, compact, kept); !wrote)
    return std::unexpected(std::move(wrote.error()));
  return ser::indent(compact);
}

// Makes a single run; history.pass decides whether it checks or builds.
std::expected<Config, JsonError> decode_config(const History& history, ReadContext context) {
  return ConfigCodec::decode(history, context);
}

std::expected<OverviewFilters, JsonError> decode_overview_filters(const History& history) {
  return OverviewFiltersCodec::decode(history);
}

std::expected<DueWindows, JsonError> decode_due_windows(const History& history) {
  return DueWindowsCodec::decode(history);
}

std::expected<Config, JsonError> parse_config(std::string_view bytes, ReadContext context) {
  auto root = gocompat::json::scan::scan(bytes);
  if (!root)
    return std::unexpected(std::move(root.error()));
  // The history only points into root, so root has to outlive both runs.
  History history{{&*root}, DecodePass::Checking};
  // The record from this run is discarded. A fault found here ends the read before any token is
  // opened or any problem is reported.
  if (auto checked = decode_config(history, context); !checked)
    return std::unexpected(std::move(checked.error()));
  history.pass = DecodePass::Building;
  return decode_config(history, context);
}

}  // namespace settings::codec
