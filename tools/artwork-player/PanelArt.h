// The panel backgrounds: "BMP_BACKFRAME" for the full layout and
// "BMP_LITTLE" for the small one. Both continue the caption's raised rim
// round the window and set the display glass, the key wells and the mode
// switch's bezel and labels exactly where the player puts its controls.
#pragma once

#include <memory>

#include "Canvas.h"

namespace art {

class PanelArt {
 public:
  static std::unique_ptr<Canvas> FullBackground();    // 430 x 180
  static std::unique_ptr<Canvas> SmallBackground();   // 185 x 75

  // Prints `text` so that the middle of its capitals sits on row cy.
  static void Label(Canvas& c, int x, int cy, const char* text, const char* face, int height, int weight,
                    COLORREF colour, int extra = 0);
};

}  // namespace art
