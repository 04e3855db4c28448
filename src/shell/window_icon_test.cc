/*
 * Checks the built-in icon images and the choice among images of different sizes. Results are
 * judged by their dimensions and by the alpha of single pixels, read straight from the decoded
 * RGBA bytes.
 */
#include "shell/window_icon.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace shell {
namespace {

using Icon = platform::webview::Context::Icon;

// An empty view when no built-in image has exactly this size.
std::string_view built_in(int size) {
  for (const IconImage& image : built_in_icon_images()) {
    if (image.size == size) {
      return image.png;
    }
  }
  return {};
}

// Four bytes per pixel, row by row, alpha last: in a 16-pixel icon (8, 8) is at (8 * 16 + 8) * 4 +
// 3 = 547. The point must lie inside the icon.
std::uint8_t alpha_at(const Icon& icon, int x, int y) {
  return icon.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(icon.width) +
                    static_cast<std::size_t>(x)) *
                       4 +
                   3];
}

TEST(WindowIcon, BuiltInAtTheSizesTheDesktopAsksFor) {
  std::vector<int> sizes;
  for (const IconImage& image : built_in_icon_images()) {
    sizes.push_back(image.size);
    const std::optional<Icon> icon = platform::webview::icon_from_png(image.png, image.size);
    ASSERT_TRUE(icon) << image.size;
    // A transparent corner round an opaque tile.
    EXPECT_EQ(alpha_at(*icon, 0, 0), 0) << image.size;
    EXPECT_EQ(alpha_at(*icon, image.size / 2, image.size / 2), 255) << image.size;
  }
  // The order counts as well, because window_icon() relies on smallest first.
  EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48, 64, 128, 256}));
}

TEST(WindowIcon, DrawsTheSmallestImageAtLeastAsLargeAndNothingWhenItCannotBeRead) {
  // The 16-pixel image is unreadable on purpose: a result of none reveals that it was the one
  // chosen. Sizes 0 and -5 choose it too, as 16 is at least as large.
  const IconImage images[] = {{16, "not a picture"}, {48, built_in(48)}};
  const struct {
    int size;
    bool made;
  } cases[] = {
      {8, false},   // the unreadable 16 px image is the one that fits
      {16, false},  //
      {17, true},   // the 48 px image drawn smaller
      {48, true},   //
      {96, true},   // the largest, drawn larger
      {0, false},   //
      {-5, false},  //
  };
  for (const auto& c : cases) {
    const std::optional<Icon> icon = window_icon(images, c.size);
    ASSERT_EQ(icon.has_value(), c.made) << c.size;
    if (!icon) {
      continue;
    }
    EXPECT_EQ(icon->width, c.size);
    EXPECT_EQ(icon->height, c.size);
    EXPECT_EQ(icon->rgba.size(), static_cast<std::size_t>(c.size) * c.size * 4);
    EXPECT_EQ(alpha_at(*icon, c.size / 2, c.size / 2), 255) << c.size;
  }
  EXPECT_FALSE(window_icon({}, 48));
}

}  // namespace
}  // namespace shell
