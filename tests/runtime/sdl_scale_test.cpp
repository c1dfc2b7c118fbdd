// The SDL backend's HiDPI scale: how it is chosen, and the enlarged copy.
#include <gtest/gtest.h>

#include "backend/sdl/SdlScale.h"

namespace {

// The first usable value wins: diskora, then gdk, then dpi divided by 96 and rounded down, so 191
// gives 1 and 288 gives 3. Text that is no whole number, zero, negative numbers and "9" are passed
// over, not clamped. A scale from dpi is capped: 96 * 20 gives 8, not 20.
TEST(SdlScale, ChosenFromTheSettingThenTheDesktopThenTheResolution) {
  struct Case {
    const char* diskora;
    const char* gdk;
    int dpi;
    int scale;
  } cases[] = {
      {nullptr, nullptr, 0, 1},     {nullptr, nullptr, 96, 1},  {nullptr, nullptr, 191, 1},
      {nullptr, nullptr, 192, 2},   {nullptr, nullptr, 288, 3}, {nullptr, "2", 96, 2},
      {"3", "2", 192, 3},           {"1", "2", 192, 1},         {"", "2", 0, 2},
      {"two", "2", 0, 2},           {"1.5", nullptr, 0, 1},     {"0", nullptr, 192, 2},
      {"9", nullptr, 0, 1},         {nullptr, "-1", 0, 1},      {nullptr, nullptr, 96 * 20, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rt::sdl::ChooseScale(c.diskora, c.gdk, c.dpi), c.scale)
        << (c.diskora ? c.diskora : "-") << " " << (c.gdk ? c.gdk : "-") << " " << c.dpi;
}

// The 9s are padding between rows and must not reach the result, which is packed: 2 × 2 pixels at
// scale 3 give 6 × 6 = 36 values.
TEST(SdlScale, EachPixelBecomesABlock) {
  const rt::Pixel src[] = {1, 2, 9, 3, 4, 9};   // 2 × 2 pixels, rows 3 apart
  std::vector<rt::Pixel> want = {1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2,
                                 3, 3, 3, 4, 4, 4, 3, 3, 3, 4, 4, 4, 3, 3, 3, 4, 4, 4};
  EXPECT_EQ(rt::sdl::ScaledUp(src, 3, 2, 2, 3), want);
  // Scale 1 still removes the padding, so the result is not simply a copy of src.
  EXPECT_EQ(rt::sdl::ScaledUp(src, 3, 2, 2, 1), (std::vector<rt::Pixel>{1, 2, 3, 4}));
  EXPECT_TRUE(rt::sdl::ScaledUp(src, 3, 0, 2, 2).empty());
}

}  // namespace
