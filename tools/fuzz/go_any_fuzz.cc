// Free values: whatever the scanner admits either fails the number check or reads, writes and
// reads back to an equal value, and writing is stable.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/decode.h"
#include "json/go_any.h"
#include "json/scanner.h"

namespace {

namespace json = gocompat::json;

bool read(std::string_view text, json::GoAny& value) {
  auto root = json::scan::scan(text);
  if (!root)
    return false;
  json::de::History history{{&*root}, json::de::DecodePass::Checking};
  if (!json::decode_go_any(history))
    return false;
  history.pass = json::de::DecodePass::Building;
  auto built = json::decode_go_any(history);
  if (!built)
    std::abort();  // the checking pass let through what the building pass refuses
  value = std::move(*built);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  json::GoAny first;
  if (!read(text, first))
    return 0;
  std::string written;
  if (!json::append_go_any(written, first))
    std::abort();
  json::GoAny second;
  if (!read(written, second) || !(first == second))
    std::abort();
  std::string rewritten;
  if (!json::append_go_any(rewritten, second) || rewritten != written)
    std::abort();
  const json::GoAny copy = second;
  if (!(copy == first))
    std::abort();
  return 0;
}
