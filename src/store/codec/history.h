#pragma once
// Occurrence histories as the record decoders use them: every value that one record, field,
// list element or map member received in a file, in document order, with the pass in which it
// is decoded. The type itself is the dialect's; this header adds the selections the optional
// decoders make and the constructors the decoders share.

#include <span>
#include <vector>

#include "json/decode.h"
#include "json/scanner.h"

namespace store::codec {

using History = gocompat::json::de::History;
using DecodePass = gocompat::json::de::DecodePass;

// The list of a field's values in document order; may be empty while it is being gathered.
using Occurrences = gocompat::json::de::OccurrenceList;

// A history of one occurrence in `pass`. REQUIRES: `value` outlives the history.
inline History single_occurrence(const gocompat::json::ScannedValue& value, DecodePass pass) {
  return History{Occurrences{&value}, pass};
}

inline bool is_checking(const History& history) {
  return history.pass == DecodePass::Checking;
}

namespace value {

// Returns the occurrences of `history` whose kind is not null, in their order; empty when all
// are null. The caller gives the list the pass of `history` when it builds a history of it.
// Never fails. Pure.
Occurrences collect_non_null_occurrences(const History& history);

}  // namespace value
}  // namespace store::codec
