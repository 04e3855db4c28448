#pragma once
// The wire form of command answers: compact standard JSON, unlike the data files' dialect. Texts
// escape only the quotation mark, the backslash and the characters below U+0020; doubles use the
// shortest digits that read back, positional for decimal exponents -5 to 15 (a whole value ends
// in ".0"), exponent form otherwise, and `null` for NaN and the infinities; maps come out in
// ascending byte order of their keys. Every writer appends to a caller-owned text. Pure; safe
// from any thread.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "json/content_map.h"
#include "json/error.h"
#include "json/go_any.h"
#include "json/go_time.h"

namespace dto::wire {

using WriteResult = std::expected<void, gocompat::json::JsonError>;

// Appends `text` as a JSON string: `\"`, `\\`, `\b`, `\t`, `\n`, `\f`, `\r`, other control
// characters as `\u00` and two lower-case hex digits; every other byte unchanged.
void write_string(std::string& out, std::string_view text);

// Appends the number text of `value` (1024.0, 0.5, 0.00001, 1e16, 1.5e-7, -0.0); `null` when it
// is not finite. Never fails.
void write_f64(std::string& out, double value);

// Appends decimal digits, `-` first when negative.
void write_i64(std::string& out, std::int64_t value);
void write_u64(std::string& out, std::uint64_t value);

// Appends `true` or `false`.
inline void write_bool(std::string& out, bool value) {
  out.append(value ? std::string_view("true") : std::string_view("false"));
}

// Appends the instant's RFC 3339 text as a JSON string. Fails with the dialect's time error when
// the year lies outside 0 to 9999 or the offset reaches 24 hours; nothing is appended then.
WriteResult write_time(std::string& out, const gocompat::json::GoTime& instant);

// Appends a free value: literals, numbers by write_f64 (a non-finite one as `null`), strings by
// write_string, arrays in order, objects in key byte order. Iterative: any depth is written
// without growing the stack. Never fails.
void write_go_any(std::string& out, const gocompat::json::GoAny& value);

// Appends a map of free values as one object ({} when empty).
void write_go_any_map(std::string& out, const gocompat::json::GoAnyMap& map);

// Appends a content map: `null` when absent, an object ({} when empty) when present.
void write_content_map(std::string& out, const gocompat::json::ContentMap& map);

// Appends a list of texts as an array.
void write_string_list(std::string& out, std::span<const std::string> texts);

// The members of one object being written: `,` before every key but the first.
class ObjectWriter {
 public:
  // Appends `{`.
  explicit ObjectWriter(std::string& out) : out_(out) { out_.push_back('{'); }
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  // Appends `,` unless this is the first member, then `"key":`. REQUIRES: `key` needs no escape.
  void key(std::string_view key) {
    if (!first_)
      out_.push_back(',');
    first_ = false;
    out_.push_back('"');
    out_.append(key);
    out_.append("\":");
  }

  // The text written into.
  std::string& out() { return out_; }

  // Appends `}`.
  void end() { out_.push_back('}'); }

 private:
  std::string& out_;
  bool first_ = true;
};

// One member `"key":"text"`.
inline void write_text(ObjectWriter& object, std::string_view key, std::string_view text) {
  object.key(key);
  write_string(object.out(), text);
}

// One member whose value is the instant's RFC 3339 text; fails as write_time does, with the key
// already appended (callers roll the whole record back).
inline WriteResult write_time_field(ObjectWriter& object, std::string_view key,
                                    const gocompat::json::GoTime& instant) {
  object.key(key);
  return write_time(object.out(), instant);
}

// Restores a text to its length at construction unless commit() was called: a record whose
// writing fails leaves nothing of itself behind.
class Rollback {
 public:
  explicit Rollback(std::string& out) : out_(out), mark_(out.size()) {}
  Rollback(const Rollback&) = delete;
  Rollback& operator=(const Rollback&) = delete;
  ~Rollback() {
    if (!committed_)
      out_.resize(mark_);
  }
  // Keeps what was written; returns success for the caller's convenience.
  WriteResult commit() {
    committed_ = true;
    return {};
  }

 private:
  std::string& out_;
  std::size_t mark_;
  bool committed_ = false;
};

// Appends `[`, each record by its `serialize(out)` with `,` between, `]`. The first failure ends
// the list and nothing of it stays in `out`. Records whose writer cannot fail return nothing.
template <class Record>
WriteResult write_list(std::string& out, std::span<const Record> records) {
  Rollback rollback(out);
  out.push_back('[');
  bool first = true;
  for (const Record& record : records) {
    if (!first)
      out.push_back(',');
    first = false;
    if constexpr (std::is_void_v<decltype(record.serialize(out))>) {
      record.serialize(out);
    } else if (WriteResult written = record.serialize(out); !written) {
      return written;
    }
  }
  out.push_back(']');
  return rollback.commit();
}

// The whole answer text of one record, or its writer's failure.
template <class Record>
std::expected<std::string, gocompat::json::JsonError> to_json(const Record& record) {
  std::string out;
  if (WriteResult written = record.serialize(out); !written)
    return std::unexpected(std::move(written.error()));
  return out;
}

// The whole answer text of a list of records, or the first failure.
template <class Record>
std::expected<std::string, gocompat::json::JsonError> list_to_json(
    std::span<const Record> records) {
  std::string out;
  if (WriteResult written = write_list(out, records); !written)
    return std::unexpected(std::move(written.error()));
  return out;
}

}  // namespace dto::wire
