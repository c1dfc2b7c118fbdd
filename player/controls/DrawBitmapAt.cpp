/*
 * Copies through a memory context set to the target's mapping mode, so pixel size and source
 * origin convert to matching logical units; an unreadable bitmap draws nothing.
 */
#include "player/controls/DrawBitmapAt.h"

#include "runtime/gdiscope.h"
#include "runtime/windows.h"
namespace diskorax {

void DrawBitmapAt(HDC dc, HBITMAP bitmap, int x, int y) {
  BITMAP bm{};
  if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) return;
  rt::MemoryDC mem(dc, bitmap);
  SetMapMode(mem, GetMapMode(dc));
  POINT size{bm.bmWidth, bm.bmHeight};
  DPtoLP(dc, &size, 1);
  POINT origin{0, 0};
  DPtoLP(mem, &origin, 1);
  BitBlt(dc, x, y, size.x, size.y, mem, origin.x, origin.y, SRCCOPY);
}

}  // namespace diskorax
