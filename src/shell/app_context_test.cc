/*
 * Checks the application context as the web view would receive it, and the files and policy served
 * from the real embedded assets. Expected names and sizes are written out as literals, so a change
 * to the constants must be repeated here. The start-up colour is checked through the same theme
 * lookup that reads the settings.
 */
#include "shell/app_context.h"

#include <gtest/gtest.h>

#include <array>

#include "settings/config.h"
#include "settings/words.h"
#include "shell/startup_colour.h"

namespace shell {
namespace {

TEST(StartupColour, FollowsTheSavedTheme) {
  // The second row holds words that match no theme exactly, by case, by name or by being empty;
  // they must give the default colour.
  const struct {
    const char* theme;
    std::array<std::uint8_t, 3> colour;
  } cases[] = {
      {"default", {19, 19, 21}}, {"neon", {11, 8, 32}},  {"paper", {247, 246, 243}},
      {"Neon", {19, 19, 21}},    {"dark", {19, 19, 21}}, {"", {19, 19, 21}},
  };
  for (const auto& c : cases) {
    ::settings::Config config;
    config.theme = c.theme;
    EXPECT_EQ(startup_colour(::settings::theme_index(config)), c.colour) << c.theme;
  }
}

TEST(AppContext, DescribesTheOneMainWindowAndTheGrants) {
  const platform::webview::Context context = build_context(std::make_shared<EmbeddedAssets>());
  EXPECT_EQ(context.product_name, "Ordelin");
  EXPECT_EQ(context.version, "1.29.2-alpha");
  EXPECT_EQ(context.identifier, "com.quemarl.ordelin");
  ASSERT_EQ(context.windows.size(), 1u);
  const platform::webview::WindowConfig& main = context.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.page, "index.html");
  EXPECT_EQ(main.title, "Ordelin");
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(main.height, 800);
  EXPECT_EQ(main.min_width, 900);
  EXPECT_EQ(main.min_height, 600);
  EXPECT_FALSE(main.create_at_start);
  // The program's own icon at the size of a large icon.
  ASSERT_TRUE(context.default_icon);
  const int size = platform::webview::large_icon_size();
  EXPECT_EQ(size, 48);
  EXPECT_EQ(context.default_icon->width, size);
  EXPECT_EQ(context.default_icon->height, size);
  // Four bytes per pixel, so 48 * 48 * 4 = 9216.
  EXPECT_EQ(context.default_icon->rgba.size(), static_cast<std::size_t>(size) * size * 4);
  EXPECT_EQ(
      context.granted_commands,
      (std::vector<std::string>{"shell:event|emit", "shell:event|emit_to", "shell:event|listen",
                                "shell:event|unlisten", "shell:webview|set_background_color",
                                "shell:window|set_background_color"}));
}

TEST(AppContext, TheEntryPageCarriesThePolicyWithTheBundleHash) {
  const auto assets = std::make_shared<EmbeddedAssets>();
  const AssetServer server(assets);
  // "/" is no key in itself; it must resolve to the entry page, whose bytes are compared below.
  const auto page = server.serve("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->media_type, "text/html");
  EXPECT_EQ(page->body, assets->get("/index.html"));
  const std::string& policy = page->content_security_policy;
  // Requires at least one hash, since the loop that follows would pass on an empty list.
  EXPECT_TRUE(policy.starts_with("script-src 'self' 'sha256-")) << policy;
  for (const std::string_view hash : assets->content_hashes(kEntryPageKey)) {
    EXPECT_NE(policy.find(hash), std::string::npos) << hash;
  }
  for (const char* part :
       {"style-src 'self' 'unsafe-inline'", "img-src 'self' data: blob:", "font-src 'self' data:",
        "connect-src 'self'", "object-src 'none'", "base-uri 'none'", "frame-ancestors 'none'"}) {
    EXPECT_NE(policy.find(part), std::string::npos) << part;
  }
  // Serves each file under its own key. One that failed to decompress would fall back to the entry
  // page, which the media type check reveals for files that are not HTML. The policy must be
  // present exactly on the HTML ones.
  for (const AssetEntry& entry : assets->entries()) {
    const auto file = server.serve(entry.key);
    ASSERT_TRUE(file) << entry.key;
    EXPECT_EQ(file->media_type, media_type_for(entry.key));
    EXPECT_EQ(file->content_security_policy.empty(), file->media_type != "text/html") << entry.key;
  }
}

TEST(AppContext, PolicyListsEveryScriptHash) {
  // The first 40 characters end with the semicolon, which shows that both hashes are there, in
  // order, with nothing after them.
  EXPECT_EQ(content_security_policy({"'sha256-a'", "'sha256-b'"}).substr(0, 40),
            "script-src 'self' 'sha256-a' 'sha256-b';");
}

}  // namespace
}  // namespace shell
