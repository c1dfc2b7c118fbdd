#include "DisplayArt.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "PixelFont.h"
#include "SevenSegment.h"
#include "Sprite.h"

namespace art {

namespace {

// Digit geometry per font cell: the digit sits one row below the top and
// reaches the bottom row, so that the time separators (drawn by the player
// at fixed places) line up with the bottom segment; the left margin is the
// wider one, which centres those separators between the displays.
struct DigitGeometry { int cellW, cellH, x, y, w, h, thickness; };
constexpr DigitGeometry kGeometries[] = {
    {15, 24, 2, 1, 12, 23, 3},
    {13, 20, 2, 1, 10, 19, 2},
    {8, 13, 1, 1, 6, 12, 1},
};

const DigitGeometry& GeometryFor(int cellW, int cellH) {
  for (const DigitGeometry& g : kGeometries)
    if (g.cellW == cellW && g.cellH == cellH) return g;
  throw std::logic_error("no digit geometry for this cell");
}

}  // namespace

void DisplayArt::DrawDigitCell(Canvas& c, int x, int y, int cellWidth, int cellHeight, int digit) {
  const DigitGeometry& g = GeometryFor(cellWidth, cellHeight);
  SevenSegment(g.w, g.h, g.thickness).Draw(c, x + g.x, y + g.y, digit, kLit, kGhost);
}

std::unique_ptr<Canvas> DisplayArt::DigitFont(int cellWidth, int cellHeight) {
  auto c = std::make_unique<Canvas>(11 * cellWidth, cellHeight, kBlack);
  for (int cell = 0; cell < 11; ++cell) DrawDigitCell(*c, cell * cellWidth, 0, cellWidth, cellHeight, cell - 1);
  return c;
}

std::unique_ptr<Canvas> DisplayArt::TitleGrid(bool bright) {
  auto c = std::make_unique<Canvas>(83, 64, kBlack);
  const PixelFont& font = PixelFont::Matrix();
  for (int k = 1; k <= 25; ++k) {
    int x = 18 * ((k - 1) % 5), y = 14 * ((k - 1) / 5);
    // Centred in the 11 columns of the cell the picture can show in full.
    font.DrawCentred(*c, x + 5, y + 1, std::to_string(k), bright ? kLit : kUnlit);
  }
  return c;
}

std::unique_ptr<Canvas> DisplayArt::Lamp(const char* word, int width, int height) {
  auto c = std::make_unique<Canvas>(width, height, kBlack);
  const PixelFont& font = PixelFont::Lamp();
  int half = height / 2;
  int top = (half - font.height()) / 2;
  if (font.Width(word) > width) throw std::logic_error(std::string("lamp word too wide: ") + word);
  font.Draw(*c, 0, top, word, kLit);
  font.Draw(*c, 0, half + top, word, kUnlit);
  return c;
}

// The lit triangle the player fills over this symbol runs from (-1, -1) to
// (-1, 18) and (18, 8) in the symbol's coordinates; this one stays inside it,
// so the lit look covers every grey pixel.
void DisplayArt::DrawPlayTriangle(Canvas& c, int x, int y, COLORREF colour) {
  for (int row = 0; row <= 16; ++row) c.HLine(x, x + 2 * std::min(row, 16 - row), y + row, colour);
}

// Exactly the insides of the two lit rectangles the player draws.
void DisplayArt::DrawPauseBars(Canvas& c, int x, int y, COLORREF colour) {
  c.Fill(x, y, x + 3, y + 16, colour);
  c.Fill(x + 8, y, x + 11, y + 16, colour);
}

std::unique_ptr<Canvas> DisplayArt::PlaySymbol() {
  auto c = std::make_unique<Canvas>(17, 17, kBlack);
  DrawPlayTriangle(*c, 0, 0, kUnlit);
  return c;
}

std::unique_ptr<Canvas> DisplayArt::PauseSymbol() {
  auto c = std::make_unique<Canvas>(12, 17, kBlack);
  DrawPauseBars(*c, 0, 0, kUnlit);
  return c;
}

// An alarm, not a status: black capitals on a lit plate, so the three flashes
// catch the eye.
std::unique_ptr<Canvas> DisplayArt::ErrorPicture() {
  auto c = std::make_unique<Canvas>(31, 7, kBlack);
  c->Fill(1, 0, 30, 7, kLit);
  c->VLine(0, 1, 5, kLit);
  c->VLine(30, 1, 5, kLit);
  PixelFont::Legend().DrawCentred(*c, 15, 1, "ERROR", kBlack, 2);
  return c;
}

// Six rows, not the lamps' seven: the small layout shows this picture at its
// bottom edge, where only six rows of it are inside the window.
std::unique_ptr<Canvas> DisplayArt::EntryPicture() {
  auto c = std::make_unique<Canvas>(25, 7, kBlack);
  static const Sprite titel{
      "###.#.###.###.#..",
      ".#..#..#..#...#..",
      ".#..#..#..##..#..",
      ".#..#..#..#...#..",
      ".#..#..#..#...#..",
      ".#..#..#..###.###",
  };
  titel.Draw(*c, 0, 0, {{'#', kLit}});
  return c;
}

}  // namespace art
