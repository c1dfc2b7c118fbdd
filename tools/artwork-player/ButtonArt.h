// The panel's keys: the transport keys with their player and database faces,
// the four keys of the side column, the 24 track keys and the mode switch.
// Every key bitmap holds the released image above the pressed one.
#pragma once

#include <memory>

#include "Canvas.h"

namespace art {

class ButtonArt {
 public:
  static std::unique_ptr<Canvas> TransportKey(int picture);   // 200-207, 213-220: 35 x 38
  static std::unique_ptr<Canvas> SideKey(int picture);        // 208-211: 31 x 38
  static std::unique_ptr<Canvas> TrackKey(int track);         // 1-24 (pictures 221-244): 17 x 30
  static std::unique_ptr<Canvas> ModeSwitch();                // "SWITCH": 15 x 22

  // A raised key body filling the rectangle (right, bottom exclusive) with a
  // black outline; rounded leaves its corner pixels to the ground.
  static void DrawKeyBody(Canvas& c, RECT body, bool pressed, bool rounded);
};

}  // namespace art
