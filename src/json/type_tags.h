#pragma once
// Type-name tags by which the dialect's reader and writer recognise its own
// value types and apply their special rules.

#include <string_view>

namespace gocompat::json {

inline constexpr std::string_view kGoAnyTag = "$ordelin_gocompat::GoAny";
inline constexpr std::string_view kGoTimeTag = "$ordelin_gocompat::GoTime";
inline constexpr std::string_view kRawJsonTag = "$ordelin_gocompat::RawJson";

}  // namespace gocompat::json
