// The minimized player's icons 1 to 4: a compact disc, each frame turned a
// quarter step further, so that the icon spins while the disc plays.
#pragma once

#include <memory>
#include <vector>

#include "Canvas.h"

namespace art {

class IconArt {
 public:
  struct Image {
    std::unique_ptr<Canvas> colour;
    std::vector<bool> transparent;   // 32 x 32, rows top first
  };
  static Image Disc(int frame);   // frame 1..4
};

}  // namespace art
