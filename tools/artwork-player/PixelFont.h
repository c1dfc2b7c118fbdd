// Hand-set pixel lettering for the display's lamps, legends and numbers. At
// five to seven pixels a real font turns to mush; these glyphs are drawn the
// way an indicator mask is cut, one pixel at a time.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Canvas.h"

namespace art {

class PixelFont {
 public:
  // Digits 5 x 7, as on a dot-matrix display (the track grid).
  static const PixelFont& Matrix();
  // Digits 4 x 7 (the track keys).
  static const PixelFont& KeyDigits();
  // Condensed capitals 3 x 7 (M is 5 wide): the lamps and the entry picture.
  static const PixelFont& Lamp();
  // Small capitals 3 x 5 (M and N wider), with room above for umlaut dots.
  static const PixelFont& Legend();

  int height() const { return height_; }
  // Width of the text with `spacing` blank columns between glyphs.
  int Width(const std::string& text, int spacing = 1) const;
  // Draws the text with its top-left ink cell at (x, y); answers the width.
  int Draw(Canvas& canvas, int x, int y, const std::string& text, COLORREF colour, int spacing = 1) const;
  int DrawCentred(Canvas& canvas, int cx, int y, const std::string& text, COLORREF colour, int spacing = 1) const;

 private:
  // Each glyph is "c" followed by its rows, '#' for ink, rows split by '/'.
  PixelFont(int height, std::initializer_list<const char*> glyphs);
  int height_;
  std::map<unsigned char, std::vector<std::string>> glyphs_;
};

}  // namespace art
