#pragma once
// The steps that every record decoder shares, driven by a description of the record: its key
// table and, per field, the value decoder that fills the field's member. Used by the record
// decoders; not meant for other callers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "json/decode.h"
#include "json/error.h"
#include "json/scanner.h"
#include "json/stack_guard.h"
#include "json/unquote.h"
#include "store/codec/history.h"
#include "store/codec/record_decoders.h"

namespace store::codec {

// Decodes one field's history into its member of the record.
template <class Record>
using FieldStep = std::expected<void, gocompat::json::JsonError> (*)(const History&, Record&);

template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
  using Record = C;
};

template <auto Member, auto Decoder>
std::expected<void, gocompat::json::JsonError> field_step(
    const History& history, typename MemberOf<decltype(Member)>::Record& record) {
  auto value = Decoder(history);
  if (!value) {
    return std::unexpected(std::move(value.error()));
  }
  record.*Member = std::move(*value);
  return {};
}

template <class Record, std::size_t N>
struct RecordDescription {
  const std::array<std::string_view, N>& names;
  const std::array<FieldStep<Record>, N>& steps;
};

// The index of `name` in `names` by exact bytes, or N.
template <std::size_t N>
std::size_t match_field_of(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) {
      return i;
    }
  }
  return N;
}

// Grouping, dispatch in first-appearance order, zero values. REQUIRES: every non-null
// occurrence of `history` is an object (the caller's kind check).
template <class Record, std::size_t N>
value::Decoded<Record> decode_record_body(const RecordDescription<Record, N>& description,
                                          const History& history, FieldTable fields) {
  static_assert(N < 256);
  const bool own_table = fields.data() == description.names.data() && fields.size() == N;
  std::array<History, N> groups;
  std::array<bool, N> grouped{};
  std::array<std::uint8_t, N> order{};
  std::size_t group_count = 0;
  std::string unquoted;
  for (const auto* occurrence : history.occurrences) {
    if (occurrence->kind != gocompat::json::JsonKind::Object) {
      continue;
    }
    for (const auto& member : occurrence->members) {
      // A key without escapes is its own text: its raw bytes fold and compare exactly as the
      // repaired text would, since every field name is ASCII.
      std::string_view key = gocompat::json::scan::string_body(member.key);
      if (key.find('\\') != std::string_view::npos) {
        unquoted = gocompat::json::unquote::unquote(key);
        key = unquoted;
      }
      const auto index = gocompat::json::de::find_field_index(fields, key);
      if (!index.has_value()) {
        continue;
      }
      const std::size_t field =
          own_table ? *index : match_field_of(description.names, fields[*index]);
      if (field >= N) {
        continue;
      }
      if (!grouped[field]) {
        grouped[field] = true;
        order[group_count++] = static_cast<std::uint8_t>(field);
        groups[field].pass = history.pass;
      }
      groups[field].occurrences.push_back(&member.value);
    }
  }
  Record record{};
  for (std::size_t i = 0; i < group_count; ++i) {
    const std::size_t field = order[i];
    if (auto stepped = description.steps[field](groups[field], record); !stepped) {
      return std::unexpected(std::move(stepped.error()));
    }
  }
  return record;
}

// The kind check on the current stack, then the body under the stack guard.
template <class Record, std::size_t N>
value::Decoded<Record> decode_record(const RecordDescription<Record, N>& description,
                                     const History& history, FieldTable fields) {
  if (auto checked =
          gocompat::json::de::check_kinds(history, gocompat::json::de::is_object_kind, "struct");
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return gocompat::json::stack_guard(
      [&] { return decode_record_body(description, history, fields); });
}

}  // namespace store::codec
