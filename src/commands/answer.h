#pragma once
// Turning a body's result into the call's answer: nothing as `null`, a text as a JSON string, a
// boolean, a 32-bit integer, one wire record, a record or `null`, a list of records. A record
// whose writer fails answers the writer's message. Safe from any thread; a list remembers only the
// size its records took, to size the next list of them.

#include <algorithm>
#include <atomic>
#include <cstddef>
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

// The bytes a record of a list of `Record` takes in an answer, as the last such list wrote them.
template <class Record>
std::atomic<std::size_t>& list_record_bytes() {
  static std::atomic<std::size_t> bytes{0};
  return bytes;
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

// Room for the answer of `count` records, from the bytes a record of this list took at the
// last call: a long list is then written into one block sized once, where growing by doubling
// would copy it at every step and, past the allocator's map threshold, fault in fresh pages
// at every call.
template <class Record>
std::size_t list_room(std::size_t count) {
  return count * answer_detail::list_record_bytes<Record>().load(std::memory_order_relaxed) + 2;
}

template <class Record>
Answer answer_value(const std::vector<Record>& records) {
  std::string out;
  out.reserve(list_room<Record>(records.size()));
  out.push_back('[');
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i != 0)
      out.push_back(',');
    if (auto written = answer_detail::write_record(out, records[i]); !written)
      return std::unexpected(std::move(written.error()));
    if (i == 0 && out.capacity() < out.size() * records.size()) {
      // No earlier list of these records to go by (the first after a start): the first record
      // stands for the others, and an eighth more keeps a longer one from doubling the whole.
      // A first record far larger than the rest (a project's image) must not ask for more
      // room than a long answer takes: past the limit the answer grows as it goes.
      constexpr std::size_t kGuessLimit = std::size_t{64} << 20;
      const std::size_t room = out.size() * records.size() + 2;
      out.reserve(std::min(room + room / 8, kGuessLimit));
    }
  }
  out.push_back(']');
  if (!records.empty()) {
    // An eighth more than this call's average, so that the next list of the same records fits.
    const std::size_t average = out.size() / records.size() + 1;
    answer_detail::list_record_bytes<Record>().store(average + average / 8,
                                                     std::memory_order_relaxed);
  }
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
