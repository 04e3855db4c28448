#pragma once
// The engine of the record codecs in the data files' dialect: the stored records, the settings
// file and the attachment files. A record is described once, by a table of its fields in
// declaration order; each row gives the field's key, its member, the value decoder that reads
// it, the value encoder that writes it and when the field is left out of a file. Reading and
// writing both run from that one table, so a key and its place cannot differ between the two.
//
// Reading, over a history of occurrences of one record value:
//   1. every non-null occurrence must be an object, else "cannot read {kind} into struct";
//   2. the rest runs on a fresh stack segment when less than 128 KiB of stack remain;
//   3. the keys of all object occurrences are unquoted and matched against the table's keys
//      (exactly, else by the field-name fold, in table order); unmatched keys are dropped
//      unseen; the values of every key that matches one field form that field's history;
//   4. fields are decoded in the order in which their first key appears in the file, each by
//      its value decoder in the history's pass; the first error is the result, unchanged;
//   5. a field whose key never occurs keeps its zero value (the record's default value).
// A null occurrence adds nothing, so a history of nulls gives the all-zero record.
//
// Writing appends one compact object to `out`: each field's key and value in table order. A
// field left out (Omit) touches neither the output nor the separator state. The first value
// that cannot be written is the result; `out` then holds a partial object that the caller
// discards.
//
// A field that needs more than its value (the settings file's tokens, opened and protected
// with a cipher) is a row type of its own; the codec hands it the context given to decode or
// encode, which plain rows ignore.
//
// REQUIRES: the scanned tree outlives the history. Pure apart from what a row's own steps do;
// safe from any number of threads.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "json/decode.h"
#include "json/error.h"
#include "json/scanner.h"
#include "json/stack_guard.h"
#include "json/unquote.h"
#include "json/writer.h"
#include "store/codec/history.h"
#include "store/codec/value_decoders.h"

namespace store::codec {

using WriteResult = gocompat::json::ser::WriteResult;

// When a field is left out of the file it is written to.
enum class Omit {
  never,
  when_absent,  // an optional value that holds nothing
  when_empty,   // an empty text, list or map; raw JSON that is absent or of no text
};

// A field's key as a template argument.
template <std::size_t N>
struct FieldKey {
  char text[N];
  // Implicit, so that a row names its key as a literal.
  constexpr FieldKey(const char (&key)[N]) { std::copy_n(key, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// What a codec hands its rows when the caller gives nothing.
struct NoContext {};

namespace codec_detail {

template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
  using Record = C;
};

// How many times on this thread a key met a field that an earlier key of the same read had
// already given a value: only then does a field's history hold more than one occurrence, and
// only then can the two passes of a read come to different values.
inline thread_local std::uint64_t repeated_fields = 0;

template <class T>
bool is_empty_value(const T& value) {
  if constexpr (requires { value.empty(); }) {
    return value.empty();
  } else {
    return !value.has_value() || value->text.empty();
  }
}

}  // namespace codec_detail

// One row of a record's table: `Decoder(history)` gives the member's value or a JsonError;
// `Encoder(state, key, value)` appends the member's key and value.
template <FieldKey Key, auto Member, auto Decoder, auto Encoder, Omit omit = Omit::never>
struct Field {
  using Record = typename codec_detail::MemberOf<decltype(Member)>::Record;
  static constexpr std::string_view key = Key.view();

  template <class Context>
  static std::expected<void, gocompat::json::JsonError> decode(const History& history,
                                                               Record& record, const Context&) {
    auto value = Decoder(history);
    if (!value) {
      return std::unexpected(std::move(value.error()));
    }
    record.*Member = std::move(*value);
    return {};
  }

  template <class Context>
  static WriteResult encode(gocompat::json::ser::Compound& state, const Record& record,
                            const Context&) {
    const auto& value = record.*Member;
    if constexpr (omit == Omit::when_absent) {
      if (!value.has_value()) {
        return {};
      }
    } else if constexpr (omit == Omit::when_empty) {
      if (codec_detail::is_empty_value(value)) {
        return {};
      }
    }
    return Encoder(state, key, value);
  }
};

// The codec of `Record`, whose fields are the rows `Fields` in declaration order.
template <class Record, class... Fields>
struct RecordCodec {
  static constexpr std::size_t kSize = sizeof...(Fields);
  static_assert(kSize < 256);
  static constexpr std::array<std::string_view, kSize> kKeys = {Fields::key...};

  // Steps 1 to 5.
  template <class Context = NoContext>
  static value::Decoded<Record> decode(const History& history, const Context& context = {}) {
    if (auto checked =
            gocompat::json::de::check_kinds(history, gocompat::json::de::is_object_kind, "struct");
        !checked) {
      return std::unexpected(std::move(checked.error()));
    }
    return gocompat::json::stack_guard([&] { return decode_body(history, context); });
  }

  template <class Context = NoContext>
  static WriteResult encode(const Record& record, std::string& out, const Context& context = {}) {
    gocompat::json::ser::Compound state = gocompat::json::ser::begin_struct(out);
    if (WriteResult written = encode_from<0>(state, record, context); !written) {
      return written;
    }
    gocompat::json::ser::end_struct(state);
    return {};
  }

 private:
  // The rows from the I-th on, in order, up to the first failure.
  template <std::size_t I, class Context>
  static WriteResult encode_from(gocompat::json::ser::Compound& state, const Record& record,
                                 const Context& context) {
    if constexpr (I == kSize) {
      return {};
    } else {
      using Row = std::tuple_element_t<I, std::tuple<Fields...>>;
      if (WriteResult written = Row::encode(state, record, context); !written) {
        return written;
      }
      return encode_from<I + 1>(state, record, context);
    }
  }

  // Steps 3 to 5. REQUIRES: every non-null occurrence of `history` is an object.
  template <class Context>
  static value::Decoded<Record> decode_body(const History& history, const Context& context) {
    using Step =
        std::expected<void, gocompat::json::JsonError> (*)(const History&, Record&, const Context&);
    static constexpr std::array<Step, kSize> kSteps = {&Fields::template decode<Context>...};
    std::array<History, kSize> groups;
    std::array<bool, kSize> grouped{};
    std::array<std::uint8_t, kSize> order{};
    std::size_t group_count = 0;
    std::string unquoted;
    for (const auto* occurrence : history.occurrences) {
      if (occurrence->kind != gocompat::json::JsonKind::Object) {
        continue;
      }
      for (const auto& member : occurrence->members) {
        // A key without escapes is its own text: its raw bytes fold and compare exactly as the
        // repaired text would, since every key of a table is ASCII.
        std::string_view key = gocompat::json::scan::string_body(member.key);
        if (key.find('\\') != std::string_view::npos) {
          unquoted = gocompat::json::unquote::unquote(key);
          key = unquoted;
        }
        const auto index = gocompat::json::de::find_field_index(kKeys, key);
        if (!index.has_value()) {
          continue;
        }
        const std::size_t field = *index;
        if (!grouped[field]) {
          grouped[field] = true;
          order[group_count++] = static_cast<std::uint8_t>(field);
          groups[field].pass = history.pass;
        } else {
          ++codec_detail::repeated_fields;
        }
        groups[field].occurrences.push_back(&member.value);
      }
    }
    Record record{};
    for (std::size_t i = 0; i < group_count; ++i) {
      const std::size_t field = order[i];
      if (auto stepped = kSteps[field](groups[field], record, context); !stepped) {
        return std::unexpected(std::move(stepped.error()));
      }
    }
    return record;
  }
};

// The encoder of a field holding a record of its own codec, written under the stack guard.
template <class Codec, class Value>
WriteResult encode_nested(gocompat::json::ser::Compound& state, std::string_view key,
                          const Value& value) {
  return gocompat::json::ser::write_field(
      state, key, [&](std::string& out) noexcept { return Codec::encode(value, out); });
}

}  // namespace store::codec
