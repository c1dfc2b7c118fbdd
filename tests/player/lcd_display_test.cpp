// The LCD displays: what SetValue shows for each kind of display, that a
// repeated value is not drawn again, the frame, and the constructions that
// must fail.
#include <gtest/gtest.h>

#include "PanelTest.h"
#include "player/controls/LcdDisplay.h"

namespace {

using diskorax::LcdDisplay;
using player_test::ShowsPicture;

class LcdDisplayTest : public player_test::PanelTest {
 protected:
  void MakeControls() override {
    track = new LcdDisplay(panel, 101, 10, 10, 2, false, false, "LCD_15X24");
    seconds = new LcdDisplay(panel, 103, 60, 10, 2, true, false, "LCD_13X20");
    framed = new LcdDisplay(panel, 106, 120, 10, 3, false, true, "LCD_08X13");
  }

  // The display shows the cells of `text`, each character from its font cell.
  static bool Shows(LcdDisplay* d, const char* font, const std::string& text, int origin = 0) {
    for (size_t i = 0; i < text.size(); ++i) {
      int cell = text[i] - '/';
      if (!ShowsPicture(d->Handle(), origin + static_cast<int>(i) * d->CellWidth(), origin, font,
                        cell * d->CellWidth(), 0, d->CellWidth(), d->CellHeight()))
        return false;
    }
    return true;
  }

  LcdDisplay* track = nullptr;
  LcdDisplay* seconds = nullptr;
  LcdDisplay* framed = nullptr;
};

TEST_F(LcdDisplayTest, SizeComesFromTheFontAndTheDigits) {
  RECT r;
  GetClientRect(track->Handle(), &r);
  EXPECT_EQ(r.right, 30);   // 165 / 11 = 15 a cell
  EXPECT_EQ(r.bottom, 24);
  GetClientRect(seconds->Handle(), &r);
  EXPECT_EQ(r.right, 26);
  EXPECT_EQ(r.bottom, 20);
  GetClientRect(framed->Handle(), &r);
  EXPECT_EQ(r.right, 3 * 8 + 4);   // the frame adds 2 on every side
  EXPECT_EQ(r.bottom, 13 + 4);
}

TEST_F(LcdDisplayTest, ValuesShowWithBlanksOrZeros) {
  struct Case {
    bool zeros;
    LONG value;
    const char* text;
  };
  const Case cases[] = {
      {false, 5, "/5"},   {true, 5, "05"},   {false, -1, "//"}, {true, -1, "//"},  {false, 123, "12"},
      {true, 0, "00"},    {false, 0, "/0"},  {false, 42, "42"}, {true, 59, "59"},  {false, 7, "/7"},
  };
  for (const Case& c : cases) {
    LcdDisplay* d = c.zeros ? seconds : track;
    const char* font = c.zeros ? "LCD_13X20" : "LCD_15X24";
    d->SetValue(c.value);
    EXPECT_EQ(d->Text().substr(0, 2), c.text) << c.value;   // a longer number keeps its text, shows two
    EXPECT_TRUE(Shows(d, font, c.text)) << c.value << " shown as " << c.text;
  }
}

TEST_F(LcdDisplayTest, BeforeTheFirstValueTheCellsAreBlank) {
  EXPECT_TRUE(Shows(track, "LCD_15X24", "//"));
  EXPECT_TRUE(Shows(framed, "LCD_08X13", "///", 2));
}

TEST_F(LcdDisplayTest, TheSameValueIsNotDrawnAgain) {
  track->SetValue(7);
  // Paint over the display: only a drawing shows the digits again.
  HDC dc = GetDC(track->Handle());
  RECT all{0, 0, 30, 24};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(track->Handle(), dc);

  track->SetValue(7);
  EXPECT_EQ(player_test::CountPixels(track->Handle(), all, RGB(255, 0, 0)), 30 * 24);
  track->SetValue(8);
  EXPECT_TRUE(Shows(track, "LCD_15X24", "/8"));
}

TEST_F(LcdDisplayTest, AFramedDisplayIsSunken) {
  framed->SetValue(12);
  HWND h = framed->Handle();
  using rt::testing::ClientPixel;
  EXPECT_EQ(ClientPixel(h, 0, 5), RGB(128, 128, 128));    // left
  EXPECT_EQ(ClientPixel(h, 10, 0), RGB(128, 128, 128));   // top
  EXPECT_EQ(ClientPixel(h, 27, 5), RGB(255, 255, 255));   // right
  EXPECT_EQ(ClientPixel(h, 10, 16), RGB(255, 255, 255));  // bottom
  EXPECT_EQ(ClientPixel(h, 1, 5), RGB(0, 0, 0));          // the black line inside
  EXPECT_TRUE(Shows(framed, "LCD_08X13", "/12", 2));
}

TEST_F(LcdDisplayTest, ConstructionFailsWithoutItsFontOrWithTooManyDigits) {
  auto* missing = new LcdDisplay(panel, 110, 0, 60, 2, false, false, "NO_SUCH_FONT");
  auto* wide = new LcdDisplay(panel, 111, 0, 90, 11, false, false, "LCD_08X13");
  auto* widest = new LcdDisplay(panel, 112, 0, 120, 10, false, false, "LCD_08X13");
  EXPECT_NE(missing->Status, 0);
  EXPECT_NE(wide->Status, 0);
  EXPECT_EQ(widest->Status, 0);
  EXPECT_FALSE(missing->Create());
  EXPECT_FALSE(wide->Create());
  ASSERT_TRUE(widest->Create());
  missing->SetValue(3);   // harmless without a window
  widest->SetValue(1234567890);
  EXPECT_EQ(widest->Text(), "123456789");   // the text holds nine characters
}

}  // namespace
