#pragma once
// The descriptions of command results: every command answers its value or an error text, so its
// result is the result shape (one registry entry, parameters T and E, defined as the record of
// "ok": T and "err": E) used with T = the value's description and E = text. One builder per kind
// of value; each changes only the registry it is given and never fails.

#include "dto/description.h"
#include "dto/description_record.h"
#include "dto/registry.h"

namespace dto::description {

inline constexpr char kResultIdentity[] = "std::expected";

// T = the EntryReference to `record`.
TypeDescription describe_result(DescriptionRegistry& registry, const RecordDescriber& record);
// T = the list of `record` (describe_list).
TypeDescription describe_result_list(DescriptionRegistry& registry, const RecordDescriber& record);
// T = the record or null (describe_option).
TypeDescription describe_result_option(DescriptionRegistry& registry,
                                       const RecordDescriber& record);
// T = the empty tuple (nothing, answered as null).
TypeDescription describe_result_unit(DescriptionRegistry& registry);
// T = text.
TypeDescription describe_result_string(DescriptionRegistry& registry);
// T = the boolean primitive.
TypeDescription describe_result_bool(DescriptionRegistry& registry);
// T = the 32-bit signed integer primitive.
TypeDescription describe_result_i32(DescriptionRegistry& registry);

}  // namespace dto::description
