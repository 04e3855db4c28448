/*
 * Finds embedded files by key and unpacks them on request. A requested path is turned into a
 * series of candidate keys; each is looked up through the hash index, and the first whose data
 * decompresses to its recorded length is served. Nothing unpacked is kept, so each request
 * decompresses anew. Damaged data counts as a missing file, and the search simply goes on.
 */
#include "shell/embedded_assets.h"

#include <brotli/decode.h>

#include <array>
#include <utility>

#include "shell/asset_key_hash.h"

namespace shell {

std::optional<std::string> decompress_asset(std::span<const std::uint8_t> stream,
                                            std::size_t size) {
  // One byte more than expected, so that a stream that decodes to more does not pass as complete.
  // The buffer is not cleared first: the decoder writes every byte that is kept.
  std::string out;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_ERROR;
  std::size_t decoded = 0;
  out.resize_and_overwrite(size + 1, [&](char* buffer, std::size_t capacity) {
    // `decoded` goes in as the room available and comes out as the bytes written. For a size of
    // 100 the room is 101: a stream of 101 bytes succeeds but fails the length check below, and a
    // longer one does not fit.
    decoded = capacity;
    result = BrotliDecoderDecompress(stream.size(), stream.data(), &decoded,
                                     reinterpret_cast<std::uint8_t*>(buffer));
    return result == BROTLI_DECODER_RESULT_SUCCESS ? decoded : std::size_t{0};
  });
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != size) {
    return std::nullopt;
  }
  return out;
}

std::string_view media_type_for(std::string_view key) {
  struct Type {
    std::string_view extension;
    std::string_view media_type;
  };
  static constexpr std::array<Type, 13> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".wasm", "application/wasm"},
  }};
  // Only the last path segment is searched for a dot, so "/v1.2/readme" has no extension, while
  // "/app.min.js" gives ".js". The comparison is case-sensitive.
  const std::size_t slash = key.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string_view extension = name.substr(dot);
    for (const Type& type : kTypes) {
      if (type.extension == extension) {
        return type.media_type;
      }
    }
  }
  return "application/octet-stream";
}

EmbeddedAssets::EmbeddedAssets(const AssetTable& table) : table_(table) {}

const AssetEntry* EmbeddedAssets::find(std::string_view key) const {
  // With no slots the mask below would wrap round to all ones and index an empty span.
  if (table_.slots.empty()) {
    return nullptr;
  }
  const std::uint64_t hash = asset_key_hash(key, table_.seed);
  const std::int32_t slot = table_.slots[hash & (table_.slots.size() - 1)];
  if (slot < 0) {
    return nullptr;
  }
  const AssetEntry& entry = table_.entries[static_cast<std::size_t>(slot)];
  // The index is perfect only for the keys it was built from; an unknown key can land on an
  // occupied slot, so the key itself must be compared.
  return entry.key == key ? &entry : nullptr;
}

std::optional<std::string> EmbeddedAssets::get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (entry == nullptr) {
    return std::nullopt;
  }
  return decompress_asset(entry->compressed, entry->size);
}

// The page key is ignored: the same hashes are returned for any page.
std::vector<std::string_view> EmbeddedAssets::content_hashes(std::string_view) const {
  return {table_.script_hashes.begin(), table_.script_hashes.end()};
}

// For "/docs/" this tries "/docs", "/docs.html" and "/docs/index.html", then the entry page. An
// unknown path therefore still gets a page, and nothing is returned only when the entry page
// itself cannot be had.
std::optional<EmbeddedAssets::Served> EmbeddedAssets::resolve(std::string_view path) const {
  if (path.ends_with('/')) {
    path.remove_suffix(1);
  }
  std::string key;
  if (path.empty()) {
    key = kEntryPageKey;
  } else {
    // Twelve is the most that can be added: a leading slash and the 11 characters of
    // "/index.html".
    key.reserve(path.size() + 12);
    if (!path.starts_with('/')) {
      key.push_back('/');
    }
    key.append(path);
  }
  const std::size_t length = key.size();
  for (const std::string_view suffix :
       {std::string_view(), std::string_view(".html"), std::string_view("/index.html")}) {
    // Cuts off the suffix of the previous attempt before the next is added.
    key.resize(length);
    key.append(suffix);
    if (std::optional<std::string> bytes = get(key)) {
      return Served{std::move(key), std::move(*bytes)};
    }
  }
  if (std::optional<std::string> bytes = get(kEntryPageKey)) {
    return Served{std::string(kEntryPageKey), std::move(*bytes)};
  }
  return std::nullopt;
}

}  // namespace shell
