// DrawBitmapAt: a whole bitmap copied with its top-left corner at (x, y) of a
// context, its size and origin taken in the context's logical units.
#pragma once

#include "runtime/windows.h"

namespace diskorax {

void DrawBitmapAt(HDC dc, HBITMAP bitmap, int x, int y);

}  // namespace diskorax
