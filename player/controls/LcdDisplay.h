// LcdDisplay: a row of LCD digits cut from a font bitmap (the panel's track,
// time and length displays).
//
// A font bitmap holds 11 cells of equal width side by side: cell 0 the blank
// glyph, cells 1 to 10 the digits 0 to 9. A character c is drawn from cell
// c - '/', so "/" is the blank. The control is a "Static" that paints all of
// itself; it keeps the text it shows and draws only when that text changes.
#pragma once

#include <string>

#include "framework/Control.h"

namespace diskorax {

class LcdDisplay : public fw::Control {
 public:
  static constexpr int kMaxDigits = 10;
  static constexpr int kMaxText = 9;

  // Fails (Status -1, no window) when the font bitmap cannot be loaded or
  // `digits` is not 1 to 10.
  LcdDisplay(fw::Window* parent, int id, int x, int y, int digits, bool leadingZeros, bool framed,
             const char* fontBitmap);
  ~LcdDisplay() override;
  const char* GetClassName() const override { return "Static"; }

  // Shows n with the display's leading blanks or zeros; -1 shows blanks. Only
  // the first `digits` characters of a longer number are seen.
  void SetValue(LONG n);
  const std::string& Text() const { return text_; }
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  int Digits() const { return digits_; }

 private:
  void Draw(HDC dc);
  void DrawFrame(HDC dc);
  void OnPaint(fw::Message& m);
  void OnEraseBackground(fw::Message& m);

  int cellWidth_ = 0;
  int cellHeight_ = 0;
  int digits_;
  bool leadingZeros_;
  HBITMAP font_ = 0;
  std::string text_;
  bool framed_;

  FW_MESSAGE_MAP()
};

}  // namespace diskorax
