// The pictures that live behind the display glass: the three digit fonts,
// the track grids, the mode lamps, the play and pause symbols, the error and
// track-entry pictures. Black ground, lit parts cyan, unlit parts grey.
#pragma once

#include <memory>

#include "Canvas.h"

namespace art {

class DisplayArt {
 public:
  // 11 cells side by side: the blank glyph, then 0 to 9.
  static std::unique_ptr<Canvas> DigitFont(int cellWidth, int cellHeight);
  // The numbers 1 to 25 in the 5 x 5 grid, cyan (bright) or grey (dark).
  static std::unique_ptr<Canvas> TitleGrid(bool bright);
  // Lamps: the lit look in the upper half, the unlit look in the lower half.
  static std::unique_ptr<Canvas> Lamp(const char* word, int width, int height);
  static std::unique_ptr<Canvas> PlaySymbol();
  static std::unique_ptr<Canvas> PauseSymbol();
  static std::unique_ptr<Canvas> ErrorPicture();
  static std::unique_ptr<Canvas> EntryPicture();

  // Shared with the panel and the mock-ups.
  static void DrawPlayTriangle(Canvas& c, int x, int y, COLORREF colour);
  static void DrawPauseBars(Canvas& c, int x, int y, COLORREF colour);
  static void DrawDigitCell(Canvas& c, int x, int y, int cellWidth, int cellHeight, int digit);
};

}  // namespace art
