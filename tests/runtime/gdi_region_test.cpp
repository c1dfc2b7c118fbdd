// Regions: the pixel sets behind clipping and update regions.
#include <gtest/gtest.h>

#include <random>

#include "runtime/gdi.h"

namespace {

// A brute-force pixel set over a small grid, to check the region algebra against.
using Grid = std::vector<bool>;
constexpr int kW = 24, kH = 24;

// Reads membership through Contains alone, so the algebra checks compare pixels and do not depend
// on how a region splits itself into rectangles.
Grid GridOf(const rt::Region& r) {
  Grid g(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) g[y * kW + x] = r.Contains(x, y);
  return g;
}

// Right and bottom are exclusive. A rectangle with reversed or equal edges, such as left 9 and
// right 4, yields an empty grid because no x passes both tests.
Grid GridOfRect(const RECT& r) {
  Grid g(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) g[y * kW + x] = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  return g;
}

// True when no stored rectangle is empty and no two overlap. The strict comparisons let neighbours
// touch: one ending at x = 4 and one starting at 4 share no pixel.
bool Canonical(const rt::Region& r) {
  const auto& rs = r.Rects();
  for (size_t i = 0; i < rs.size(); ++i) {
    if (rs[i].left >= rs[i].right || rs[i].top >= rs[i].bottom) return false;
    for (size_t j = i + 1; j < rs.size(); ++j) {
      const RECT& a = rs[i];
      const RECT& b = rs[j];
      if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) return false;
    }
  }
  return true;
}

TEST(Region, AlgebraMatchesPixelSets) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(7);
  // Both limits are inclusive, so an edge can be 24 and a rectangle can still cover the last
  // column, 23.
  std::uniform_int_distribution<int> c(0, kW);
  for (int round = 0; round < 300; ++round) {
    rt::Region a, b;
    Grid ga(kW * kH, false), gb(kW * kH, false);
    for (int k = 0; k < 4; ++k) {
      // Corners are deliberately left unsorted: Union has to add nothing for a reversed rectangle,
      // as GridOfRect does.
      RECT ra{c(rng), c(rng), c(rng), c(rng)};
      RECT rb{c(rng), c(rng), c(rng), c(rng)};
      a.Union(ra);
      b.Union(rb);
      Grid g1 = GridOfRect(ra), g2 = GridOfRect(rb);
      for (int i = 0; i < kW * kH; ++i) { ga[i] = ga[i] || g1[i]; gb[i] = gb[i] || g2[i]; }
    }
    ASSERT_EQ(GridOf(a), ga);
    // The operations change their object in place, so each works on its own copy and a stays
    // intact for the comparison below.
    rt::Region u = a, n = a, d = a;
    u.Union(b);
    n.Intersect(b);
    d.Subtract(b);
    Grid gu(kW * kH), gn(kW * kH), gd(kW * kH);
    for (int i = 0; i < kW * kH; ++i) {
      gu[i] = ga[i] || gb[i];
      gn[i] = ga[i] && gb[i];
      gd[i] = ga[i] && !gb[i];
    }
    ASSERT_EQ(GridOf(u), gu);
    ASSERT_EQ(GridOf(n), gn);
    ASSERT_EQ(GridOf(d), gd);
    ASSERT_TRUE(Canonical(u) && Canonical(n) && Canonical(d));
    // Same pixels, however they were built: equal regions.
    rt::Region rebuilt = d;
    rebuilt.Union(n);
    ASSERT_TRUE(rebuilt == a);
  }
}

TEST(Region, EmptyRectanglesAndBounds) {
  rt::Region r(RECT{5, 5, 5, 10});
  EXPECT_TRUE(r.Empty());
  EXPECT_EQ(r.Bounds().right, 0);
  r.Union(RECT{0, 0, 4, 4});
  r.Union(RECT{10, 2, 12, 20});
  RECT b = r.Bounds();
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.right, 12);
  EXPECT_EQ(b.bottom, 20);
  EXPECT_TRUE(r.Intersects(RECT{3, 3, 11, 4}));
  // Lies inside the bounds but exactly in the gap, x = 4 to 9, between the two rectangles, so
  // testing against Bounds alone would wrongly succeed.
  EXPECT_FALSE(r.Intersects(RECT{4, 0, 10, 30}));
  r.Offset(-10, 1);
  EXPECT_TRUE(r.Contains(-10, 1));
  EXPECT_FALSE(r.Contains(-10, 0));
  // Two touching halves become one rectangle.
  rt::Region h(RECT{0, 0, 10, 5});
  h.Union(RECT{0, 5, 10, 9});
  ASSERT_EQ(h.Rects().size(), 1u);
  EXPECT_EQ(h.Rects()[0].bottom, 9);
}

TEST(Region, HandlesCombineAndAnswerComplexity) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  HRGN d = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(rt::RegionFromHandle(a), nullptr);
  EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), SIMPLEREGION);
  RECT box;
  GetRgnBox(d, &box);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 10);
  // The shared square from 5 to 10 drops out, which is why (7, 7) is outside while (0, 0) and (14,
  // 14) remain.
  EXPECT_EQ(CombineRgn(d, a, b, RGN_XOR), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(d, 0, 0));
  EXPECT_FALSE(PtInRegion(d, 7, 7));
  EXPECT_TRUE(PtInRegion(d, 14, 14));
  EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
  EXPECT_EQ(CombineRgn(d, a, 0, RGN_COPY), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(d, a));
  // Unlike RGN_COPY above, RGN_OR needs a valid second source.
  EXPECT_EQ(CombineRgn(d, a, 0, RGN_OR), ERROR);
  // Reversed corners are put in order.
  HRGN r = CreateRectRgn(10, 10, 0, 0);
  EXPECT_TRUE(EqualRgn(r, a));
  for (HRGN h : {a, b, d, r}) EXPECT_TRUE(DeleteObject(h));
  EXPECT_EQ(rt::RegionFromHandle(a), nullptr);
  EXPECT_FALSE(DeleteObject(a));
}

}  // namespace
