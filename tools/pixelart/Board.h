// A drawing board for generated pictures: a 32-bit bitmap selected into a
// memory DC, with the primitives the artwork generators share, and the
// writers for BMP files and enlarged PNG previews. The generators add their
// own shapes on top (bevels, outlined figures, ...).
#pragma once

#include <string>
#include <vector>

#include "runtime/windows.h"

namespace pixelart {

// The sixteen colours of the VGA palette, in their classic order.
constexpr COLORREF kVga[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

const std::vector<RGBQUAD>& VgaPalette();
// 256 entries: the VGA colours, a 6 x 6 x 6 colour cube and a grey ramp.
const std::vector<RGBQUAD>& RichPalette();

class Board {
 public:
  Board(int width, int height, COLORREF ground);
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }

  void Pixel(int x, int y, COLORREF c);
  COLORREF At(int x, int y) const;   // black outside the board
  void Fill(int left, int top, int right, int bottom, COLORREF c);   // right, bottom exclusive
  void Line(int x0, int y0, int x1, int y1, COLORREF c);             // both ends drawn

  // Text in a real font with a transparent background, one-bit or smoothed
  // as rt::SetTextSmoothing says. `height` is the character height in pixels.
  SIZE Measure(const std::string& text, const char* face, int height, int weight, bool italic = false) const;
  void Text(int x, int y, const std::string& text, const char* face, int height, int weight, COLORREF c,
            bool italic = false);
  // The ink box of all pixels differing from `ground` inside the rectangle
  // (empty when there are none).
  RECT InkBox(COLORREF ground, RECT area) const;

  // Copies a part of another board (SRCCOPY).
  void Blit(int x, int y, int w, int h, const Board& src, int sx, int sy);
  // Replaces one colour by another inside the rectangle.
  void Recolour(RECT area, COLORREF from, COLORREF to);

  const rt::Surface& Surface() const;
  int ColourCount() const;

  // Writes the board as a BMP file of 4, 8 or 24 bits. A 4-bit file takes the
  // VGA palette when the picture uses only VGA colours, else its own colours;
  // an 8-bit file takes the rich palette. Fails when a colour would be lost.
  bool WriteBmp(const std::string& path, int bitCount, std::string* error) const;
  // A PNG, each pixel `scale` times as wide and high.
  bool WritePng(const std::string& path, int scale = 1) const;

 private:
  int width_, height_;
  HDC dc_ = 0;
  HBITMAP bitmap_ = 0;
  HGDIOBJ oldBitmap_ = 0;
};

}  // namespace pixelart
