#pragma once
// The embedded front end as the web view is served it: exact lookup of a key, decompression per
// request (nothing is cached), the fallbacks of a request path, the media type of a key and the
// hash sources of the script bundle. Read-only; safe from any thread at once, every call working
// on its own buffers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/asset_table.h"

namespace shell {

// The whole of one Brotli stream that decodes to exactly `size` bytes; none when the stream is
// damaged, ends early or decodes to another length.
std::optional<std::string> decompress_asset(std::span<const std::uint8_t> stream, std::size_t size);

// The media type of a key by its extension (".html", ".js", ".css", ".woff2", ".woff", ".txt" and a
// few image and data types), "application/octet-stream" for any other.
std::string_view media_type_for(std::string_view key);

class EmbeddedAssets {
 public:
  // REQUIRES: `table` outlives this object and its index is a perfect one over its keys.
  explicit EmbeddedAssets(const AssetTable& table = embedded_asset_table());

  // The entry whose key equals `key` byte for byte: one index step and one comparison.
  const AssetEntry* find(std::string_view key) const;

  // The file's bytes, uncompressed, or none when the key is not in the table or its stream does
  // not decode.
  std::optional<std::string> get(std::string_view key) const;

  // Every entry with its stored bytes, in slot order.
  std::span<const AssetEntry> entries() const { return table_.entries; }

  // The hash sources that a page's policy allows: the script bundle's. No page adds any of its own.
  std::vector<std::string_view> content_hashes(std::string_view page_key) const;

  struct Served {
    std::string key;
    std::string bytes;
  };
  // The file answered for a request path: a trailing "/" is dropped and the empty path means
  // "index.html"; a path that names no entry is tried with ".html", then "/index.html" appended,
  // and finally answered with the entry page. None only when the entry page itself is missing.
  std::optional<Served> resolve(std::string_view path) const;

 private:
  const AssetTable& table_;
};

// The key of the entry page.
inline constexpr std::string_view kEntryPageKey = "/index.html";

}  // namespace shell
