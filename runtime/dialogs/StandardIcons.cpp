// The standard icons (IDI_APPLICATION, IDI_HAND, IDI_QUESTION,
// IDI_EXCLAMATION, IDI_ASTERISK) that message boxes show and LoadIcon(0, ...)
// gives, drawn here once in the look of the classic ones.
#include <map>

#include "runtime/controls.h"
#include "runtime/dialogs.h"
#include "runtime/gdi.h"
#include "runtime/gdiscope.h"
#include "runtime/resource.h"
#include "runtime/window.h"

namespace rt::dlg {
namespace {

// Draws the standard icons with GDI calls and hands them out through a loader hook. Each icon is
// built on a pair of 32 by 32 bitmaps, one for colour and one for the mask, which Finish joins
// into an HICON. An icon is drawn when its id is first asked for and then served from a map, so
// installing the loader draws nothing.
constexpr int kSize = 32;

// The constructor acquires the DCs and bitmaps and Finish releases them. There is no destructor,
// so a Canvas must be finished exactly once and not used afterwards.
struct Canvas {
  HDC color = 0;
  HDC mask = 0;
  HBITMAP colorBits = 0;
  HBITMAP maskBits = 0;
  HGDIOBJ oldColor = 0;
  HGDIOBJ oldMask = 0;

  Canvas() {
    HDC screen = GetDC(0);
    color = CreateCompatibleDC(screen);
    mask = CreateCompatibleDC(screen);
    colorBits = CreateCompatibleBitmap(screen, kSize, kSize);
    maskBits = CreateCompatibleBitmap(screen, kSize, kSize);
    ReleaseDC(0, screen);
    oldColor = SelectObject(color, colorBits);
    oldMask = SelectObject(mask, maskBits);
    RECT all{0, 0, kSize, kSize};
    // Black colour under a white mask leaves the screen as it is, so whatever is not drawn later
    // stays see-through.
    FillRect(color, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(mask, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));   // transparent
  }
  // A shape in `fill` with an `edge` outline, opaque in the mask.
  template <class Draw>
  void Shape(COLORREF fill, COLORREF edge, Draw draw) {
    {
      // The selections are declared after the brush and pen and so are destroyed first; a GDI
      // object must not be deleted while selected. The draw function runs once per bitmap and has
      // to leave brush and pen alone, or the mask would not match.
      rt::Owned brush(CreateSolidBrush(fill)), pen(CreatePen(PS_SOLID, 1, edge));
      rt::Selection withBrush(color, brush), withPen(color, pen);
      draw(color);
    }
    rt::Selection maskBrush(mask, GetStockObject(BLACK_BRUSH)), maskPen(mask, GetStockObject(BLACK_PEN));
    draw(mask);
  }
  // Writes to the colour bitmap alone, so the text must lie on a shape that has already made the
  // mask opaque. The negative height asks for the character height without internal leading.
  void Glyph(const char* text, COLORREF c, int height, int y) {
    rt::Owned font(CreateFont(-height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Times New Roman"));
    rt::Selection withFont(color, font);
    SetBkMode(color, TRANSPARENT);
    SetTextColor(color, c);
    RECT r{0, y, kSize, kSize};
    DrawText(color, text, -1, &r, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  }
  HICON Finish() {
    // The bitmaps have to be out of their DCs before they are used for the icon and deleted.
    SelectObject(color, oldColor);
    SelectObject(mask, oldMask);
    DeleteDC(color);
    DeleteDC(mask);
    HICON icon = CreateIconFromImages(colorBits, maskBits);
    DeleteObject(colorBits);
    DeleteObject(maskBits);
    return icon;
  }
};

// A speech balloon: an ellipse with a tail at the lower left.
void Balloon(Canvas& c, COLORREF fill) {
  c.Shape(fill, RGB(0, 0, 0), [](HDC dc) {
    Ellipse(dc, 1, 1, 31, 25);
    POINT tail[3] = {{7, 20}, {4, 31}, {15, 23}};
    Polygon(dc, tail, 3);
  });
  // A second ellipse, one pixel smaller and edged in the fill colour, paints over the tail's
  // outline inside the balloon so the two look like one shape.
  c.Shape(fill, fill, [](HDC dc) { Ellipse(dc, 2, 2, 30, 24); });
}

HICON Draw(WORD id) {
  Canvas c;
  switch (id) {
    case OIC_HAND:
      // A red stop sign with a white bar.
      c.Shape(RGB(255, 0, 0), RGB(128, 0, 0), [](HDC dc) {
        POINT oct[8] = {{10, 1}, {21, 1}, {30, 10}, {30, 21}, {21, 30}, {10, 30}, {1, 21}, {1, 10}};
        Polygon(dc, oct, 8);
      });
      c.Shape(RGB(255, 255, 255), RGB(255, 255, 255), [](HDC dc) { Rectangle(dc, 6, 13, 26, 19); });
      break;
    case OIC_QUES:
      Balloon(c, RGB(255, 255, 255));
      c.Glyph("?", RGB(0, 0, 255), 22, 0);
      break;
    case OIC_BANG:
      Balloon(c, RGB(255, 255, 255));
      c.Glyph("!", RGB(0, 0, 0), 22, 0);
      break;
    case OIC_NOTE:
      Balloon(c, RGB(255, 255, 255));
      c.Glyph("i", RGB(0, 0, 255), 22, 0);
      break;
    default:
      // The plain program icon: a window with a caption.
      c.Shape(RGB(255, 255, 255), RGB(0, 0, 0), [](HDC dc) { Rectangle(dc, 2, 4, 30, 28); });
      c.Shape(RGB(0, 0, 128), RGB(0, 0, 0), [](HDC dc) { Rectangle(dc, 2, 4, 30, 10); });
      break;
  }
  return c.Finish();
}

HICON StandardIcon(WORD id) {
  // Ids outside the range give 0. OIC_SAMPLE has no case in Draw and gets the program icon from
  // its default.
  if (id < OIC_SAMPLE || id > OIC_NOTE) return 0;
  static std::map<WORD, HICON> icons;
  auto it = icons.find(id);
  if (it != icons.end()) return it->second;
  HICON icon = Draw(id);
  // The map keeps the handle and gives the same one out again, so a caller must not destroy it.
  icons[id] = icon;
  return icon;
}

}  // namespace

void InstallStandardIcons() {
  static bool done = false;
  if (done) return;
  done = true;
  rt::SetStandardIconLoader(StandardIcon);
}

}  // namespace rt::dlg
