// Seven-segment digits as an LCD or vacuum-fluorescent display shows them:
// segments with pointed ends and a diagonal gap at each corner, unlit
// segments faintly visible as a ghost.
#pragma once

#include "Canvas.h"

namespace art {

class SevenSegment {
 public:
  // A digit `width` x `height` pixels with segments `thickness` thick.
  SevenSegment(int width, int height, int thickness);

  // Draws digit 0 to 9, or the blank glyph for -1, with its top-left at (x, y).
  void Draw(Canvas& canvas, int x, int y, int digit, COLORREF lit, COLORREF ghost) const;

 private:
  enum Segment { kA, kB, kC, kD, kE, kF, kG };   // top, upper right, lower right, bottom, lower left, upper left, middle
  bool InSegment(Segment s, int px, int py) const;

  int w_, h_, t_, mid_;
};

}  // namespace art
