// Drawing into surfaces: contexts, brushes, pens, shapes, clipping and coordinates.
#include <gtest/gtest.h>

#include <string>

#include "runtime/gdi.h"
#include "runtime/messages.h"
#include "runtime/window.h"

namespace {

constexpr rt::Pixel kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF;

// A small window-like surface with a context covering all of it.
struct Canvas {
  rt::Surface surface;
  HDC dc;
  explicit Canvas(int w = 16, int h = 16, rt::Pixel fill = kWhite, POINT origin = {0, 0})
      : surface(w, h, fill) {
    dc = rt::CreateSurfaceDC(&surface, origin, rt::Region(RECT{0, 0, w, h}), 0);
  }
  ~Canvas() { rt::DeleteSurfaceDC(dc); }
  rt::Pixel At(int x, int y) const { return surface.At(x, y); }
  // The picture as text rows, '#' for `ink`, '.' for anything else.
  std::string Rows(rt::Pixel ink, int x0, int y0, int x1, int y1) const {
    std::string s;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) s += At(x, y) == ink ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

TEST(SurfaceDC, FillRectHonoursOriginAndClip) {
  rt::Surface s(20, 10, kWhite);
  // A child at (4, 2) of its top-level surface whose visible part ends at x = 10.
  HDC dc = rt::CreateSurfaceDC(&s, {4, 2}, rt::Region(RECT{4, 2, 10, 8}), 0);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{0, 0, 100, 100};
  EXPECT_TRUE(FillRect(dc, &r, red));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(s.At(x, y), (x >= 4 && x < 10 && y >= 2 && y < 8) ? kRed : kWhite) << x << "," << y;
  // The window layer moves the child: the same context follows.
  rt::SetSurfaceDCClip(dc, {0, 0}, rt::Region(RECT{0, 0, 2, 2}));
  RECT all{0, 0, 20, 10};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(s.At(1, 1), kBlack);
  EXPECT_EQ(s.At(2, 2), kWhite);
  EXPECT_EQ(s.At(4, 4), kRed);
  rt::DeleteSurfaceDC(dc);
  DeleteObject(red);
}

TEST(SurfaceDC, ASurfaceThatShrankUnderAContextIsNotDrawnPastItsEnd) {
  rt::Surface s(40, 10, kWhite);
  HDC dc = rt::CreateSurfaceDC(&s, {0, 0}, rt::Region(RECT{0, 0, 40, 10}), 0);
  RECT all{0, 0, 40, 10};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));   // the clip is worked out
  s.Resize(8, 8, kBlack);
  // Columns 8 to 39 of row 0 lie outside the smaller surface; drawn with the
  // old width they would land on its later rows.
  RECT right{8, 0, 40, 1};
  FillRect(dc, &right, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(s.At(x, y), kBlack) << x << "," << y;
  rt::DeleteSurfaceDC(dc);
}

TEST(SurfaceDC, StockObjectsAndSelection) {
  Canvas c;
  HGDIOBJ pen = GetStockObject(BLACK_PEN);
  HGDIOBJ brush = GetStockObject(WHITE_BRUSH);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), brush);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  HBRUSH mine = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(SelectObject(c.dc, mine), brush);
  EXPECT_EQ(SelectObject(c.dc, brush), mine);
  LOGBRUSH lb{};
  EXPECT_EQ(GetObject(mine, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
  EXPECT_TRUE(DeleteObject(mine));
  EXPECT_EQ(rt::GdiObjectType(mine), 0);
  EXPECT_TRUE(DeleteObject(GetStockObject(GRAY_BRUSH)));   // stock objects stay
  EXPECT_EQ(rt::GdiObjectType(GetStockObject(GRAY_BRUSH)), OBJ_BRUSH);
  EXPECT_EQ(GetStockObject(9), 0);
}

TEST(SurfaceDC, DeletingASelectedObjectWaitsUntilItIsDeselected) {
  Canvas c;
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(c.dc, blue);
  EXPECT_TRUE(DeleteObject(blue));
  EXPECT_TRUE(PatBlt(c.dc, 0, 0, 2, 2, PATCOPY));   // still paints with it
  EXPECT_EQ(c.At(1, 1), kBlue);
  SelectObject(c.dc, old);
  EXPECT_EQ(rt::GdiObjectType(blue), 0);
}


TEST(SurfaceDC, AFreedHandleStaysDeadWhileNewObjectsComeAndGo) {
  // A program that kept a handle after deleting it must not find somebody
  // else's brush, bitmap or context behind it after a few hundred repaints.
  HBRUSH stale = CreateSolidBrush(RGB(1, 2, 3));
  HDC staleDc = CreateCompatibleDC(0);
  DeleteObject(stale);
  DeleteDC(staleDc);
  for (int i = 0; i < 3000; ++i) {
    HBRUSH b = CreateSolidBrush(RGB(4, 5, 6));
    HBITMAP bm = CreateBitmap(2, 2, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(0);
    ASSERT_NE(b, stale) << "after " << i << " rounds";
    ASSERT_NE(bm, stale);
    ASSERT_NE(dc, staleDc);
    ASSERT_NE(b, staleDc);
    DeleteDC(dc);
    DeleteObject(bm);
    DeleteObject(b);
  }
  EXPECT_EQ(rt::GdiObjectType(stale), 0);
  EXPECT_EQ(rt::GdiObjectType(staleDc), 0);
}

TEST(Shapes, LinesLeaveOutTheirEndPoint) {
  Canvas c(8, 6);
  MoveTo(c.dc, 0, 0);
  LineTo(c.dc, 4, 0);
  MoveTo(c.dc, 0, 1);
  LineTo(c.dc, 3, 4);
  MoveTo(c.dc, 7, 5);
  LineTo(c.dc, 7, 1);
  EXPECT_EQ(c.Rows(kBlack, 0, 0, 8, 6),
            "####....\n"
            "#.......\n"
            ".#.....#\n"
            "..#....#\n"
            ".......#\n"
            ".......#\n");
  POINT p{};
  GetCurrentPositionEx(c.dc, &p);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 1);
  // Polyline does not draw its last point either.
  Canvas d(6, 3);
  POINT pts[3] = {{0, 0}, {3, 0}, {3, 2}};
  Polyline(d.dc, pts, 3);
  EXPECT_EQ(d.Rows(kBlack, 0, 0, 6, 3), "####..\n...#..\n......\n");
}

TEST(Shapes, PensWidthStylesAndMixModes) {
  Canvas c(16, 9);
  HPEN wide = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(c.dc, wide);
  MoveTo(c.dc, 3, 4);
  LineTo(c.dc, 12, 4);
  for (int y = 0; y < 9; ++y) EXPECT_EQ(c.At(7, y), (y >= 3 && y <= 5) ? kRed : kWhite) << y;
  HPEN dots = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  SelectObject(c.dc, dots);
  MoveTo(c.dc, 0, 8);
  LineTo(c.dc, 16, 8);
  EXPECT_EQ(c.Rows(kBlack, 0, 8, 16, 9), "###...###...###.\n");
  // XOR drawing twice leaves no trace.
  SelectObject(c.dc, GetStockObject(WHITE_PEN));
  EXPECT_EQ(SetROP2(c.dc, R2_XORPEN), R2_COPYPEN);
  rt::Surface before = c.surface;
  for (int k = 0; k < 2; ++k) {
    MoveTo(c.dc, 0, 0);
    LineTo(c.dc, 15, 8);
  }
  EXPECT_EQ(c.surface.pixels, before.pixels);
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  MoveTo(c.dc, 0, 1);
  LineTo(c.dc, 10, 1);
  EXPECT_EQ(c.surface.pixels, before.pixels);
  SelectObject(c.dc, old);
  DeleteObject(wide);
  DeleteObject(dots);
}

TEST(Shapes, RectanglesFillAndFrame) {
  Canvas c(8, 6);
  HGDIOBJ oldBrush = SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  Rectangle(c.dc, 1, 1, 6, 5);
  EXPECT_EQ(c.Rows(kBlack, 0, 0, 8, 6),
            "........\n"
            ".#####..\n"
            ".#...#..\n"
            ".#...#..\n"
            ".#####..\n"
            "........\n");
  // Without a pen the filled area is one pixel smaller on the right and bottom.
  Canvas f(8, 6);
  SelectObject(f.dc, GetStockObject(NULL_PEN));
  SelectObject(f.dc, GetStockObject(BLACK_BRUSH));
  Rectangle(f.dc, 1, 1, 6, 5);
  EXPECT_EQ(f.Rows(kBlack, 0, 0, 8, 6),
            "........\n"
            ".####...\n"
            ".####...\n"
            ".####...\n"
            "........\n"
            "........\n");
  // FrameRect, InvertRect and a focus rectangle that a second call removes.
  Canvas g(8, 5);
  RECT r{1, 1, 7, 4};
  FrameRect(g.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(g.Rows(kBlack, 0, 0, 8, 5), "........\n.######.\n.#....#.\n.######.\n........\n");
  RECT inner{2, 2, 6, 3};
  InvertRect(g.dc, &inner);
  EXPECT_EQ(g.Rows(kBlack, 0, 0, 8, 5), "........\n.######.\n.######.\n.######.\n........\n");
  rt::Surface before = g.surface;
  RECT all{0, 0, 8, 5};
  DrawFocusRect(g.dc, &all);
  EXPECT_NE(g.surface.pixels, before.pixels);
  EXPECT_NE(g.At(0, 0), g.At(1, 0));   // every other pixel
  DrawFocusRect(g.dc, &all);
  EXPECT_EQ(g.surface.pixels, before.pixels);
  SelectObject(c.dc, oldBrush);
}

TEST(Shapes, PolygonFillModes) {
  // A five-pointed star: its centre is wound twice, so only WINDING fills it.
  const POINT star[5] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas c(21, 21);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(c.dc, mode);
    ASSERT_TRUE(Polygon(c.dc, star, 5));
    EXPECT_EQ(c.At(10, 11), mode == WINDING ? kBlack : kWhite) << mode;
    EXPECT_EQ(c.At(10, 3), kBlack) << "a tip is filled in both modes";
    EXPECT_EQ(c.At(1, 18), kWhite);
  }
  // The player's triangle: filled with the brush, outlined with the pen.
  Canvas t(24, 24);
  HBRUSH lit = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(t.dc, lit);
  SetPolyFillMode(t.dc, WINDING);
  const POINT tri[3] = {{1, 1}, {1, 20}, {20, 10}};
  Polygon(t.dc, tri, 3);
  EXPECT_EQ(t.At(1, 1), kBlack);
  EXPECT_EQ(t.At(1, 15), kBlack);
  EXPECT_EQ(t.At(5, 10), kBlue);
  EXPECT_EQ(t.At(20, 10), kBlack);
  EXPECT_EQ(t.At(15, 3), kWhite);
  EXPECT_FALSE(Polygon(t.dc, tri, 1));
  SelectObject(t.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(lit);
}

TEST(Shapes, EllipseIsSymmetricInsideItsBox) {
  Canvas c(14, 12);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(c.dc, red);
  Ellipse(c.dc, 2, 1, 12, 11);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 14; ++x) {
      bool ink = c.At(x, y) != kWhite;
      if (x < 2 || x >= 12 || y < 1 || y >= 11) {
        EXPECT_FALSE(ink) << x << "," << y;
      }
      EXPECT_EQ(ink, c.At(13 - x, y) != kWhite) << "mirror x at " << x << "," << y;
      EXPECT_EQ(ink, c.At(x, 11 - y) != kWhite) << "mirror y at " << x << "," << y;
    }
  EXPECT_EQ(c.At(7, 1), kBlack);    // touches the top
  EXPECT_EQ(c.At(2, 5), kBlack);    // and the left side
  EXPECT_EQ(c.At(2, 1), kWhite);    // not the corner
  EXPECT_EQ(c.At(7, 6), kRed);      // filled with the brush
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST(Coordinates, ViewportOriginSaveAndRestore) {
  Canvas c(12, 12);
  EXPECT_EQ(SetViewportOrg(c.dc, 5, 6), 0u);
  EXPECT_EQ(GetViewportOrg(c.dc), static_cast<DWORD>(MAKELONG(5, 6)));
  RECT r{0, 0, 2, 2};
  FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.At(5, 6), kBlack);
  EXPECT_EQ(c.At(4, 6), kWhite);
  EXPECT_EQ(c.At(6, 7), kBlack);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 0, 0));
  POINT pt{1, 1};
  LPtoDP(c.dc, &pt, 1);
  EXPECT_EQ(pt.x, 6);

  int level = SaveDC(c.dc);
  EXPECT_EQ(level, 1);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(c.dc, blue);
  SetViewportOrg(c.dc, 0, 0);
  SetTextColor(c.dc, RGB(1, 2, 3));
  IntersectClipRect(c.dc, 0, 0, 1, 1);
  EXPECT_TRUE(DeleteObject(blue));   // still selected: lives on until restored away
  ASSERT_TRUE(RestoreDC(c.dc, -1));
  EXPECT_EQ(rt::GdiObjectType(blue), 0);
  EXPECT_EQ(GetViewportOrg(c.dc), static_cast<DWORD>(MAKELONG(5, 6)));
  EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, -5);
  EXPECT_EQ(box.right, 7);
  EXPECT_FALSE(RestoreDC(c.dc, -1));
  EXPECT_EQ(SaveDC(c.dc), 1);
  EXPECT_EQ(SaveDC(c.dc), 2);
  EXPECT_TRUE(RestoreDC(c.dc, 1));   // both levels at once
  EXPECT_FALSE(RestoreDC(c.dc, 1));
}

TEST(Clipping, RegionsAndRectanglesCombine) {
  Canvas c(10, 10);
  SetViewportOrg(c.dc, 2, 0);
  // Clip regions are in device units; clip rectangles are logical.
  HRGN rgn = CreateRectRgn(0, 0, 6, 10);
  EXPECT_EQ(SelectClipRgn(c.dc, rgn), SIMPLEREGION);
  DeleteObject(rgn);   // the context keeps its own copy
  EXPECT_EQ(ExcludeClipRect(c.dc, 0, 2, 2, 4), COMPLEXREGION);   // device 2..4
  IntersectClipRect(c.dc, -2, 0, 8, 8);                          // device 0..10, rows 0..8
  RECT all{-10, -10, 20, 20};
  FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.Rows(kBlack, 0, 0, 10, 10),
            "######....\n"
            "######....\n"
            "##..##....\n"
            "##..##....\n"
            "######....\n"
            "######....\n"
            "######....\n"
            "######....\n"
            "..........\n"
            "..........\n");
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, -2);
  EXPECT_EQ(box.right, 4);
  EXPECT_EQ(box.bottom, 8);
  EXPECT_FALSE(PtVisible(c.dc, 0, 3));
  EXPECT_TRUE(PtVisible(c.dc, 2, 3));
  RECT hole{0, 2, 2, 4};
  EXPECT_FALSE(RectVisible(c.dc, &hole));
  EXPECT_EQ(SetPixel(c.dc, 0, 3, RGB(255, 0, 0)), CLR_INVALID);
  EXPECT_EQ(GetPixel(c.dc, 0, 3), CLR_INVALID);
  SelectClipRgn(c.dc, 0);
  EXPECT_EQ(SetPixel(c.dc, 0, 3, RGB(255, 0, 0)), RGB(255, 0, 0));
  EXPECT_EQ(c.At(2, 3), kRed);
}

TEST(Brushes, PatternsAlignWithTheContextOrigin) {
  // A checker brush on a child at surface x = 3: the child's own (0, 0) takes
  // pattern pixel (0, 0), wherever the child sits.
  const BYTE checker[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, checker);
  HBRUSH brush = CreatePatternBrush(bits);
  DeleteObject(bits);   // the brush keeps its own copy of the pattern
  for (int childX : {3, 4}) {
    rt::Surface s(12, 4, kRed);
    HDC dc = rt::CreateSurfaceDC(&s, {childX, 0}, rt::Region(RECT{childX, 0, 12, 4}), 0);
    RECT r{0, 0, 4, 2};
    FillRect(dc, &r, brush);
    // Pattern bit 1 paints the background colour (white), 0 the text colour (black).
    EXPECT_EQ(s.At(childX, 0), kWhite) << childX;
    EXPECT_EQ(s.At(childX + 1, 0), kBlack) << childX;
    EXPECT_EQ(s.At(childX, 1), kBlack) << childX;
    SetTextColor(dc, RGB(0, 0, 255));
    SetBrushOrg(dc, 1, 0);
    FillRect(dc, &r, brush);
    EXPECT_EQ(s.At(childX, 0), kBlue) << "shifted by the brush origin";
    rt::DeleteSurfaceDC(dc);
  }
  LOGBRUSH lb{};
  GetObject(brush, sizeof lb, &lb);
  EXPECT_EQ(lb.lbStyle, BS_PATTERN);
  DeleteObject(brush);
  // Hatch brushes draw their lines in the brush colour over the background colour.
  Canvas h(8, 8);
  HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(255, 0, 0));
  RECT all{0, 0, 8, 8};
  FillRect(h.dc, &all, hatch);
  EXPECT_EQ(h.Rows(kRed, 0, 0, 1, 8), ".\n.\n.\n.\n.\n.\n.\n#\n");
  DeleteObject(hatch);
}

TEST(Icons, MaskAndImageCombineAsAndThenXor) {
  Canvas c(6, 1, kBlue);
  HBITMAP color = CreateCompatibleBitmap(0, 4, 1);
  rt::BitmapSurface(color)->pixels = {0x000000, 0xFFFFFF, 0xFF0000, 0x000000};
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
  rt::BitmapSurface(mask)->pixels = {0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000};
  HICON icon = rt::CreateIconFromImages(color, mask);
  ASSERT_NE(icon, 0);
  DeleteObject(color);
  DeleteObject(mask);
  ASSERT_TRUE(DrawIcon(c.dc, 1, 0, icon));
  EXPECT_EQ(c.At(0, 0), kBlue);
  EXPECT_EQ(c.At(1, 0), kBlue);        // transparent
  EXPECT_EQ(c.At(2, 0), 0xFFFF00u);    // inverted
  EXPECT_EQ(c.At(3, 0), kRed);
  EXPECT_EQ(c.At(4, 0), kBlack);
  EXPECT_EQ(c.At(5, 0), kBlue);
  EXPECT_EQ(rt::IconColorSurface(icon)->width, 4);
  // CreateIcon takes device-format bits: an opaque 2 x 1 icon of black and white.
  const BYTE andBits[2] = {0x00, 0x00}, xorBits[2] = {0x40, 0x00};
  HICON small = CreateIcon(0, 2, 1, 1, 1, andBits, xorBits);
  DrawIcon(c.dc, 0, 0, small);
  EXPECT_EQ(c.At(0, 0), kBlack);
  EXPECT_EQ(c.At(1, 0), kWhite);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_TRUE(DestroyIcon(small));
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_FALSE(DrawIcon(c.dc, 0, 0, icon));
}

TEST(Contexts, DeviceCapsAndDisplayContexts) {
  rt::SetScreenSize(800, 600);
  HDC info = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(info, 0);
  EXPECT_EQ(GetDeviceCaps(info, HORZRES), 800);
  EXPECT_EQ(GetDeviceCaps(info, VERTRES), 600);
  EXPECT_EQ(GetDeviceCaps(info, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(info, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(info, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(info, BITSPIXEL), 32);
  // The display context measures text but draws nowhere.
  RECT r{0, 0, 0, 0};
  EXPECT_GT(DrawText(info, "W", 1, &r, DT_CALCRECT), 0);
  EXPECT_TRUE(Rectangle(info, 0, 0, 10, 10));
  EXPECT_EQ(rt::GdiObjectType(info), OBJ_DC);
  EXPECT_TRUE(DeleteDC(info));
  EXPECT_EQ(CreateDC("PRINTER", nullptr, nullptr, nullptr), 0);
  // Surface contexts belong to the window layer, which releases them itself.
  Canvas c;
  EXPECT_FALSE(DeleteDC(c.dc));
  rt::SetScreenSize(1024, 768);
}


TEST(Brushes, SystemColourIndexPlusOnePaintsThatColour) {
  Canvas c(4, 1);
  RECT r{0, 0, 2, 1};
  FillRect(c.dc, &r, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
  EXPECT_EQ(c.At(0, 0), rt::PixelFromColor(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(c.At(2, 0), kWhite);
}

}  // namespace
