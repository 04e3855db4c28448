/*
 * Turns PNG bytes into a square block of RGBA rows with straight alpha at a requested pixel size,
 * giving nullopt when decoding or allocation fails, and reports the width GTK uses for dialog
 * icons, with 32 as the fallback.
 */
#include <gtk/gtk.h>

#include <cstddef>
#include <cstring>

#include "platform/webview.h"

namespace platform::webview {

int large_icon_size() {
  int width = 0;
  int height = 0;
  if (!gtk_icon_size_lookup(GTK_ICON_SIZE_DIALOG, &width, &height) || width <= 0) {
    return 32;
  }
  return width;
}

std::optional<Context::Icon> icon_from_png(std::string_view png, int size) {
  if (size <= 0) {
    return std::nullopt;
  }
  GError* error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
  if (loader == nullptr) {
    g_clear_error(&error);
    return std::nullopt;
  }
  // Closing tells the decoder that the input has ended, so a truncated PNG can still fail here
  // after a successful write. A failed write skips the close because GdkPixbuf has then closed the
  // loader itself.
  const bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()),
                                            png.size(), &error) &&
                    gdk_pixbuf_loader_close(loader, &error);
  g_clear_error(&error);
  // Borrowed from the loader, which therefore has to outlive the drawing below.
  GdkPixbuf* image = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  std::optional<Context::Icon> icon;
  if (image != nullptr) {
    // Drawn onto a cleared RGBA canvas, so that an image without alpha or of another size comes
    // out as the same rows.
    GdkPixbuf* canvas = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
    if (canvas != nullptr) {
      gdk_pixbuf_fill(canvas, 0);
      // Each axis is scaled on its own: a 64x32 image asked for at 32 gets factors 0.5 and 1.0 and
      // is squeezed into the square.
      const double x_scale = static_cast<double>(size) / gdk_pixbuf_get_width(image);
      const double y_scale = static_cast<double>(size) / gdk_pixbuf_get_height(image);
      gdk_pixbuf_composite(image, canvas, 0, 0, size, size, 0, 0, x_scale, y_scale,
                           GDK_INTERP_HYPER, 255);
      Context::Icon rows;
      rows.width = size;
      rows.height = size;
      const std::size_t row_bytes = static_cast<std::size_t>(size) * 4;
      rows.rgba.resize(row_bytes * static_cast<std::size_t>(size));
      const guchar* pixels = gdk_pixbuf_read_pixels(canvas);
      const int stride = gdk_pixbuf_get_rowstride(canvas);
      // The canvas may pad its rows, so the copy goes row by row: stride steps through the source,
      // row_bytes through the tightly packed result.
      for (int y = 0; y < size; ++y) {
        std::memcpy(rows.rgba.data() + row_bytes * static_cast<std::size_t>(y),
                    pixels + static_cast<std::ptrdiff_t>(stride) * y, row_bytes);
      }
      icon = std::move(rows);
      g_object_unref(canvas);
    }
  }
  g_object_unref(loader);
  return icon;
}

}  // namespace platform::webview
