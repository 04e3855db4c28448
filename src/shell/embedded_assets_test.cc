/*
 * Checks key lookup, decompression, path fallbacks, media types and script hashes in two settings.
 * The first group of tests builds small tables through a fixture, which compresses given texts and
 * searches for a seed that puts the keys in separate slots; damaged streams are put in before the
 * table is built. The second group takes the table compiled into the program and compares it with
 * the front-end folder it was made from, then with a fixed count of files per kind. EmbeddedAssets
 * keeps a reference to its table, so a fixture has to stay alive as long as the object made from
 * it.
 */
#include "shell/embedded_assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/asset_key_hash.h"

namespace shell {
namespace {

// Compresses the text into one whole stream. `size` goes in as the room in `out` and comes back as
// the number of bytes written, which is why the buffer is cut to it afterwards. An empty text
// still gives a stream that is not empty, so "/empty.txt" has something to decode.
std::vector<std::uint8_t> brotli(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(9, 22, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    out.data()));
  out.resize(size);
  return out;
}

// A small table built the way the build tool builds one: a perfect index over the keys.
class Fixture {
 public:
  // The three vectors run in parallel: position i holds the key, the plain text and the stream of
  // one file, in the map's sorted order.
  explicit Fixture(std::map<std::string, std::string> files) {
    for (auto& [key, text] : files) {
      keys_.push_back(key);
      texts_.push_back(text);
      streams_.push_back(brotli(text));
    }
  }

  // Replaces one entry's stream (to damage it).
  void set_stream(const std::string& key, std::vector<std::uint8_t> stream) {
    // The text in `texts_` stays as it was, so the entry goes on recording the length of the
    // original file. A key that is not there changes nothing. Call this before table(), which is
    // where the entries take up the streams.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == key) {
        streams_[i] = std::move(stream);
      }
    }
  }

  // Tries seeds 1, 2, 3 and so on until the keys fall into different slots of the 256, then fills
  // in the table. The search ends only when such a seed exists, so the fixture is for a handful of
  // keys; more than 256 could never fit.
  const AssetTable& table() {
    for (std::uint64_t seed = 1;; ++seed) {
      // -1 marks a free slot. The slots are cleared for each seed because a failed try leaves some
      // of them filled.
      slots_.assign(256, -1);
      bool clash = false;
      for (std::size_t i = 0; i < keys_.size() && !clash; ++i) {
        // The mask 255 goes with the 256 slots and must change with them. If keys 0 and 3 both
        // land in slot 17, the slot already holds 0 when key 3 arrives, `clash` becomes true, the
        // loop stops and the next seed starts afresh.
        std::int32_t& slot = slots_[asset_key_hash(keys_[i], seed) & 255];
        clash = slot != -1;
        slot = static_cast<std::int32_t>(i);
      }
      if (!clash) {
        table_.seed = seed;
        break;
      }
    }
    entries_.clear();
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      // Entries are added in key order, because a slot holds a position in this list. The size is
      // that of the plain text, not of the stream.
      entries_.push_back(AssetEntry{keys_[i], streams_[i], texts_[i].size()});
    }
    // Handed over last, once the vectors have their final contents.
    table_.entries = entries_;
    table_.slots = slots_;
    table_.script_hashes = hashes_;
    return table_;
  }

 private:
  std::vector<std::string> keys_;
  std::vector<std::string> texts_;
  std::vector<std::vector<std::uint8_t>> streams_;
  std::vector<AssetEntry> entries_;
  std::vector<std::int32_t> slots_;
  std::vector<std::string_view> hashes_{"'sha256-abc='"};
  AssetTable table_;
};

// A fresh map on each call, so a test can index the result with []. That would answer an unknown
// key with an empty text instead of failing, so the expected keys in the tests must be spelled as
// they are here.
std::map<std::string, std::string> site() {
  return {
      {"/index.html", "<!doctype html><title>Ordelin</title>"},
      {"/assets/index.d4660f12.js", "console.log('bundle');"},
      {"/about.html", "about page"},
      {"/docs/index.html", "docs page"},
      {"/assets/index.44d69032.css", "body{}"},
      {"/empty.txt", ""},
  };
}

TEST(EmbeddedAssets, FindsKeysExactlyAndCaseSensitively) {
  Fixture fixture(site());
  const EmbeddedAssets assets(fixture.table());
  for (const auto& [key, text] : site()) {
    ASSERT_NE(assets.find(key), nullptr) << key;
    // A missing result never equals a text, so for "/empty.txt" this also tells an empty file from
    // an absent one.
    EXPECT_EQ(assets.get(key), text) << key;
  }
  // Near misses: another case, no leading slash, a trailing slash, a shortened extension. Some of
  // them, such as "" and "/", do resolve as request paths, but the fallbacks belong to resolve()
  // and find() must not apply them.
  for (const char* missing : {"/assets/index.D4660f12.js", "assets/index.d4660f12.js",
                              "/index.html/", "/INDEX.HTML", "", "/", "/index.htm"}) {
    EXPECT_EQ(assets.find(missing), nullptr) << missing;
  }
}

TEST(EmbeddedAssets, ResolvesRequestPathsWithTheirFallbacks) {
  Fixture fixture(site());
  const EmbeddedAssets assets(fixture.table());
  // "docs/" shows the longest road to a file of its own: the slash is dropped, "/docs" and
  // "/docs.html" name no entry, and "/docs/index.html" does. "/nothing/here" fails at all of these
  // steps and ends at the entry page.
  const struct {
    const char* path;
    const char* key;
  } cases[] = {
      {"/index.html", "/index.html"},
      {"index.html", "/index.html"},
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/assets/index.d4660f12.js", "/assets/index.d4660f12.js"},
      {"/assets/index.d4660f12.js/", "/assets/index.d4660f12.js"},
      // Keys compare byte for byte: another case is another (missing) file.
      {"/assets/index.D4660f12.js", "/index.html"},
      {"/about", "/about.html"},
      {"/about/", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"docs/", "/docs/index.html"},
      {"/nothing/here", "/index.html"},
      {"/empty.txt", "/empty.txt"},
  };
  for (const auto& c : cases) {
    auto served = assets.resolve(c.path);
    ASSERT_TRUE(served) << c.path;
    EXPECT_EQ(served->key, c.key) << c.path;
    EXPECT_EQ(served->bytes, site()[c.key]) << c.path;
  }
}

TEST(EmbeddedAssets, AStreamThatDoesNotDecodeCountsAsMissing) {
  Fixture fixture(site());
  std::vector<std::uint8_t> cut = brotli("docs page that is longer than before");
  // Half a stream ends early. The entry still records 9 bytes, the length of "docs page".
  cut.resize(cut.size() / 2);
  fixture.set_stream("/docs/index.html", cut);
  fixture.set_stream("/about.html", {0xff, 0xff, 0xff, 0xff});
  const EmbeddedAssets assets(fixture.table());
  // The index knows nothing of the damage: find() still gives the entry, and it is get() that
  // reports none. resolve() then treats the file as missing and falls back to the entry page.
  EXPECT_NE(assets.find("/docs/index.html"), nullptr);
  EXPECT_EQ(assets.get("/docs/index.html"), std::nullopt);
  EXPECT_EQ(assets.get("/about.html"), std::nullopt);
  EXPECT_EQ(assets.resolve("/docs")->key, "/index.html");
  EXPECT_EQ(assets.resolve("/about")->key, "/index.html");
}

TEST(EmbeddedAssets, AStreamOfAnotherLengthCountsAsMissing) {
  // "abcdef" is 6 bytes. With 5 the result is refused rather than cut short, and with 7 rather
  // than padded. No bytes at all is not a Brotli stream, so it fails even for a length of 0.
  EXPECT_EQ(decompress_asset(brotli("abcdef"), 6), "abcdef");
  EXPECT_EQ(decompress_asset(brotli("abcdef"), 5), std::nullopt);
  EXPECT_EQ(decompress_asset(brotli("abcdef"), 7), std::nullopt);
  EXPECT_EQ(decompress_asset({}, 0), std::nullopt);
}

TEST(EmbeddedAssets, WithoutAnEntryPageNothingIsServed) {
  Fixture fixture(std::map<std::string, std::string>{{"/a.js", "a"}});
  const EmbeddedAssets assets(fixture.table());
  EXPECT_EQ(assets.resolve("/a.js")->bytes, "a");
  // "/b.js", "/b.js.html" and "/b.js/index.html" are not in the table, and neither is the entry
  // page that would be the last resort.
  EXPECT_EQ(assets.resolve("/b.js"), std::nullopt);
}

TEST(EmbeddedAssets, MediaTypesFollowTheExtension) {
  // The last two rows fix the edges: a dot in a folder name is no extension, and extensions are
  // matched in lower case only.
  const struct {
    const char* key;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index.d4660f12.js", "text/javascript"},
      {"/assets/index.44d69032.css", "text/css"},
      {"/assets/geist-latin-400-normal.1a2b3c4d.woff2", "font/woff2"},
      {"/assets/geist-latin-400-normal.1a2b3c4d.woff", "font/woff"},
      {"/licenses/Geist-OFL.txt", "text/plain"},
      {"/assets.d/README", "application/octet-stream"},
      {"/x.JS", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(media_type_for(c.key), c.type) << c.key;
  }
}

// ---- the table compiled into this program, against the folder it was made from ----

std::string read_file(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
  // empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the source as a content security policy spells it. A SHA-256 digest is 32 bytes, which
// makes 44 characters of Base64, so the buffer of 128 also has room for the terminating zero that
// EVP_EncodeBlock writes but does not count.
std::string sha256_source(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  unsigned char text[128];
  const int size = EVP_EncodeBlock(text, digest, static_cast<int>(length));
  return "'sha256-" + std::string(reinterpret_cast<char*>(text), static_cast<std::size_t>(size)) +
         "'";
}

TEST(EmbeddedAssetTable, HoldsEveryFileOfTheFrontEndBuildAndEachDecodes) {
  const std::filesystem::path root = ORDELIN_FRONTEND_DIST;
  const EmbeddedAssets assets;
  std::size_t files = 0;
  std::vector<std::string> scripts;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) {
      continue;
    }
    ++files;
    // Keys are paths relative to the folder with forward slashes and a leading "/", so
    // "assets/x.js" under the root becomes "/assets/x.js".
    const std::string key = "/" + std::filesystem::relative(item.path(), root).generic_string();
    const std::string bytes = read_file(item.path());
    ASSERT_NE(assets.find(key), nullptr) << key;
    EXPECT_EQ(assets.find(key)->size, bytes.size()) << key;
    EXPECT_EQ(assets.get(key), bytes) << key;
    if (key.starts_with("/assets/") && key.ends_with(".js")) {
      scripts.push_back(sha256_source(bytes));
    }
  }
  // Every file was found above, so equal counts mean that the table has no entry beyond the
  // folder's files.
  EXPECT_EQ(assets.entries().size(), files);
  for (const AssetEntry& entry : assets.entries()) {
    EXPECT_TRUE(decompress_asset(entry.compressed, entry.size)) << entry.key;
  }
  // Without this, two empty lists would compare equal below and prove nothing.
  ASSERT_FALSE(scripts.empty());
  std::vector<std::string> hashes;
  for (std::string_view hash : assets.content_hashes(kEntryPageKey)) {
    hashes.emplace_back(hash);
  }
  // The directory walk has no fixed order, so both lists are sorted before they are compared.
  std::sort(scripts.begin(), scripts.end());
  std::sort(hashes.begin(), hashes.end());
  EXPECT_EQ(hashes, scripts);
}

// The table holds the page, one script, one style sheet, the fonts of every face as .woff2 and as
// .woff (a file under 4 KiB lives in the style sheet instead) and the two licence texts; the page
// asks for the script and the style sheet and for nothing else.
TEST(EmbeddedAssetTable, HoldsOnePageOneScriptOneStyleSheetTheFontsAndTheirLicences) {
  const EmbeddedAssets assets;
  std::map<std::string, int> kinds;
  std::string script;
  std::string style_sheet;
  for (const AssetEntry& entry : assets.entries()) {
    const std::string key(entry.key);
    // The text after the last dot: "/assets/index.d4660f12.js" gives "js". A key without a dot
    // gives the whole key, since npos + 1 is 0, and then shows up as an unexpected kind.
    const std::string kind = key.substr(key.rfind('.') + 1);
    ++kinds[kind];
    if (kind == "js") {
      script = key;
    } else if (kind == "css") {
      style_sheet = key;
    } else if (kind == "woff" || kind == "woff2") {
      EXPECT_TRUE(key.starts_with("/assets/geist-")) << key;
      EXPECT_GE(entry.size, 4096u) << key;
    }
  }
  const std::map<std::string, int> expected{{"html", 1},   {"js", 1},    {"css", 1},
                                            {"woff2", 23}, {"woff", 35}, {"txt", 2}};
  EXPECT_EQ(kinds, expected);
  // 1 + 1 + 1 + 23 + 35 + 2 = 63.
  EXPECT_EQ(assets.entries().size(), 63u);
  EXPECT_NE(assets.find("/licenses/Geist-OFL.txt"), nullptr);
  EXPECT_NE(assets.find("/licenses/GeistMono-OFL.txt"), nullptr);

  const std::optional<std::string> page = assets.get(std::string(kEntryPageKey));
  ASSERT_TRUE(page);
  EXPECT_NE(page->find("<script type=\"module\" crossorigin src=\"" + script + "\"></script>"),
            std::string::npos)
      << *page;
  EXPECT_NE(page->find("<link rel=\"stylesheet\" crossorigin href=\"" + style_sheet + "\">"),
            std::string::npos)
      << *page;
  // "<script" does not match the closing "</script>", so a count of 1 means one element.
  const auto count = [&](std::string_view text) {
    std::size_t found = 0;
    for (std::size_t at = page->find(text); at != std::string::npos;
         at = page->find(text, at + 1)) {
      ++found;
    }
    return found;
  };
  EXPECT_EQ(count("<script"), 1u);
  EXPECT_EQ(count("<link"), 1u);
  EXPECT_NE(page->find("<body>\n    <div id=\"root\"></div>\n  </body>"), std::string::npos);
}

}  // namespace
}  // namespace shell
