// The pictures of the self-drawn caption: the system-menu box and the
// minimize and layout buttons, each in the normal size and in the big size
// used when the system's caption buttons are larger than 18 pixels.
#pragma once

#include <memory>

#include "Canvas.h"

namespace art {

class CaptionArt {
 public:
  enum class Face { kMinimize, kLargeWindow, kSmallWindow };

  static std::unique_ptr<Canvas> SystemMenuBox(bool big);        // 17 x 17 / 25 x 26
  static std::unique_ptr<Canvas> Button(Face face, bool big);    // 18 x 34 / 26 x 52
};

}  // namespace art
