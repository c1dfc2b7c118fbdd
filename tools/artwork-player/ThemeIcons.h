// The player's icon for desktops: the first frame of the minimized icon
// (IconArt::Disc) as PNG files with an alpha channel, one per size of the
// freedesktop icon theme "hicolor", at
//
//   <root>/hicolor/<N>x<N>/apps/diskora.png
//
// The 32 x 32 pixel art is scaled by nearest neighbour, so every size keeps
// the hard edges of the original; transparent pixels get alpha 0.
#pragma once

#include <string>
#include <vector>

namespace art {

class ThemeIcons {
 public:
  static const std::vector<int>& Sizes();   // 16, 22, 24, 32, 48, 64, 128, 256
  static std::string RelativePath(int size);   // hicolor/<N>x<N>/apps/diskora.png
  // Writes every size below `root`, making the folders; false with *error
  // naming the file that failed.
  static bool WriteAll(const std::string& root, std::string* error);
};

}  // namespace art
