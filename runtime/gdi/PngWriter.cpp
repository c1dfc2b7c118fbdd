// PNG files of surfaces (8-bit RGB), for screenshots and for looking at tests.
#include <png.h>

#include <vector>

#include "runtime/gdi.h"

namespace rt {

// Unpacks each pixel into red, green and blue bytes and has libpng write the packed rows to a
// file; the pixel list must match width times height. Empty surfaces and paths are refused.
bool WritePng(const Surface& s, const std::string& path) {
  if (s.width <= 0 || s.height <= 0 || path.empty()) return false;
  std::vector<png_byte> rgb(static_cast<size_t>(s.width) * s.height * 3);
  size_t i = 0;
  for (Pixel p : s.pixels) {
    rgb[i++] = static_cast<png_byte>((p >> 16) & 0xFF);
    rgb[i++] = static_cast<png_byte>((p >> 8) & 0xFF);
    rgb[i++] = static_cast<png_byte>(p & 0xFF);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(s.width);
  image.height = static_cast<png_uint_32>(s.height);
  image.format = PNG_FORMAT_RGB;
  int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

// A handle that yields no surface gives false before anything is written.
bool WriteBitmapPng(HBITMAP bitmap, const std::string& path) {
  Surface* s = BitmapSurface(bitmap);
  return s && WritePng(*s, path);
}

}  // namespace rt
