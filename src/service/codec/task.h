#pragma once
// The task file codec of the services: the store's own task codec under the services' names,
// so a task file written or read by either side reads back identically through the other.

#include <string_view>

#include "store/codec/record_reader.h"
#include "store/codec/record_writer.h"

namespace service::codec::task {

// The content of a task file, or the encode JsonError (see store/codec/record_writer.h).
using store::codec::task::to_indented_json;

// The Task held in a task file's bytes, or the first JsonError (see
// store/codec/record_reader.h).
inline store::codec::value::Decoded<domain::Task> decode(std::string_view bytes) {
  return store::codec::task::parse(bytes);
}

}  // namespace service::codec::task

namespace service::codec::go_any {

// Any JSON text as a free value, or the first JsonError.
inline store::codec::value::Decoded<gocompat::json::GoAny> decode(std::string_view bytes) {
  return store::codec::value::parse_go_any(bytes);
}

}  // namespace service::codec::go_any
