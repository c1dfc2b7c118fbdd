// Writes ICO files: one 16-colour image with its transparency mask, the form
// the resource compiler takes for ICON resources.
//
// File layout (little-endian):
//   0  2  reserved 0
//   2  2  type, 1 for icons
//   4  2  image count, here 1
//   6  16 directory entry: width, height, colour count (16), reserved,
//         planes (1), bit count (4), image size, image offset (22)
//   22    the image: a 40-byte BITMAPINFOHEADER whose height is twice the
//         image's, 16 palette entries, the 4-bit colour rows bottom-up, then
//         the 1-bit AND mask rows bottom-up (1 = transparent), each row
//         padded to 4 bytes.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"

namespace art {

class IconFile {
 public:
  // `transparent` holds width x height flags, rows top first. Transparent
  // pixels are written black, so the classic AND-then-XOR drawing leaves
  // the background untouched there.
  static bool Write(const std::string& path, const Canvas& colour, const std::vector<bool>& transparent,
                    std::string* error);
};

}  // namespace art
