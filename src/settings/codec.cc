#include "settings/codec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "json/indent.h"
#include "json/number.h"
#include "json/scanner.h"
#include "json/stack_guard.h"
#include "json/unquote.h"

namespace settings::codec {
namespace {

using gocompat::json::JsonError;
using gocompat::json::ScannedValue;
using gocompat::json::de::DecodePass;
using gocompat::json::de::History;
namespace ser = gocompat::json::ser;

constexpr std::array<std::string_view, 11> kConfigFields = {"jsonDataDir",
                                                            "attachmentsDir",
                                                            "backupsDir",
                                                            "atlassianEmail",
                                                            "atlassianJiraToken",
                                                            "atlassianConfluenceToken",
                                                            "overviewFilters",
                                                            "reminderPanelProject",
                                                            "dueWindows",
                                                            "dataVersion",
                                                            "theme"};
constexpr std::array<std::string_view, 3> kOverviewFilterFields = {"projectFilter", "resourceType",
                                                                   "priorityFilter"};
constexpr std::array<std::string_view, 2> kDueWindowFields = {"reminderDays", "deadlineDays"};

// The values given for each field of a record, and the order in which the
// fields were first met.
template <std::size_t N>
struct FieldGroups {
  std::array<History, N> groups;
  std::array<std::uint8_t, N> order{};
  std::size_t count = 0;
};

// REQUIRES: every non-null occurrence is an object (the record's kind check).
template <std::size_t N>
FieldGroups<N> group_fields(const History& history, const std::array<std::string_view, N>& names) {
  FieldGroups<N> grouped;
  std::array<bool, N> seen{};
  for (const ScannedValue* occurrence : history.occurrences) {
    if (occurrence->kind != gocompat::json::JsonKind::Object)
      continue;
    for (const auto& member : occurrence->members) {
      const std::string key =
          gocompat::json::unquote::unquote(gocompat::json::scan::string_body(member.key));
      const auto index = gocompat::json::de::find_field_index(names, key);
      if (!index)
        continue;
      if (!seen[*index]) {
        seen[*index] = true;
        grouped.order[grouped.count++] = static_cast<std::uint8_t>(*index);
        grouped.groups[*index].pass = history.pass;
      }
      grouped.groups[*index].occurrences.push_back(&member.value);
    }
  }
  return grouped;
}

std::expected<std::string, JsonError> read_text(const History& history) {
  if (auto checked =
          gocompat::json::de::check_kinds(history, gocompat::json::de::is_string_kind, "string");
      !checked)
    return std::unexpected(std::move(checked.error()));
  const ScannedValue* last = gocompat::json::de::last_non_null(history);
  if (last == nullptr)
    return std::string();
  return gocompat::json::unquote::unquote(gocompat::json::scan::string_body(*last));
}

std::expected<std::int64_t, JsonError> read_int(const History& history) {
  if (auto checked =
          gocompat::json::de::check_kinds(history, gocompat::json::de::is_number_kind, "int");
      !checked)
    return std::unexpected(std::move(checked.error()));
  std::int64_t value = 0;
  for (const ScannedValue* occurrence : history.occurrences) {
    if (occurrence->is_null())
      continue;
    auto number = gocompat::json::number::parse_i64(occurrence->span, "int");
    if (!number)
      return std::unexpected(std::move(number.error()));
    value = *number;
  }
  return value;
}

// A token field: a text, opened in the building run when it is protected.
std::expected<std::string, JsonError> read_token(const History& history, std::string_view field,
                                                 const ReadContext& context) {
  auto stored = read_text(history);
  if (!stored || history.pass != DecodePass::Building || !is_protected_token(*stored))
    return stored;
  std::expected<std::string, std::string> plain =
      context.cipher == nullptr ? std::unexpected(std::string("no key is at hand to open it"))
                                : unprotect_token(*context.cipher, *stored);
  if (plain)
    return std::move(*plain);
  if (context.problems != nullptr)
    context.problems->push_back(TokenProblem{field, std::move(plain.error()), std::move(*stored)});
  return std::string();
}

std::expected<void, JsonError> check_struct(const History& history) {
  return gocompat::json::de::check_kinds(history, gocompat::json::de::is_object_kind, "struct");
}

template <class T>
std::expected<void, JsonError> assign(std::expected<T, JsonError> value, T& field) {
  if (!value)
    return std::unexpected(std::move(value.error()));
  field = std::move(*value);
  return {};
}

std::expected<Config, JsonError> decode_config_body(const History& history,
                                                    const ReadContext& context) {
  const auto grouped = group_fields(history, kConfigFields);
  Config config;
  for (std::size_t i = 0; i < grouped.count; ++i) {
    const std::size_t field = grouped.order[i];
    const History& values = grouped.groups[field];
    std::expected<void, JsonError> step;
    switch (field) {
      case 0:
        step = assign(read_text(values), config.json_data_dir);
        break;
      case 1:
        step = assign(read_text(values), config.attachments_dir);
        break;
      case 2:
        step = assign(read_text(values), config.backups_dir);
        break;
      case 3:
        step = assign(read_text(values), config.atlassian_email);
        break;
      case 4:
        step = assign(read_token(values, kConfigFields[4], context), config.atlassian_jira_token);
        break;
      case 5:
        step = assign(read_token(values, kConfigFields[5], context),
                      config.atlassian_confluence_token);
        break;
      case 6:
        step = assign(decode_overview_filters(values), config.overview_filters);
        break;
      case 7:
        step = assign(read_text(values), config.reminder_panel_project);
        break;
      case 8:
        step = assign(decode_due_windows(values), config.due_windows);
        break;
      case 9:
        step = assign(read_int(values), config.data_version);
        break;
      default:
        step = assign(read_text(values), config.theme);
        break;
    }
    if (!step)
      return std::unexpected(std::move(step.error()));
  }
  return config;
}

std::expected<OverviewFilters, JsonError> decode_overview_filters_body(const History& history) {
  const auto grouped = group_fields(history, kOverviewFilterFields);
  OverviewFilters filters;
  std::string* const fields[] = {&filters.project_filter, &filters.resource_type,
                                 &filters.priority_filter};
  for (std::size_t i = 0; i < grouped.count; ++i) {
    const std::size_t field = grouped.order[i];
    if (auto step = assign(read_text(grouped.groups[field]), *fields[field]); !step)
      return std::unexpected(std::move(step.error()));
  }
  return filters;
}

std::expected<DueWindows, JsonError> decode_due_windows_body(const History& history) {
  const auto grouped = group_fields(history, kDueWindowFields);
  DueWindows windows;
  std::int64_t* const fields[] = {&windows.reminder_days, &windows.deadline_days};
  for (std::size_t i = 0; i < grouped.count; ++i) {
    const std::size_t field = grouped.order[i];
    if (auto step = assign(read_int(grouped.groups[field]), *fields[field]); !step)
      return std::unexpected(std::move(step.error()));
  }
  return windows;
}

ser::WriteResult write_text(std::string& out, std::string_view text) {
  ser::serialize_str(out, text);
  return {};
}

ser::WriteResult write_token(std::string& out, std::string_view field, std::string_view token,
                             const TokenCipher& cipher, std::string_view kept) {
  if (token.empty() && !kept.empty()) {
    ser::serialize_str(out, kept);
    return {};
  }
  auto stored = protect_token(cipher, token);
  if (!stored)
    return std::unexpected(
        JsonError::custom("protecting " + std::string(field) + ": " + stored.error()));
  ser::serialize_str(out, *stored);
  return {};
}

ser::WriteResult write_int(std::string& out, std::int64_t value) {
  ser::serialize_i64(out, value);
  return {};
}

ser::WriteResult write_overview_filters(std::string& out, const OverviewFilters& filters) {
  ser::Compound state = ser::begin_struct(out);
  const std::string_view values[] = {filters.project_filter, filters.resource_type,
                                     filters.priority_filter};
  for (std::size_t i = 0; i < kOverviewFilterFields.size(); ++i) {
    if (auto wrote = ser::write_field(state, kOverviewFilterFields[i],
                                      [&](std::string& o) { return write_text(o, values[i]); });
        !wrote)
      return wrote;
  }
  ser::end_struct(state);
  return {};
}

ser::WriteResult write_due_windows(std::string& out, const DueWindows& windows) {
  ser::Compound state = ser::begin_struct(out);
  const std::int64_t values[] = {windows.reminder_days, windows.deadline_days};
  for (std::size_t i = 0; i < kDueWindowFields.size(); ++i) {
    if (auto wrote = ser::write_field(state, kDueWindowFields[i],
                                      [&](std::string& o) { return write_int(o, values[i]); });
        !wrote)
      return wrote;
  }
  ser::end_struct(state);
  return {};
}

}  // namespace

ser::WriteResult serialize_config(const Config& config, const TokenCipher& cipher, std::string& out,
                                  const KeptTokens& kept) {
  ser::Compound state = ser::begin_struct(out);
  const auto text = [&](std::size_t field, const std::string& value) {
    return ser::write_field(state, kConfigFields[field],
                            [&](std::string& o) { return write_text(o, value); });
  };
  const auto token = [&](std::size_t field, const std::string& value, const std::string& stored) {
    return ser::write_field(state, kConfigFields[field], [&](std::string& o) {
      return write_token(o, kConfigFields[field], value, cipher, stored);
    });
  };
  ser::WriteResult wrote = text(0, config.json_data_dir);
  if (wrote)
    wrote = text(1, config.attachments_dir);
  if (wrote)
    wrote = text(2, config.backups_dir);
  if (wrote)
    wrote = text(3, config.atlassian_email);
  if (wrote)
    wrote = token(4, config.atlassian_jira_token, kept.jira);
  if (wrote)
    wrote = token(5, config.atlassian_confluence_token, kept.confluence);
  if (wrote)
    wrote = ser::write_field(state, kConfigFields[6], [&](std::string& o) {
      return write_overview_filters(o, config.overview_filters);
    });
  if (wrote)
    wrote = text(7, config.reminder_panel_project);
  if (wrote)
    wrote = ser::write_field(state, kConfigFields[8], [&](std::string& o) {
      return write_due_windows(o, config.due_windows);
    });
  if (wrote)
    wrote = ser::write_field(state, kConfigFields[9],
                             [&](std::string& o) { return write_int(o, config.data_version); });
  if (wrote)
    wrote = text(10, config.theme);
  if (!wrote)
    return wrote;
  ser::end_struct(state);
  return {};
}

KeptTokens KeptTokens::of(const std::vector<TokenProblem>& problems) {
  KeptTokens kept;
  for (const TokenProblem& problem : problems) {
    if (problem.field == kConfigFields[4])
      kept.jira = problem.stored;
    else if (problem.field == kConfigFields[5])
      kept.confluence = problem.stored;
  }
  return kept;
}

std::expected<std::string, JsonError> encode_config(const Config& config, const TokenCipher& cipher,
                                                    const KeptTokens& kept) {
  const ser::WriterScope scope;
  std::string compact;
  if (auto wrote = serialize_config(config, cipher, compact, kept); !wrote)
    return std::unexpected(std::move(wrote.error()));
  return ser::indent(compact);
}

std::expected<Config, JsonError> decode_config(const History& history, ReadContext context) {
  if (auto checked = check_struct(history); !checked)
    return std::unexpected(std::move(checked.error()));
  return gocompat::json::with_stack_guard(
      [&]() noexcept { return decode_config_body(history, context); });
}

std::expected<OverviewFilters, JsonError> decode_overview_filters(const History& history) {
  if (auto checked = check_struct(history); !checked)
    return std::unexpected(std::move(checked.error()));
  return gocompat::json::with_stack_guard(
      [&]() noexcept { return decode_overview_filters_body(history); });
}

std::expected<DueWindows, JsonError> decode_due_windows(const History& history) {
  if (auto checked = check_struct(history); !checked)
    return std::unexpected(std::move(checked.error()));
  return gocompat::json::with_stack_guard(
      [&]() noexcept { return decode_due_windows_body(history); });
}

std::expected<Config, JsonError> parse_config(std::string_view bytes, ReadContext context) {
  auto root = gocompat::json::scan::scan(bytes);
  if (!root)
    return std::unexpected(std::move(root.error()));
  History history{{&*root}, DecodePass::Checking};
  if (auto checked = decode_config(history, context); !checked)
    return std::unexpected(std::move(checked.error()));
  history.pass = DecodePass::Building;
  return decode_config(history, context);
}

}  // namespace settings::codec
