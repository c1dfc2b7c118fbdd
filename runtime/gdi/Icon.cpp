// Icons: a colour image and a monochrome mask, drawn as (destination AND mask)
// XOR colour, so mask 1 with colour black keeps the screen and mask 1 with a
// colour inverts it.
#include <algorithm>

#include "gdi/GdiObjects.h"

using namespace rt::gdi;
using rt::Pixel;
using rt::ColorFromPixel;

namespace rt {

// Builds icons from bitmaps, keeps them in the GDI object table and draws them through a context's
// clip. The icon holds its own surfaces, so CreateIcon can delete its temporary bitmaps straight
// after building from them. Without a mask the mask stays 0 and the image is opaque; a mask
// smaller than the image is refused, and a larger one is cropped to its top-left part. Drawing
// relies on both surfaces having the same size.
HICON CreateIconFromImages(HBITMAP color, HBITMAP mask) {
  BitmapObject* c = FindBitmap(color);
  BitmapObject* m = mask ? FindBitmap(mask) : nullptr;
  if (!c || (mask && !m)) return 0;
  int w = c->surface.width, h = c->surface.height;
  if (m && (m->surface.width < w || m->surface.height < h)) return 0;
  auto icon = std::make_unique<IconObject>();
  icon->color = c->surface;
  icon->mask.Resize(w, h, 0);
  if (m) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) icon->mask.Row(y)[x] = MonoPixel(ColorFromPixel(m->surface.Row(y)[x]));
  }
  return Add(std::move(icon));
}

// The pointer leads into the icon itself and is valid only until DestroyIcon.
const Surface* IconColorSurface(HICON h) {
  IconObject* i = FindIcon(h);
  return i ? &i->color : nullptr;
}

const Surface* IconMaskSurface(HICON h) {
  IconObject* i = FindIcon(h);
  return i ? &i->mask : nullptr;
}

}  // namespace rt

HICON CreateIcon(HINSTANCE, int w, int h, BYTE planes, BYTE bitsPixel, const void* andBits, const void* xorBits) {
  if (w <= 0 || h <= 0 || !andBits || !xorBits) return 0;
  HBITMAP mask = CreateBitmap(w, h, 1, 1, andBits);
  // A one-bit image is a colour image of black and white here.
  HBITMAP color = CreateBitmap(w, h, planes, bitsPixel, xorBits);
  HICON icon = 0;
  if (mask && color) {
    if (BitmapObject* c = FindBitmap(color)) c->mono = false;
    icon = rt::CreateIconFromImages(color, mask);
  }
  // Reached on failure too, so a bitmap is not left behind when the other could not be made; a 0
  // handle is simply rejected.
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

// Frees at once, without consulting the selection count.
BOOL DestroyIcon(HICON h) {
  if (!FindIcon(h)) return FALSE;
  Free(h);
  return TRUE;
}

BOOL DrawIcon(HDC h, int x, int y, HICON icon) {
  DcObject* dc = FindDC(h);
  IconObject* ic = FindIcon(icon);
  if (!dc || !ic) return FALSE;
  if (!dc->surface) return TRUE;
  int sx = SurfaceX(*dc, x), sy = SurfaceY(*dc, y);
  int w = ic->color.width, ht = ic->color.height;
  for (const RECT& c : ClipRects(*dc)) {
    // An icon at sx = -5 with a clip starting at 0 begins at x0 = 0 and reads its column 5. Where
    // they do not meet, x0 >= x1 and nothing is drawn.
    int x0 = std::max(static_cast<int>(c.left), sx), x1 = std::min(static_cast<int>(c.right), sx + w);
    int y0 = std::max(static_cast<int>(c.top), sy), y1 = std::min(static_cast<int>(c.bottom), sy + ht);
    for (int yy = y0; yy < y1; ++yy) {
      Pixel* row = dc->surface->Row(yy);
      const Pixel* cr = ic->color.Row(yy - sy);
      const Pixel* mr = ic->mask.Row(yy - sy);
      for (int xx = x0; xx < x1; ++xx) {
        // Mask 0 replaces the pixel with the colour. Mask and colour both 0xFFFFFF turn 0x123456
        // into 0xEDCBA9.
        Pixel p = (row[xx] & mr[xx - sx]) ^ cr[xx - sx];
        row[xx] = dc->mono ? MonoPixel(ColorFromPixel(p)) : (p & 0xFFFFFF);
      }
    }
  }
  return TRUE;
}
