#pragma once
// How deeply a JSON text nests, counted as the reader counts it: the most containers (objects and
// arrays) open at once. A record nesting deeper than the reader takes could be written but never
// read back, so every record text is measured before it is written. Pure; thread-safe.

#include <cstddef>
#include <string_view>

namespace store::codec {

// The most containers open at once in `text`; brackets inside strings are not counted. For a
// text that is not JSON it is the same count over its brackets, a closer with nothing open
// ignored.
std::size_t nesting_depth(std::string_view text);

// True when `text` nests deeper than gocompat::json::kMaxNesting, the most the scanner takes.
// Each level takes an opening and a closing bracket, so a text shorter than twice the limit is
// answered without reading it: ordinary records cost nothing.
bool nests_deeper_than_readable(std::string_view text);

}  // namespace store::codec
