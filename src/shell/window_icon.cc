/*
 * Picks the built-in image closest from above to the wanted size and has the platform scale it to
 * that size.
 */
#include "shell/window_icon.h"

namespace shell {

std::optional<platform::webview::Context::Icon> window_icon(std::span<const IconImage> images,
                                                            int size) {
  if (images.empty()) {
    return std::nullopt;
  }
  // Starts at the largest as the fallback: with images of 16 and 48, size 17 takes 48, and so does
  // 96.
  const IconImage* best = &images.back();
  for (const IconImage& image : images) {
    if (image.size >= size) {
      best = &image;
      break;
    }
  }
  return platform::webview::icon_from_png(best->png, size);
}

std::optional<platform::webview::Context::Icon> default_window_icon() {
  return window_icon(built_in_icon_images(), platform::webview::large_icon_size());
}

}  // namespace shell
