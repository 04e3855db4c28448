#pragma once
// The front end's build output as compiled into the program: one entry per file, its key the
// file's path with a leading "/", its data one Brotli stream. Generated at build time from the
// front end's output folder; constant for the life of the process and safe from any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace shell {

struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> compressed;
  // The length of the file before compression.
  std::size_t size = 0;
};

// The entries lie in the order of their slots in the index, not in key order.
struct AssetTable {
  std::span<const AssetEntry> entries;
  // A perfect index over the keys: slot asset_key_hash(key, seed) & (slots.size() - 1) holds the
  // entry's position, or -1 when no key hashes there. slots.size() is a power of two.
  std::span<const std::int32_t> slots;
  std::uint64_t seed = 0;
  // Content-security-policy hash sources ('sha256-...') of the script bundle.
  std::span<const std::string_view> script_hashes;
};

// The table compiled into this program.
const AssetTable& embedded_asset_table();

}  // namespace shell
