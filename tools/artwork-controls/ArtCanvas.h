// A drawing board for the control artwork in the sixteen VGA colours: the
// shared board of tools/pixelart, with the few helpers pixel art needs on top
// of plain GDI, writing 16-colour BMP files and enlarged PNG previews.
#pragma once

#include <string>
#include <vector>

#include "Board.h"
#include "runtime/windows.h"

namespace art {

// The sixteen colours of the VGA palette, in their classic order.
enum Colour : int {
  kBlack, kMaroon, kGreen, kOlive, kNavy, kPurple, kTeal, kSilver,
  kGrey, kRed, kLime, kYellow, kBlue, kMagenta, kCyan, kWhite
};
inline COLORREF Rgb(Colour c) { return pixelart::kVga[c & 15]; }

class ArtCanvas {
 public:
  ArtCanvas(int width, int height, Colour ground = kSilver);
  ArtCanvas(const ArtCanvas&) = delete;
  ArtCanvas& operator=(const ArtCanvas&) = delete;

  HDC dc() const { return board_.dc(); }
  int width() const { return board_.width(); }
  int height() const { return board_.height(); }

  void Pixel(int x, int y, Colour c);
  void HLine(int x0, int x1, int y, Colour c);   // inclusive ends
  void VLine(int x, int y0, int y1, Colour c);
  void Line(int x0, int y0, int x1, int y1, Colour c);   // both ends drawn
  void Fill(int left, int top, int right, int bottom, Colour c);   // right, bottom exclusive
  void Frame(int left, int top, int right, int bottom, Colour c);
  void Ellipse(int left, int top, int right, int bottom, Colour fill, Colour outline);
  void Disc(int left, int top, int right, int bottom, Colour fill);   // no outline
  void Polygon(const std::vector<POINT>& points, Colour fill, Colour outline);
  void PolygonNoOutline(const std::vector<POINT>& points, Colour fill);
  void RoundRect(int left, int top, int right, int bottom, int corner, Colour fill, Colour outline);

  // Text in a real font, drawn one-bit (crisp) and transparent. `height` is the
  // character height in pixels (a negative LOGFONT height).
  SIZE Measure(const std::string& text, const char* face, int height, int weight,
               bool italic = false);
  void Text(int x, int y, const std::string& text, const char* face, int height, int weight,
            Colour c, bool italic = false);
  // Centred on (cx, cy) by the ink of the text, not its cell, so that capitals
  // sit in the optical middle of a face.
  void CentredText(int cx, int cy, const std::string& text, const char* face, int height,
                   int weight, Colour c, bool italic = false);

  // A word lettered one glyph at a time, each moved right until it touches no
  // glyph before it, so that small bold letters the font sets flush ("tr")
  // stay apart. Centred on (cx, cy): across by its ink, up and down by the
  // band of the capitals, so that words with and without descenders share
  // one baseline from button to button.
  void CentredWord(int cx, int cy, const std::string& word, const char* face, int height,
                   int weight, Colour c);

  // Replaces every pixel of colour `from` inside the rectangle by `to`.
  void Recolour(int left, int top, int right, int bottom, Colour from, Colour to);
  // Figure helpers, applied inside a rectangle: a figure is every pixel that is
  // not `ground`. OutlineFigure paints ground pixels that touch the figure
  // (4-neighbours); DropShadow paints ground pixels whose pixel (-dx, -dy) away
  // belongs to the figure; ShadeEdges paints `ink` pixels whose neighbour at
  // (dx, dy) has the colour `beside`.
  void OutlineFigure(RECT area, Colour ground, Colour outline);
  void DropShadow(RECT area, Colour ground, Colour shadow, int dx, int dy);
  void ShadeEdges(RECT area, Colour ink, Colour beside, Colour shade, int dx, int dy);

  // The ink box of all pixels differing from `ground` (empty when none).
  RECT InkBox(Colour ground) const;

  Colour At(int x, int y) const;   // black outside the board
  const rt::Surface& Surface() const;

  bool WriteBmp(const std::string& path) const;                 // 4 bits, VGA palette
  bool WritePreview(const std::string& path, int scale) const;  // enlarged PNG

 private:
  pixelart::Board board_;
};

}  // namespace art
