// "BMP_INFOABOUT", the picture at the head of the about box's credits: a
// disc and the program's name on black, so it runs seamlessly into the
// scrolling white-on-black credit lines.
#pragma once

#include <memory>

#include "Canvas.h"

namespace art {

class AboutArt {
 public:
  static std::unique_ptr<Canvas> Picture();   // 248 x 100, 256 colours
};

}  // namespace art
