#pragma once
// The program's own icon, built into it from data/icons, and the default window icon made from
// it at the desktop's size of a large icon.

#include <optional>
#include <span>
#include <string_view>

#include "platform/webview.h"

namespace shell {

// One square PNG image of the icon, `size` pixels wide.
struct IconImage {
  int size = 0;
  std::string_view png;
};

// The icon's images built into the program, smallest first.
std::span<const IconImage> built_in_icon_images();

// The icon of `size` pixels drawn from the smallest of `images` at least that large (the largest
// when none is); none when there is no image or it cannot be read. REQUIRES: `images` smallest
// first.
std::optional<platform::webview::Context::Icon> window_icon(std::span<const IconImage> images,
                                                            int size);

// The default window icon: the built-in icon at the size of a large icon; none when it cannot be
// made, and the window then has no icon of its own.
std::optional<platform::webview::Context::Icon> default_window_icon();

}  // namespace shell
