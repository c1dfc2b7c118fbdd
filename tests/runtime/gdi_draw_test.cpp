// Drawing into surfaces: contexts, brushes, pens, shapes, clipping and coordinates.
#include <gtest/gtest.h>

#include <string>

#include "runtime/gdi.h"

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

}  // namespace
