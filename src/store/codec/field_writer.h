#pragma once
// The field steps of the record encoders: one per value type a stored field can hold. Each
// appends one member of the object being written (`,` unless it is the first, the key, `:`,
// the value) and returns success or the JsonError of the value. Values that can nest (lists,
// maps, raw JSON) are written under the stack guard; scalars cannot nest and are appended
// directly. The key is written even when the value then fails: a failed encoding's text is
// discarded whole by its caller.
//
// Absent-capable steps write `null` for an absent value; the record encoders skip the fields
// their table leaves out when absent before ever calling a step, so only the three fields whose
// table says "null when absent" reach a file as null.
//
// REQUIRES for every step: `state` belongs to an object opened with begin_struct and not yet
// ended; `key` is plain ASCII needing no escapes. Thread safety: no shared state; RawJson reads
// the calling thread's writing-scope flag.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/content_map.h"
#include "json/go_any.h"
#include "json/go_time.h"
#include "json/raw_json.h"
#include "json/stack_guard.h"
#include "json/writer.h"
#include "platform/stack_growth.h"
#include "store/day.h"
#include "store/records.h"

namespace store::codec {

using WriteResult = gocompat::json::ser::WriteResult;

namespace field {

using gocompat::json::ser::Compound;

// Texts and the narrow words held as text.
WriteResult encode_string(Compound& state, std::string_view key, std::string_view value);
WriteResult encode_opt_string(Compound& state, std::string_view key,
                              const std::optional<std::string>& value);
WriteResult encode_topic_state(Compound& state, std::string_view key, std::string_view value);
WriteResult encode_resource_type(Compound& state, std::string_view key, std::string_view value);
WriteResult encode_priority(Compound& state, std::string_view key, std::string_view value);
WriteResult encode_day(Compound& state, std::string_view key, const domain::Day& value);
WriteResult encode_opt_context_type(Compound& state, std::string_view key,
                                    const std::optional<std::string>& value);

WriteResult encode_bool(Compound& state, std::string_view key, bool value);
WriteResult encode_int(Compound& state, std::string_view key, std::int64_t value);
// Fails with JsonError::Unsupported for NaN and infinities.
WriteResult encode_float(Compound& state, std::string_view key, double value);
// Fails with JsonError::Custom "time: ..." for an instant RFC 3339 cannot express (a year
// outside 0 to 9999, a zone hour of 24 or more).
WriteResult encode_time(Compound& state, std::string_view key, const gocompat::json::GoTime& value);
WriteResult encode_opt_time(Compound& state, std::string_view key,
                            const std::optional<gocompat::json::GoTime>& value);

WriteResult encode_string_list(Compound& state, std::string_view key,
                               const std::vector<std::string>& value);
WriteResult encode_opt_string_list(Compound& state, std::string_view key,
                                   const std::optional<std::vector<std::string>>& value);
// The object of the map, keys in byte order; `null` when absent.
WriteResult encode_content_map(Compound& state, std::string_view key,
                               const gocompat::json::ContentMap& value);
WriteResult encode_attributes(Compound& state, std::string_view key,
                              const gocompat::json::GoAnyMap& value);
// The text validated and compacted (`null` when absent). Fails with JsonError::TooDeep for a
// text nesting deeper than the reader takes, JsonError::Unsupported for another text that is
// not JSON, and JsonError::Custom outside a writing scope.
WriteResult encode_raw_json(Compound& state, std::string_view key,
                            const std::optional<gocompat::json::RawJson>& value);
WriteResult encode_nodes(Compound& state, std::string_view key, const domain::NodeList& value);
WriteResult encode_checklist(Compound& state, std::string_view key,
                             const std::vector<domain::ChecklistItem>& value);
WriteResult encode_topic_links(Compound& state, std::string_view key,
                               const std::vector<domain::TopicLink>& value);

// Runs `write(out)` on a newly allocated stack segment of STACK_SEGMENT_SIZE bytes on the
// calling thread and returns its result unchanged. This is the path the stack guard takes when
// the thread's stack runs short; the text it appends is the direct path's, and the writing
// scope is the caller's (the flag is per thread and the segment runs on the same thread).
// REQUIRES: write does not throw.
template <class Write>
WriteResult write_on_new_stack(std::string& out, Write&& write) noexcept {
  return platform::run_on_new_stack(gocompat::json::STACK_SEGMENT_SIZE,
                                    [&]() noexcept -> WriteResult { return write(out); });
}

}  // namespace field
}  // namespace store::codec
