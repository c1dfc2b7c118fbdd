/*
 * Draws the icon once, then for each size resamples it into an RGBA buffer, makes the folder and
 * writes the PNG. The first failure ends the run; sizes already written stay on disk.
 */
#include "ThemeIcons.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>

#include "IconArt.h"

namespace art {
namespace {

bool MakeDirectories(const std::string& path) {
  // Starting at 1 skips the empty prefix of an absolute path; "out/hicolor" makes "out", then
  // "out/hicolor".
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    // EEXIST counts as success, so a second run over the same root passes.
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

const std::vector<int>& ThemeIcons::Sizes() {
  static const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256};
  return sizes;
}

std::string ThemeIcons::RelativePath(int size) {
  std::string n = std::to_string(size);
  return "hicolor/" + n + "x" + n + "/apps/diskora.png";
}

bool ThemeIcons::WriteAll(const std::string& root, std::string* error) {
  IconArt::Image icon = IconArt::Disc(1);
  const int w = icon.colour->width(), h = icon.colour->height();
  for (int size : Sizes()) {
    std::vector<png_byte> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // Division rounds down, so sx stays below w: with w = 32 and size = 48, x = 0, 1, 2 read
        // columns 0, 0, 1 and x = 47 reads 31.
        int sx = x * w / size, sy = y * h / size;
        COLORREF c = icon.colour->At(sx, sy);
        png_byte* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
        bool clear = icon.transparent[static_cast<size_t>(sy) * w + sx];
        p[0] = clear ? 0 : GetRValue(c);
        p[1] = clear ? 0 : GetGValue(c);
        p[2] = clear ? 0 : GetBValue(c);
        p[3] = clear ? 0 : 255;
      }
    std::string path = root + "/" + RelativePath(size);
    if (!MakeDirectories(path.substr(0, path.rfind('/')))) {
      *error = path + ": the folder cannot be made";
      return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    // Row stride 0 means rows packed without padding, as in rgba.
    int ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr);
    png_image_free(&image);
    if (!ok) {
      *error = path + ": the PNG writer failed";
      return false;
    }
  }
  return true;
}

}  // namespace art
