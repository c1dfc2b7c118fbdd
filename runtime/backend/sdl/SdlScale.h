// The SDL backend's scale for HiDPI screens: every top-level window is shown
// `scale` times its size, each pixel of its surface a block of scale × scale
// screen pixels (nearest neighbour: the panel's pixel art stays sharp), and
// screen points come back divided by it. The runtime itself knows nothing of
// it: its screen is the real one divided by the scale.
//
// The scale is a whole number, chosen once at start: DISKORA_SCALE if set,
// else GDK_SCALE (the desktop's own setting), else the X resource Xft.dpi at
// 192 and above (twice 96 per inch and more: 2 for 192, 3 for 288), else 1.
// Values that are not whole numbers from 1 to 8 are passed over.
#pragma once

#include <vector>

#include "runtime/surface.h"

namespace rt::sdl {

constexpr int kMaxScale = 8;

int ChooseScale(const char* diskoraScale, const char* gdkScale, int xftDpi);

// The w × h pixels at `src` (rows `pitch` pixels apart), each one made a
// block of scale × scale pixels: (w · scale) × (h · scale) pixels, row by row.
std::vector<Pixel> ScaledUp(const Pixel* src, int pitch, int w, int h, int scale);

}  // namespace rt::sdl
