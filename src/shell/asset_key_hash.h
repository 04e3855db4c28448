#pragma once
// The hash behind the embedded asset index. The build tool that writes the table and the lookup
// that reads it must agree on it bit for bit, so it lives in one header that both include.

#include <cstdint>
#include <string_view>

namespace shell {

// 64-bit FNV-1a over the key's bytes, started from `seed` and finished with a mixing step so that
// the low bits (the slot) depend on every byte. Pure; usable at compile time.
constexpr std::uint64_t asset_key_hash(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ seed;
  for (const char c : key) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 0x100000001b3ULL;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

}  // namespace shell
