#pragma once
// Turning a body's result into the call's answer: nothing as `null`, a text as a JSON string, a
// boolean, a 32-bit integer, one wire record, a record or `null`, a list of records. A record
// whose writer fails answers the writer's message. Pure functions, safe from any thread.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "commands/call.h"
#include "dto/wire_writer.h"
#include "json/error.h"

namespace commands {

namespace answer_detail {

template <class Record>
std::expected<void, std::string> write_record(std::string& out, const Record& record) {
  if constexpr (std::is_void_v<decltype(record.serialize(out))>) {
    record.serialize(out);
    return {};
  } else {
    if (auto written = record.serialize(out); !written)
      return std::unexpected(gocompat::json::to_string(written.error()));
    return {};
  }
}

}  // namespace answer_detail

inline Answer answer_value(std::monostate) {
  return std::string("null");
}
inline Answer answer_value(const std::string& text) {
  std::string out;
  // Room for the quotes up front: a large text (a data URL) is then never copied once more.
  out.reserve(text.size() + 2);
  dto::wire::write_string(out, text);
  return out;
}
inline Answer answer_value(bool value) {
  return std::string(value ? "true" : "false");
}
inline Answer answer_value(std::int32_t value) {
  return std::to_string(value);
}

template <class Record>
Answer answer_value(const Record& record) {
  std::string out;
  if (auto written = answer_detail::write_record(out, record); !written)
    return std::unexpected(std::move(written.error()));
  return out;
}

template <class Record>
Answer answer_value(const std::optional<Record>& record) {
  if (!record)
    return std::string("null");
  return answer_value(*record);
}

template <class Record>
Answer answer_value(const std::vector<Record>& records) {
  std::string out = "[";
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i != 0)
      out.push_back(',');
    if (auto written = answer_detail::write_record(out, records[i]); !written)
      return std::unexpected(std::move(written.error()));
  }
  out.push_back(']');
  return out;
}

// The answer of a body's result: its value written as above, or its error text unchanged.
template <class T>
Answer answer(const std::expected<T, std::string>& result) {
  if (!result)
    return std::unexpected(result.error());
  if constexpr (std::is_void_v<T>)
    return std::string("null");
  else
    return answer_value(*result);
}

}  // namespace commands
